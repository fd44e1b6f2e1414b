// coef_text.cpp: the "%f" text of a coefficient. Expanded coefficients are
// mostly whole numbers (products of binomial coefficients), and printf's exact
// conversion of each took a fifth of the time of (x+y+z+1)^34, so whole values
// below 2^64 are written from their integer digits; all others go to printf.
#include "output/coef_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Below 2^64 every whole double converts exactly to a 64-bit unsigned integer
// (from 2^53 on every double is whole).
constexpr double exact_whole_limit = 18446744073709551616.0;

std::size_t format_whole(double value, char* text, int decimals) {
  std::size_t length = 0;
  // signbit, not value < 0: -0.0 is written "-0.000000" as well.
  if (std::signbit(value)) text[length++] = '-';
  std::uint64_t whole = static_cast<std::uint64_t>(std::fabs(value));
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) text[length++] = digits[--count];
  // "%.0f" writes no point.
  if (decimals > 0) text[length++] = '.';
  for (int i = 0; i < decimals; ++i) text[length++] = '0';
  text[length] = '\0';
  return length;
}

}  // namespace

std::size_t format_coef(double value, char* text, int digits) {
  if (std::fabs(value) < exact_whole_limit && value == std::trunc(value)) return format_whole(value, text, digits);
  int length = std::snprintf(text, coef_text_room, "%.*f", digits, value);
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}
