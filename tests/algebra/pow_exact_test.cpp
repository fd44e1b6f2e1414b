// pow_exact_test.cpp: the exact merging path relies on pow(c, e) returning
// c^e exactly for a dyadic c = m * 2^-f whenever |m|^e < 2^53 and f * e <= 33,
// since the term-by-term expansion raises coefficients with pow while the
// merging path multiplies. This checks that promise of the C library here.
#include "model/monomial.h"

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t exact_limit = std::int64_t{1} << 53;
constexpr int fraction_bits = 33;

// m^e in integers when it stays below 2^53, else 0.
std::int64_t integer_power(std::int64_t m, int e) {
  std::int64_t magnitude = m < 0 ? -m : m;
  std::int64_t result = 1;
  for (int i = 0; i < e; ++i) {
    if (result > (exact_limit - 1) / magnitude) return 0;
    result *= magnitude;
  }
  return m < 0 && e % 2 == 1 ? -result : result;
}

// Checks every f with f * e <= 33 for this m and e; false when m^e is too big.
bool check_every_scale(std::int64_t m, int e, int& failures) {
  std::int64_t exact = integer_power(m, e);
  if (exact == 0) return false;
  for (int f = 0; f * e <= fraction_bits; ++f) {
    double base = std::ldexp(static_cast<double>(m), -f);
    double want = std::ldexp(static_cast<double>(exact), -f * e);
    double got = power_of_coefficient(base, e);
    if (got != want && ++failures <= 10)
      ADD_FAILURE() << "pow(" << m << " * 2^-" << f << ", " << e << ") gave " << got << ", want " << want;
  }
  return true;
}

TEST(PowExactness, EverySmallDyadicBase) {
  int failures = 0;
  for (std::int64_t m = -4096; m <= 4096; ++m) {
    if (m == 0 || m == 1 || m == -1) continue;
    for (int e = 2; check_every_scale(m, e, failures); ++e) {
    }
  }
  EXPECT_EQ(0, failures);
}

// Larger numerators, drawn up to the largest one whose power stays exact;
// beyond e = 4 every such numerator is covered by the test above.
TEST(PowExactness, RandomLargeNumerators) {
  std::mt19937_64 random(20240608);
  int failures = 0;
  int checked = 0;
  for (int e = 2; e <= 4; ++e) {
    double largest = std::floor(std::pow(static_cast<double>(exact_limit - 1), 1.0 / e));
    std::uniform_int_distribution<std::int64_t> numerator(4097, static_cast<std::int64_t>(largest));
    for (int draw = 0; draw < 40000; ++draw) {
      std::int64_t m = numerator(random);
      if (draw % 2 == 1) m = -m;
      checked += check_every_scale(m, e, failures) ? 1 : 0;
    }
  }
  EXPECT_EQ(0, failures);
  EXPECT_GT(checked, 110000);  // the draws stayed inside the exact range
}

// Powers of one and of zero, of either sign, which pow treats on their own.
TEST(PowExactness, OneAndZero) {
  for (int e : {2, 3, 34, 32767}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(1.0, power_of_coefficient(1.0, e));
    EXPECT_EQ(e % 2 == 0 ? 1.0 : -1.0, power_of_coefficient(-1.0, e));
    EXPECT_EQ(0.0, power_of_coefficient(0.0, e));
    EXPECT_EQ(0.0, power_of_coefficient(-0.0, e));
  }
}

}  // namespace
