// sparse_polynomial.h: polynomials in x, y and z as a map from packed exponents
// to coefficients, for the expansion that merges like terms as it goes.
// Callers keep every exponent at or below 32767, so packed keys add without
// carrying from one exponent into the next.
#pragma once

#include <cstdint>
#include <unordered_map>

struct Polynomial {
  std::unordered_map<std::uint64_t, double> terms;  // no zero coefficients
};

// x in bits 32 to 47, y in 16 to 31, z in 0 to 15: comparing keys compares
// (x, y, z) lexicographically.
inline std::uint64_t pack_exponents(int x, int y, int z) {
  return static_cast<std::uint64_t>(x) << 32 | static_cast<std::uint64_t>(y) << 16 |
         static_cast<std::uint64_t>(z);
}

inline int unpacked_exponent(std::uint64_t key, int variable) {
  return static_cast<int>(key >> (32 - 16 * variable) & 0xFFFF);
}

Polynomial monomial_polynomial(double coef, int x, int y, int z);

// sum += sign * addend, sign being 1 or -1.
void add_polynomial(Polynomial& sum, const Polynomial& addend, double sign);

void negate_polynomial(Polynomial& polynomial);

Polynomial multiply_polynomials(const Polynomial& a, const Polynomial& b);

// A lone monomial goes through pow, as the term-by-term expansion takes it;
// anything longer is multiplied out, which needs e small (at most 34).
Polynomial raise_polynomial(const Polynomial& base, int e);
