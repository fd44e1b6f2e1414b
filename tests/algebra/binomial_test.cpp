// binomial_test.cpp: C(n, k) modulo 2^32 from the table, the cancellation
// of prime factors, and the cached rows beyond forty numerators.
#include "algebra/binomial.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct ChooseCase {
  int n, k;
  std::uint32_t want;
};

// Small rows and the arguments outside the triangle.
const ChooseCase small_cases[] = {
    {5, 7, 0},            // k above n
    {-1, 0, 0},           // n negative
    {3, -1, 0},           // k negative
    {0, 0, 1},
    {20, 20, 1},          // k = n beyond the table
    {14, 7, 3432},        // the table's largest entry
    {14, 14, 1},
    {13, 6, 1716},
    {15, 7, 6435},        // first row past the table
    {20, 10, 184756},
    {15, 0, 1},           // every numerator cancels down to 1
    {40, 0, 1},           // forty numerators, the most the table holds
    {40, 1, 40},
    {34, 17, 2333606220u},  // above the signed 32-bit range
    {35, 17, 242600354u},   // wraps modulo 2^32
};

TEST(Binomial, SmallArguments) {
  for (const ChooseCase& c : small_cases) {
    SCOPED_TRACE(testing::Message() << "C(" << c.n << "," << c.k << ")");
    EXPECT_EQ(c.want, binomial(static_cast<std::int16_t>(c.n), static_cast<std::int16_t>(c.k)));
  }
}

// Expected values from python3: math.comb(n, k) % 2**32. The rows alternate
// so that a cached row is replaced and rebuilt.
const ChooseCase large_cases[] = {
    {41, 0, 1u},              // n-k = 41: first argument past the numerators
    {41, 1, 41u},             // n-k = 40: still cancelled
    {100, 50, 3355989352u},
    {1000, 500, 888842816u},
    {16384, 1, 16384u},       // powers of two in the row: 2^14 / 1
    {16384, 3, 2729099264u},
    {16384, 4096, 1700413212u},
    {32767, 1, 32767u},
    {32767, 16383, 2270830883u},
    {12345, 6789, 1808560512u},
    {32767, 32726, 2136751103u},  // n-k = 41
    {32767, 32727, 2695906305u},  // n-k = 40
    {32767, 32766, 32767u},
    {32767, 100, 1989371393u},
};

TEST(Binomial, LargeArgumentsMatchExactValues) {
  for (const ChooseCase& c : large_cases) {
    SCOPED_TRACE(testing::Message() << "C(" << c.n << "," << c.k << ")");
    EXPECT_EQ(c.want, binomial(static_cast<std::int16_t>(c.n), static_cast<std::int16_t>(c.k)));
  }
}

// Pascal's rule in unsigned arithmetic is exact modulo 2^32 and shares no
// code with either computed path, so every row up to 200 must agree with it,
// both sides of the boundary at forty numerators included.
TEST(Binomial, RowsAgreeWithPascalsRule) {
  std::vector<std::uint32_t> row{1};
  for (int n = 1; n <= 200; ++n) {
    std::vector<std::uint32_t> next(static_cast<std::size_t>(n + 1), 1u);
    for (std::size_t k = 1; k < row.size(); ++k) next[k] = row[k - 1] + row[k];
    row = next;
    for (std::size_t k = 0; k < row.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "C(" << n << "," << k << ")");
      ASSERT_EQ(row[k], binomial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(k)));
      // Asked again: cancelled values are kept, and the kept one must be it.
      ASSERT_EQ(row[k], binomial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(k)));
    }
  }
}

}  // namespace
