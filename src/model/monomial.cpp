// monomial.cpp: products and powers of single TERMs, and pow with the traps
// held.
#include "model/monomial.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "model/fatal.h"
#include "model/float_traps.h"

// pow checks its own range: with the traps held it cannot fault, and an
// overflow is reported and replaced by the largest double of the right sign.
double pow_with_traps_held(double base, int exponent) {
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
