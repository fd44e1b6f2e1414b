// log_bounds.h: arithmetic on bounds kept as log2 of magnitudes, for the
// order proof. Values are clamped, and each result is moved outward by more
// than its own rounding, so the arithmetic neither overflows nor traps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

constexpr double zero_bits = -1e7;             // log2 of 0, and the floor of every bound
constexpr double cap_bits = 1e7;               // anything this large is far out of range
constexpr double overflow_bits = 1023;         // every value formed must stay below 2^1023
constexpr double smallest_lower_bits = -1000;  // lower bounds below this are given up
constexpr double unit_roundoff_bits = 0x1p-52; // > log2(1 + 2^-53), one rounding

inline double clamped(double bits) { return std::min(cap_bits, std::max(zero_bits, bits)); }

// Covers the rounding of the operation that gave bits, and of log2 and exp2.
inline double slack(double bits) { return 0x1p-30 + std::fabs(bits) * 0x1p-50; }
inline double rounded_up(double bits) { return clamped(bits + slack(bits)); }
inline double rounded_down(double bits) {
  double lowered = clamped(bits - slack(bits));
  return lowered < smallest_lower_bits ? zero_bits : lowered;
}

// Most literals are small whole numbers: their log2 is formed by the same
// call once, on first use, which spares a long sum one call per summand.
constexpr int smallest_whole_magnitudes = 64;

inline double bits_of(double magnitude) {
  if (magnitude >= 1 && magnitude <= smallest_whole_magnitudes && magnitude == std::trunc(magnitude)) {
    // 0 where not formed yet: log2 is 0 at 1 alone, and positive above.
    static double known[smallest_whole_magnitudes + 1];
    auto i = static_cast<std::size_t>(magnitude);
    if (known[i] == 0 && i > 1) known[i] = std::log2(magnitude);
    return clamped(known[i]);
  }
  return magnitude > 0 ? clamped(std::log2(magnitude)) : zero_bits;
}

// log2(2^a + 2^b); exp2 of a large negative number underflows to 0 quietly.
inline double add_bits(double a, double b) {
  double high = std::max(a, b);
  double low = std::min(a, b);
  // 1 + 2^-64 is 1 in doubles: the same result without the two calls.
  if (low - high < -64) return rounded_up(high);
  return rounded_up(high + std::log2(1.0 + std::exp2(low - high)));
}

// Extra bits for k roundings along one value's history.
inline double rounding_bits(std::uint64_t k) { return static_cast<double>(k) * unit_roundoff_bits; }
