// monomial.h: products and powers of single TERMs, where the coefficient
// arithmetic and the exponent range checks happen.
#pragma once

#include "model/node.h"

// base^exponent through pow, with the overflow message and the largest
// double in place of an infinite result; never raises a trapped fault.
double power_of_coefficient(double base, int exponent);

// TIMES(L, R) of two TERMs becomes their product in place; L and R are freed.
void multiply_terms(Node* product);

// POWER(B, e) of a TERM B becomes B^e in place, negated when negate is 1;
// B and the exponent node are freed.
void raise_term(Node* power, int negate);
