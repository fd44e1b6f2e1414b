// token_text.cpp: the tokens' text and spelling, shared by the hints.
#include "check/token_text.h"

#include <algorithm>

namespace {

// Cuts tokens out of the noted input by offset and length, and tests or respells them for the
// hints. Indexes are not checked, so callers must pass one that exists in notes.tokens.
constexpr std::size_t quoted_length = 24;

}  // namespace

std::string token_text(const ReaderNotes& notes, std::size_t index) {
  const TokenNote& token = notes.tokens[index];
  return notes.input.substr(token.offset, token.length);
}

std::size_t token_end(const TokenNote& token) { return token.offset + token.length; }

std::string quoted(const std::string& text) {
  if (text.size() <= quoted_length) return "'" + text + "'";
  return "'" + text.substr(0, quoted_length) + "...'";
}

// Order matters: left must be the earlier token. Even one space between them makes this false.
bool adjacent(const TokenNote& left, const TokenNote& right) { return token_end(left) == right.offset; }

bool all_digits(const std::string& text) {
  // all_of holds for an empty range, so emptiness is refused separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_operand_start(std::int16_t token) {
  return token == NUMBER || token == XVAR || token == YVAR || token == ZVAR || token == '(';
}

std::string product_of_variables(const ReaderNotes& notes, std::size_t index) {
  // Identifiers carry the NUMBER token too, so the letters decide below: 12 gives nothing, while
  // xxy becomes x*x*y.
  if (notes.tokens[index].token != NUMBER || notes.tokens[index].length < 2) return std::string();
  std::string text = token_text(notes, index);
  if (text.find_first_not_of("xyz") != std::string::npos) return std::string();
  std::string product(1, text[0]);
  for (std::size_t i = 1; i < text.size(); ++i) product += std::string("*") + text[i];
  return product;
}
