// primitive.h: writes the term list as one primitive of the scene language.
#pragma once

#include <cstdint>

#include "output/term_list.h"

constexpr int max_order = 34;

// The highest total degree of the TERM cells, 0 when there are none. Wider
// than the exponents, since three of them can add past 16 bits.
int max_degree(const TermCell* list);

// Position of x^i*y^j*z^k in the coefficient array of order n.
std::int32_t coef_index(int n, int i, int j, int k);

// Comment lines for non-monomial summands, then the primitive; ends the
// program with status 1 when the order exceeds max_order.
void write_primitive(const TermCell* list);

// The two-line message for an order above max_order, then status 1. The
// writer's order test and the driver's shortcut for a certain order share it.
[[noreturn]] void refuse_order(int order);
