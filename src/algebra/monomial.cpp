// monomial.cpp: products and powers of single TERMs.
// Exponents are added and multiplied in int and must fit 16 bits before they
// are stored: a wrapped exponent would reach the term list as a small one.
#include "algebra/monomial.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "model/fatal.h"
#include "model/float_traps.h"

namespace {

std::int16_t checked_exponent(int exponent) {
  if (exponent > largest_exponent)
    fail_exponent_out_of_range(exponent);
  return static_cast<std::int16_t>(exponent);
}

void become_term(Node* node, double coef, std::int16_t xexp, std::int16_t yexp, std::int16_t zexp) {
  node->kind = TERM;
  node->coef = coef;
  node->xexp = xexp;
  node->yexp = yexp;
  node->zexp = zexp;
  node->left = nullptr;
  node->right = nullptr;
}

}  // namespace

// pow checks its own range: with the traps held it cannot fault, and an
// overflow is reported and replaced by the largest double of the right sign.
double power_of_coefficient(double base, int exponent) {
  // pow(1, e) is exactly 1 and raises nothing (C Annex F): the common case
  // of a variable's power needs no change of the floating-point environment.
  if (base == 1.0) return 1.0;
  std::fenv_t saved = suspend_float_traps();
  double result = std::pow(base, static_cast<double>(exponent));
  resume_float_traps(saved);
  if (std::isinf(result)) {
    std::fprintf(stderr, "%s: %s error\n", "pow", "OVERFLOW");
    result = std::numeric_limits<double>::max();
    if (base < 0 && exponent % 2 == 1) result = -result;
  }
  return result;
}

// a*x^i*y^j*z^k * b*x^l*y^m*z^n  ->  (a*b)*x^(i+l)*y^(j+m)*z^(k+n)
void multiply_terms(Node* product) {
  Node* left = product->left;
  Node* right = product->right;
  double coef = left->coef * right->coef;
  std::int16_t xexp = checked_exponent(left->xexp + right->xexp);
  std::int16_t yexp = checked_exponent(left->yexp + right->yexp);
  std::int16_t zexp = checked_exponent(left->zexp + right->zexp);
  become_term(product, coef, xexp, yexp, zexp);
  free_node(left);
  free_node(right);
}

// (a*x^i*y^j*z^k)^e  ->  a^e*x^(i*e)*y^(j*e)*z^(k*e), times -1 under negation
void raise_term(Node* power, int negate) {
  Node* base = power->left;
  Node* exponent_node = power->right;
  int exponent = static_cast<int>(exponent_node->coef);
  double coef = power_of_coefficient(base->coef, exponent);
  if (negate == 1) coef *= -1.0;
  std::int16_t xexp = checked_exponent(base->xexp * exponent);
  std::int16_t yexp = checked_exponent(base->yexp * exponent);
  std::int16_t zexp = checked_exponent(base->zexp * exponent);
  become_term(power, coef, xexp, yexp, zexp);
  free_node(base);
  free_node(exponent_node);
}
