// sparse_polynomial.cpp: sums, products and powers of merged polynomials.
// Allocation failures surface as std::bad_alloc for the caller to report.
#include "algebra/sparse_polynomial.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "algebra/monomial_code.h"
#include "model/monomial.h"

namespace {

struct Entry {
  std::uint64_t key;
  double coef;
};

std::vector<Entry> entries_of(const Polynomial& polynomial) {
  std::vector<Entry> entries;
  entries.reserve(polynomial.terms.size());
  for (const auto& [key, coef] : polynomial.terms) entries.push_back(Entry{key, coef});
  return entries;
}

void add_entry(Polynomial& sum, std::uint64_t key, double coef) {
  auto [place, inserted] = sum.terms.emplace(key, coef);
  if (inserted) return;
  place->second += coef;
  if (place->second == 0.0) sum.terms.erase(place);
}

}  // namespace

Polynomial monomial_polynomial(double coef, int x, int y, int z) {
  Polynomial p;
  if (coef != 0.0) p.terms.emplace(code_of(packed_code(), x, y, z), coef);
  return p;
}

void add_polynomial(Polynomial& sum, const Polynomial& addend, double sign) {
  for (const auto& [key, coef] : addend.terms) add_entry(sum, key, sign * coef);
}

void negate_polynomial(Polynomial& polynomial) {
  for (auto& entry : polynomial.terms) entry.second *= -1.0;
}

// The shorter operand goes in the inner loop, read from a flat array.
Polynomial multiply_polynomials(const Polynomial& a, const Polynomial& b) {
  const Polynomial& outer = a.terms.size() >= b.terms.size() ? a : b;
  std::vector<Entry> inner = entries_of(&outer == &a ? b : a);
  Polynomial product;
  // Like terms usually merge, so the first reservation is a guess, capped.
  product.terms.reserve(std::min<std::size_t>(outer.terms.size() * inner.size(), std::size_t{1} << 20));
  for (const auto& [key, coef] : outer.terms)
    for (const Entry& other : inner) add_entry(product, key + other.key, coef * other.coef);
  return product;
}

// (c * m)^e  ->  pow(c, e) * m^e;  B^e  ->  B * B * ... * B
Polynomial raise_polynomial(const Polynomial& base, int e) {
  if (e == 0) return monomial_polynomial(1.0, 0, 0, 0);
  if (e == 1 || base.terms.empty()) return base;
  if (base.terms.size() == 1) {
    const auto& [key, coef] = *base.terms.begin();
    Polynomial p;
    double power = power_of_coefficient(coef, e);
    if (power != 0.0) p.terms.emplace(key * static_cast<std::uint64_t>(e), power);
    return p;
  }
  Polynomial result = base;
  for (int i = 1; i < e; ++i) result = multiply_polynomials(result, base);
  return result;
}
