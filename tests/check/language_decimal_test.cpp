// language_decimal_test.cpp: the language's spelling of a value in hints. The
// oracle is strtod: the text must read back as the same double, and must be
// a literal the scanner takes whole (digits, one point, an E with no sign).
#include "check/language_decimal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

bool is_language_literal(const std::string& text) {
  std::string body = text[0] == '-' ? text.substr(1) : text;
  return !body.empty() && body.find_first_not_of("0123456789.E") == std::string::npos &&
         body.find('.') == body.rfind('.') && body[0] != 'E';
}

struct DecimalCase {
  double value;
  std::string want;
};

TEST(LanguageDecimal, KnownValues) {
  const DecimalCase cases[] = {
      {0.25, "0.25"},
      {0.001, "0.001"},
      {4.0, "4"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1.5e-10, "0.00000000015"},              // no e-10: the scanner would read e10 as a name
      {120.0, "120"},                          // trailing zeros of a whole number kept
      {1e21, "1E21"},
      {2.5e300, "2.5E300"},
      {123456789012345678.0, "123456789012345680"},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.want, language_decimal(c.value));
  }
}

TEST(LanguageDecimal, ReadsBackAsTheSameDouble) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> power(-40, 40);
  for (int i = 0; i < 20000; ++i) {
    double value = mantissa(random) * std::pow(10.0, power(random));
    std::string text = language_decimal(value);
    SCOPED_TRACE(text);
    ASSERT_TRUE(is_language_literal(text));
    std::string readable = text;
    std::size_t e = readable.find('E');
    if (e != std::string::npos) readable[e] = 'e';
    ASSERT_EQ(value, std::strtod(readable.c_str(), nullptr));
  }
}

}  // namespace
