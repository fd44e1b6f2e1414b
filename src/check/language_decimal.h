// language_decimal.h: a value as the language writes it, for a hint to copy.
#pragma once

#include <string>

// The shortest decimal that reads back as the same double, with no sign
// after an E (0.001, 2.5, 1E20).
std::string language_decimal(double value);
