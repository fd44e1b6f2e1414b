// token_text.h: what the hints ask of the tokens the reader noted: their
// text, where they end, and how to quote them in a message.
#pragma once

#include <cstddef>
#include <string>

#include "reader/reader_notes.h"

std::string token_text(const ReaderNotes& notes, std::size_t index);
std::size_t token_end(const TokenNote& token);
// Long tokens (an identifier can be megabytes) are cut when quoted.
std::string quoted(const std::string& text);
bool adjacent(const TokenNote& left, const TokenNote& right);
bool all_digits(const std::string& text);
bool is_operand_start(std::int16_t token);
// The identifier's text when it is a run of x, y and z of two or more
// (xyz), written as a product (x*y*z); empty for any other token.
std::string product_of_variables(const ReaderNotes& notes, std::size_t index);
