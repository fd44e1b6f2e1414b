// monomial.h: products and powers of single TERMs, where the coefficient
// arithmetic and the exponent range check are stated once: the expansion
// and the parser's folding both form them here.
#pragma once

#include "model/node.h"

// base^exponent through pow, with the overflow message and the largest
// double in place of an infinite result; never raises a trapped fault.
double power_of_coefficient(double base, int exponent);

// A product or power of TERMs before it is stored: exponents in int, since
// they may pass what a TERM holds.
struct Monomial {
  double coef;
  int exponent[3];  // of x, y and z
};

// a*x^i*y^j*z^k * b*x^l*y^m*z^n  ->  (a*b)*x^(i+l)*y^(j+m)*z^(k+n)
Monomial product_of_terms(const Node* left, const Node* right);

// (a*x^i*y^j*z^k)^e  ->  a^e*x^(i*e)*y^(j*e)*z^(k*e), a^e by power_of_coefficient
Monomial power_of_term(const Node* base, int exponent);

bool exponents_fit(const Monomial& monomial);

// node becomes the TERM of the monomial, without operands (which the caller
// releases); exponents checked: one above largest_exponent ends the program
// with its message.
void become_monomial(Node* node, const Monomial& monomial);

// TIMES(L, R) of two TERMs becomes their product in place; L and R are freed.
void multiply_terms(Node* product);

// POWER(B, e) of a TERM B becomes B^e in place, negated when negate is 1;
// B and the exponent node are freed.
void raise_term(Node* power, int negate);
