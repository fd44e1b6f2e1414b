// coef_text_test.cpp: format_coef against the C library's own "%f", on the
// whole values it writes itself, the edges of that range and values it hands on.
#include "output/coef_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

std::string printf_text(double value) {
  char text[coef_text_room];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

std::string coef_text(double value) {
  char text[coef_text_room];
  std::size_t length = format_coef(value, text);
  EXPECT_EQ('\0', text[length]);
  return std::string(text, length);
}

const double values[] = {
    0.0, -0.0, 1.0, -1.0, 10.0, 2333606220.0, -242600354.0,
    9007199254740991.0, 9007199254740993.0e0, 1e16, 1e19,
    18446744073709549568.0,   // the largest double below 2^64: written from its digits
    18446744073709551616.0,   // 2^64: handed to printf
    -18446744073709551616.0, 1e22, 1e300, DBL_MAX, -DBL_MAX,
    0.5, -0.5, 0.0000005, 0.0000004, -0.0000004, 1e-300, 2.5, 1.0 + DBL_EPSILON,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min(),
};

TEST(FormatCoef, MatchesPrintf) {
  for (double value : values) {
    SCOPED_TRACE(testing::Message() << "value " << printf_text(value));
    EXPECT_EQ(printf_text(value), coef_text(value));
  }
}

TEST(FormatCoef, MatchesPrintfOnRandomWholeValues) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    // Whole values of every magnitude below 2^64, both signs.
    double value = static_cast<double>(random() >> (random() % 64));
    if (random() % 2 == 1) value = -value;
    SCOPED_TRACE(testing::Message() << "value " << printf_text(value));
    ASSERT_EQ(printf_text(value), coef_text(value));
  }
}

// Every precision the writer offers, on the same values: whole ones are
// written from their digits ("%.0f" with no point), the rest by printf.
TEST(FormatCoef, MatchesPrintfAtEveryPrecision) {
  for (int digits = 0; digits <= max_digits; ++digits) {
    for (double value : values) {
      char want[coef_text_room];
      std::snprintf(want, sizeof want, "%.*f", digits, value);
      char text[coef_text_room];
      std::size_t length = format_coef(value, text, digits);
      SCOPED_TRACE(testing::Message() << "digits " << digits << ", value " << want);
      ASSERT_EQ(std::string(want), std::string(text, length));
    }
  }
}

}  // namespace
