// coef_text.h: a coefficient as "%f" writes it, without printf for whole values.
#pragma once

#include <cstddef>

// Decimals of a coefficient: six, as "%f" writes them, unless asked otherwise.
constexpr int default_digits = 6;
constexpr int max_digits = 17;

// Room for any "%.17f" text of a double: 309 integer digits, sign, point, 17
// decimals and the terminating zero byte.
constexpr std::size_t coef_text_room = 330;

// Writes the "%.*f" text of value with that many decimals (0 to max_digits)
// into text (coef_text_room bytes) and returns its length.
std::size_t format_coef(double value, char* text, int digits = default_digits);
