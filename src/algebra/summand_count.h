// summand_count.h: counts of summands and the saturating arithmetic that
// every analysis and plan of the parsed tree forms them with. A count that
// saturates at count_limit is too many for any path to expand.
#pragma once

#include <algorithm>
#include <cstdint>

constexpr std::uint64_t count_limit = std::uint64_t{1} << 62;

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b, std::uint64_t limit = count_limit) {
  return a >= limit - std::min(b, limit) ? limit : a + b;
}

inline std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b, std::uint64_t limit = count_limit) {
  if (a == 0 || b == 0) return 0;
  // Factors below 2^32 cannot overflow, so the usual case needs no division,
  // which costs more than the rest of a node's bound.
  constexpr std::uint64_t small = std::uint64_t{1} << 32;
  if (a < small && b < small) return a * b >= limit ? limit : a * b;
  return a > (limit - 1) / b ? limit : a * b;
}

inline std::uint64_t saturating_power(std::uint64_t a, int e, std::uint64_t limit) {
  if (a <= 1 || e == 0) return e == 0 ? 1 : a;
  std::uint64_t result = 1;
  for (int i = 0; i < e && result < limit; ++i) result = saturating_multiply(result, a, limit);
  return result;
}

inline std::uint64_t saturating_shift(std::uint64_t a, int bits, std::uint64_t limit) {
  if (a == 0) return 0;
  if (bits >= 63 || a > ((limit - 1) >> bits)) return limit;
  return a << bits;
}

// TERM summands of T^e for an expansion T of n TERM summands, e >= 1, saturating
// at count_limit: each term of the binomial series multiplies out to
// n(a^i) * n(b^(e-i)) summands, which gives the number of ways to pick e of
// the n summands with repetition, C(e + n - 1, n - 1), whatever the shape
// of T.
std::uint64_t power_count(std::uint64_t n, int e);
