// term_groups.h: a sparse polynomial's terms gathered under shared factors,
// P = sum over groups of factor * (sum of coefficient * monomial of degree 2
// at most), so that a ray's polynomial multiplies each shared factor's powers
// out once: (x^2+y^2+z^2-1)(x^32-y^16 z^16) needs two such products where
// its eight terms one by one need seven.
#pragma once

#include <vector>

struct ModelTerm {
  int x, y, z;  // exponents
  double coefficient;
};

// A term that shares its factor with no other is a group of its own, the
// factor its exponents and its one quotient the constant coefficient.
struct TermGroup {
  int x, y, z;                       // the shared factor's exponents
  std::vector<ModelTerm> quotients;  // in the terms' order
};

// Groups only where they spare products; in the order of each group's first
// term, so that terms that share nothing are summed as they come.
std::vector<TermGroup> group_terms(const std::vector<ModelTerm>& terms);
