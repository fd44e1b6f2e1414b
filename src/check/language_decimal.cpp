// language_decimal.cpp: the shortest decimal that reads back as the same
// double, spelled as the scanner reads literals: no sign after E, and no E at
// all below 1E21, since e-10 would scan as a name.
#include "check/language_decimal.h"

#include <cstdio>
#include <cstdlib>

std::string language_decimal(double value) {
  if (value == 0.0) return "0";
  char text[40];
  // The fewest significant digits that read back as the same double.
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::string scientific = text;
  std::size_t e = scientific.find('e');
  int power = std::atoi(scientific.c_str() + e + 1);
  std::string sign = scientific[0] == '-' ? "-" : "";
  std::string digits;
  for (std::size_t i = sign.size(); i < e; ++i)
    if (scientific[i] != '.') digits += scientific[i];
  int count = static_cast<int>(digits.size());
  if (power < 0) return sign + "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + digits;
  if (power >= 21) return sign + digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + "E" + std::to_string(power);
  if (power + 1 >= count) return sign + digits + std::string(static_cast<std::size_t>(power + 1 - count), '0');
  return sign + digits.substr(0, static_cast<std::size_t>(power + 1)) + "." + digits.substr(static_cast<std::size_t>(power + 1));
}
