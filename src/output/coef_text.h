// coef_text.h: a coefficient as "%f" writes it, without printf for whole values.
#pragma once

#include <cstddef>

// Room for any "%f" text of a double: 309 integer digits, sign, point, six
// decimals and the terminating zero byte.
constexpr std::size_t coef_text_room = 320;

// Writes the "%f" text of value into text (coef_text_room bytes) and returns
// its length.
std::size_t format_coef(double value, char* text);
