// primitive.h: writes the term list as one primitive of the scene language.
#pragma once

#include <cstdint>
#include <vector>

#include "algebra/term_list.h"
#include "model/limits.h"
#include "output/coef_text.h"

// The highest total degree of the TERM cells, 0 when there are none. Wider
// than the exponents, since three of them can add past 16 bits.
int max_degree(const TermCell* list);

// One coefficient per monomial of total degree at most n. The product passes
// the 16-bit range at order 34 (46,620), hence int.
int coef_count(int n);

// Position of x^i*y^j*z^k in the coefficient array of order n.
std::int32_t coef_index(int n, int i, int j, int k);

// The order of the primitive written for the list: max_degree, with a cubic
// raised to 4 (it is written as a quartic).
int primitive_order(const TermCell* list);

// The coefficients that the primitive of that order holds, each monomial's at
// its coef_index; order is primitive_order(list), at most max_order.
std::vector<double> coefficient_array(const TermCell* list, int order);

// Comment lines for non-monomial summands, then the primitive with digits
// decimals per coefficient; ends the program with status 1 when the order
// exceeds max_order.
void write_primitive(const TermCell* list, int digits = default_digits);

// write_primitive, the list released as well: each comment's summand in the
// walk that writes it (a quotient's can be a whole expansion, which a
// second walk would fetch from memory again), the rest at the end.
void write_and_free_primitive(TermCell* list, int digits = default_digits);
