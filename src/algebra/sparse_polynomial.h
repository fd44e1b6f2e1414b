// sparse_polynomial.h: polynomials in x, y and z as a map from the codes of
// their monomials (monomial_code.h, packed_code) to coefficients, for the
// expansion that merges like terms as it goes.
#pragma once

#include <cstdint>
#include <unordered_map>

struct Polynomial {
  std::unordered_map<std::uint64_t, double> terms;  // by packed_code(); no zero coefficients
};

Polynomial monomial_polynomial(double coef, int x, int y, int z);

// sum += sign * addend, sign being 1 or -1.
void add_polynomial(Polynomial& sum, const Polynomial& addend, double sign);

void negate_polynomial(Polynomial& polynomial);

Polynomial multiply_polynomials(const Polynomial& a, const Polynomial& b);

// A lone monomial goes through pow, as the term-by-term expansion takes it;
// anything longer is multiplied out, which needs e small (at most 34).
Polynomial raise_polynomial(const Polynomial& base, int e);
