// monomial.h: products and powers of single TERMs, where the coefficient
// arithmetic and the exponent range check are stated once: the expansion
// and the parser's folding both form them here.
#pragma once

#include <cstdint>

#include "model/fatal.h"
#include "model/node.h"

// base^exponent through pow with the traps held, with the overflow message
// and the largest double in place of an infinite result.
double pow_with_traps_held(double base, int exponent);

// base^exponent as the expansion forms it; never raises a trapped fault.
// pow(1, e) is exactly 1 and raises nothing (C Annex F): the common case of
// a variable's power needs no change of the floating-point environment.
// Nor does pow(+-0, e) for e > 0, +-0 for an odd e and +0 for an even one,
// which a power of a sum meets in every term where a summand underflowed.
inline double power_of_coefficient(double base, int exponent) {
  if (base == 1.0) return 1.0;
  if (base == 0.0 && exponent > 0) return exponent % 2 == 1 ? base : 0.0;
  return pow_with_traps_held(base, exponent);
}

// A product or power of TERMs before it is stored: exponents in int, since
// they may pass what a TERM holds.
struct Monomial {
  double coef;
  int exponent[3];  // of x, y and z
};

// Inline: the parser folds one of these for most of the products and powers
// it reads.

// a*x^i*y^j*z^k * b*x^l*y^m*z^n  ->  (a*b)*x^(i+l)*y^(j+m)*z^(k+n)
inline Monomial product_of_terms(const Node* left, const Node* right) {
  return Monomial{left->coef * right->coef,
                  {left->xexp + right->xexp, left->yexp + right->yexp, left->zexp + right->zexp}};
}

// (a*x^i*y^j*z^k)^e  ->  a^e*x^(i*e)*y^(j*e)*z^(k*e)
inline Monomial power_of_term(const Node* base, int exponent) {
  return Monomial{power_of_coefficient(base->coef, exponent),
                  {base->xexp * exponent, base->yexp * exponent, base->zexp * exponent}};
}

inline bool exponents_fit(const Monomial& monomial) {
  return monomial.exponent[0] <= largest_exponent && monomial.exponent[1] <= largest_exponent &&
         monomial.exponent[2] <= largest_exponent;
}

// An exponent that does not fit ends the program with its message; a
// wrapped one would reach the term list as a small one.
inline std::int16_t checked_exponent(int exponent) {
  if (exponent > largest_exponent) fail_exponent_out_of_range(exponent);
  return static_cast<std::int16_t>(exponent);
}

// node becomes the TERM of the monomial, without operands (which the caller
// releases), its exponents checked x first.
inline void become_monomial(Node* node, const Monomial& monomial) {
  std::int16_t xexp = checked_exponent(monomial.exponent[0]);
  std::int16_t yexp = checked_exponent(monomial.exponent[1]);
  std::int16_t zexp = checked_exponent(monomial.exponent[2]);
  *node = Node{TERM, monomial.coef, xexp, yexp, zexp, nullptr, nullptr};
}

// TIMES(L, R) of two TERMs becomes their product in place; L and R are freed.
void multiply_terms(Node* product);

// POWER(B, e) of a TERM B becomes B^e in place, negated when negate is 1;
// B and the exponent node are freed.
void raise_term(Node* power, int negate);
