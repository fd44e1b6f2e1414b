// monomial.cpp: products and powers of single TERMs.
// Exponents are added and multiplied in int and must fit 16 bits before they
// are stored: a wrapped exponent would reach the term list as a small one.
#include "model/monomial.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "model/fatal.h"
#include "model/float_traps.h"

namespace {

std::int16_t checked_exponent(int exponent) {
  if (exponent > largest_exponent) fail_exponent_out_of_range(exponent);
  return static_cast<std::int16_t>(exponent);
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

Monomial product_of_terms(const Node* left, const Node* right) {
  return Monomial{left->coef * right->coef,
                  {left->xexp + right->xexp, left->yexp + right->yexp, left->zexp + right->zexp}};
}

Monomial power_of_term(const Node* base, int exponent) {
  return Monomial{power_of_coefficient(base->coef, exponent),
                  {base->xexp * exponent, base->yexp * exponent, base->zexp * exponent}};
}

bool exponents_fit(const Monomial& monomial) {
  for (int e : monomial.exponent)
    if (e > largest_exponent) return false;
  return true;
}

void become_monomial(Node* node, const Monomial& monomial) {
  std::int16_t xexp = checked_exponent(monomial.exponent[0]);
  std::int16_t yexp = checked_exponent(monomial.exponent[1]);
  std::int16_t zexp = checked_exponent(monomial.exponent[2]);
  *node = Node{TERM, monomial.coef, xexp, yexp, zexp, nullptr, nullptr};
}

void multiply_terms(Node* product) {
  Node* left = product->left;
  Node* right = product->right;
  become_monomial(product, product_of_terms(left, right));
  free_node(left);
  free_node(right);
}

// Under negation the raised coefficient is multiplied by -1.
void raise_term(Node* power, int negate) {
  Node* base = power->left;
  Node* exponent_node = power->right;
  Monomial raised = power_of_term(base, static_cast<int>(exponent_node->coef));
  if (negate == 1) raised.coef *= -1.0;
  become_monomial(power, raised);
  free_node(base);
  free_node(exponent_node);
}
