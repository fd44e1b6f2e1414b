// input_hints.cpp: from the reader's notes to messages and hints. The notes
// say what the parse did; this file only words it, and looks at neighbouring
// tokens to name the slip (2x, **, =, 1E-3).
#include "check/input_hints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/node.h"

namespace {

// Long tokens (an identifier can be megabytes) are cut when quoted.
constexpr std::size_t kQuotedLength = 24;

std::string token_text(const ReaderNotes& notes, std::size_t index) {
  const TokenNote& token = notes.tokens[index];
  return notes.input.substr(token.offset, token.length);
}

std::size_t token_end(const TokenNote& token) { return token.offset + token.length; }

std::string quoted(const std::string& text) {
  if (text.size() <= kQuotedLength) return "'" + text + "'";
  return "'" + text.substr(0, kQuotedLength) + "...'";
}

bool is_operand_start(std::int16_t token) {
  return token == NUMBER || token == XVAR || token == YVAR || token == ZVAR || token == '(';
}

bool adjacent(const TokenNote& left, const TokenNote& right) { return token_end(left) == right.offset; }

bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- unknown identifiers

// 1e5: a number, then at once e and digits, which scan as an identifier.
bool is_lowercase_power_of_ten(const ReaderNotes& notes, std::size_t index) {
  std::string text = token_text(notes, index);
  return text[0] == 'e' && all_digits(text.substr(1)) && index > 0 && notes.tokens[index - 1].token == NUMBER &&
         adjacent(notes.tokens[index - 1], notes.tokens[index]);
}

std::string identifier_hint(const ReaderNotes& notes, std::size_t index) {
  std::string text = token_text(notes, index);
  if (text.size() == 1 && text[0] >= 'X' && text[0] <= 'Z')
    return "variables are lowercase: write " + std::string(1, static_cast<char>(text[0] - 'X' + 'x'));
  if (text.size() > 1 && text.find_first_not_of("xyz") == std::string::npos) {
    std::string product(1, text[0]);
    for (std::size_t i = 1; i < text.size(); ++i) product += std::string("*") + text[i];
    return "write a product with '*': " + product;
  }
  if (is_lowercase_power_of_ten(notes, index))
    return "a power of ten takes an uppercase E: write " + token_text(notes, index - 1) + "E" + text.substr(1);
  if (text.size() > 1 && text.find_first_of("xyz") == 0 && all_digits(text.substr(1)))
    return "write " + text.substr(0, 1) + "^" + text.substr(1) + " for a power, " + text.substr(0, 1) + "*" +
           text.substr(1) + " for a product";
  if (text == "pi") return "write a constant as a decimal number: 3.141592653589793";
  if (text == "e") return "write a constant as a decimal number: 2.718281828459045";
  return "the only variables are x, y and z; write a constant as a decimal number";
}

Diagnostic unknown_identifier(const ReaderNotes& notes, const ReaderEvent& event) {
  return Diagnostic{WARNING, notes.tokens[event.token].offset,
                    "unknown identifier " + quoted(token_text(notes, event.token)) + " counts as 0; " +
                        identifier_hint(notes, event.token)};
}

// ---- bytes outside the alphabet

// How to write a character that people paste from formulas. Each entry: its
// UTF-8 bytes, then the text to write instead.
struct CharacterHint {
  const char* character;
  const char* instead;
};
const CharacterHint kCharacterHints[] = {
    {"\u2070", "^0"}, {"\u00B9", "^1"}, {"\u00B2", "^2"}, {"\u00B3", "^3"}, {"\u2074", "^4"},
    {"\u2075", "^5"}, {"\u2076", "^6"}, {"\u2077", "^7"}, {"\u2078", "^8"}, {"\u2079", "^9"},
    {"\u00D7", "*"},  {"\u00B7", "*"},  {"\u22C5", "*"},  {"\u2212", "-"},  {"\u2013", "-"},
};

// Whether the bytes are whole UTF-8 characters, so a terminal can show them.
bool is_utf8(const std::string& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (c >= 0xF5 || length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

std::string shown_bytes(const std::string& bytes) {
  if (is_utf8(bytes)) return "'" + bytes + "'";
  std::string shown;
  for (char c : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
    shown += escape;
  }
  return shown;
}

Diagnostic skipped_bytes(const ReaderNotes& notes, std::size_t offset, std::size_t count) {
  std::string bytes = notes.input.substr(offset, count);
  std::string hint = "only ASCII characters are read";
  for (const CharacterHint& entry : kCharacterHints)
    if (bytes == entry.character) hint = std::string("write ") + entry.instead;
  return Diagnostic{WARNING, offset, shown_bytes(bytes) + " is outside the input alphabet and skipped; " + hint};
}

// ---- a sign after the power of ten: 1E-3 is 1 - 3

// The mantissa of a NUMBER whose text is digits, at most one full stop, then
// an E and nothing else; empty for any other NUMBER.
std::string mantissa_before_bare_e(const std::string& text) {
  if (text.size() < 2 || text.back() != 'E') return std::string();
  std::string mantissa = text.substr(0, text.size() - 1);
  if (mantissa.find_first_not_of("0123456789.") != std::string::npos) return std::string();
  if (std::count(mantissa.begin(), mantissa.end(), '.') > 1 || mantissa == ".") return std::string();
  return mantissa;
}

void add_exponent_signs(const ReaderNotes& notes, std::vector<Diagnostic>& out) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const TokenNote& sign = tokens[i + 1];
    if (tokens[i].token != NUMBER || (sign.token != '-' && sign.token != '+')) continue;
    if (!adjacent(tokens[i], sign) || !adjacent(sign, tokens[i + 2]) || tokens[i + 2].token != NUMBER) continue;
    std::string mantissa = mantissa_before_bare_e(token_text(notes, i));
    std::string power = token_text(notes, i + 2);
    if (mantissa.empty() || !all_digits(power)) continue;
    std::string read_as = mantissa;
    if (read_as.back() == '.') read_as.pop_back();
    std::string written = mantissa + "E" + static_cast<char>(sign.token) + power;
    std::string instead = sign.token == '+' ? mantissa + "E" + power
                                            : language_decimal(std::strtod((mantissa + "e-" + power).c_str(), nullptr));
    out.push_back(Diagnostic{WARNING, tokens[i].offset,
                             written + " reads as " + read_as + " " + static_cast<char>(sign.token) + " " + power +
                                 "; write " + instead});
  }
}

// ---- -a^n is (-a)^n

// Newlines and tabs become blanks, and a long base is cut, so the hint stays
// one line.
std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  if (text.size() > kQuotedLength) text = text.substr(0, kQuotedLength) + "...";
  return text;
}

Diagnostic negated_base(const ReaderNotes& notes, const ReaderEvent& event) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  std::size_t base = event.token;
  while (tokens[base].token == '-') ++base;
  std::size_t caret = event.last_token - 1;  // the '^' before the exponent
  std::string signs(base - event.token, '-');
  std::string base_text = one_line(notes.input.substr(tokens[base].offset, token_end(tokens[caret - 1]) - tokens[base].offset));
  std::string exponent = token_text(notes, event.last_token);
  return Diagnostic{WARNING, tokens[event.token].offset,
                    signs + base_text + "^" + exponent + " reads as (" + signs + base_text + ")^" + exponent +
                        "; write -1*" + base_text + "^" + exponent};
}

// ---- syntax errors

// The parser states that can refuse a token, by what they wait for.
// ORDER: parser states (reader/parser.cpp).
constexpr std::int16_t AFTER_OUTER_EXPR = 1;
constexpr std::int16_t AFTER_BRACKETED_EXPR = 3;
constexpr std::int16_t AFTER_CARET = 13;

std::string describe_token(const ReaderNotes& notes, std::size_t index) {
  if (notes.tokens[index].token == 0) return "the end of the input";
  return quoted(token_text(notes, index));
}

// A refused end of input is shown just after the last token, where the
// missing piece belongs.
std::size_t error_offset(const ReaderNotes& notes, std::size_t index) {
  if (notes.tokens[index].token != 0) return notes.tokens[index].offset;
  return index == 0 ? 0 : token_end(notes.tokens[index - 1]);
}

std::string expected_before(std::int16_t state) {
  switch (state) {
    case AFTER_OUTER_EXPR: return "expected an operator or the closing full stop before ";
    case AFTER_BRACKETED_EXPR: return "expected an operator or ')' before ";
    case AFTER_CARET: return "expected a whole number after '^', not ";
    default: return "expected a number, a variable or '(' before ";
  }
}

// The common slips, recognised from the refused token and the one before it.
std::string slip_hint(const ReaderNotes& notes, std::size_t index, std::int16_t state) {
  const TokenNote& token = notes.tokens[index];
  bool waits_for_operator = state == AFTER_OUTER_EXPR || state == AFTER_BRACKETED_EXPR;
  if (token.token == '=') return "; there is no '=': write a - (b) for a = b";
  if (index == 0) return std::string();
  const TokenNote& before = notes.tokens[index - 1];
  if (token.token == '*' && before.token == '*' && adjacent(before, token)) return "; '**' is not a power: write x^2, not x**2";
  // The warning on e5 already says what 1e5 should be.
  if (token.token == NUMBER && is_lowercase_power_of_ten(notes, index)) return std::string();
  if (waits_for_operator && is_operand_start(token.token))
    return "; there is no implicit multiplication: write " + token_text(notes, index - 1) + "*" +
           token_text(notes, index);
  return std::string();
}

Diagnostic syntax_error(const ReaderNotes& notes, const ReaderEvent& event) {
  std::size_t index = event.token;
  if (event.kind == PARSE_STACK_OVERFLOW)
    return Diagnostic{ERROR, error_offset(notes, index),
                      "parser stack overflow: the expression nests too deeply here; remove brackets or signs"};
  if (notes.tokens[index].token == 0 && event.state == AFTER_OUTER_EXPR)
    return Diagnostic{ERROR, error_offset(notes, index),
                      "syntax error: missing full stop at the end of the expression; end it with '.'"};
  return Diagnostic{ERROR, error_offset(notes, index),
                    "syntax error: " + expected_before(event.state) + describe_token(notes, index) +
                        slip_hint(notes, index, event.state)};
}

// ---- quotients

Diagnostic quotient(const ReaderNotes& notes, const ReaderEvent& event) {
  std::string message = "a summand that holds a quotient is left out of the primitive";
  double reciprocal = 1.0 / event.divisor;
  if (event.divisor_is_constant && event.divisor != 0.0 && std::isfinite(reciprocal))
    message += "; multiply by " + language_decimal(reciprocal) + " instead of dividing by " +
               language_decimal(event.divisor);
  return Diagnostic{WARNING, notes.tokens[event.token].offset, message};
}

void add_skipped_runs(const ReaderNotes& notes, std::vector<Diagnostic>& out) {
  std::size_t run_start = 0;
  std::size_t run_length = 0;
  for (const ReaderEvent& event : notes.events) {
    if (event.kind != SKIPPED_BYTE) continue;
    if (run_length > 0 && event.offset == run_start + run_length) {
      ++run_length;
      continue;
    }
    if (run_length > 0) out.push_back(skipped_bytes(notes, run_start, run_length));
    run_start = event.offset;
    run_length = 1;
  }
  if (run_length > 0) out.push_back(skipped_bytes(notes, run_start, run_length));
}

}  // namespace

std::vector<Diagnostic> input_diagnostics(const ReaderNotes& notes) {
  std::vector<Diagnostic> out;
  add_skipped_runs(notes, out);
  add_exponent_signs(notes, out);
  for (const ReaderEvent& event : notes.events) {
    switch (event.kind) {
      case UNKNOWN_IDENTIFIER: out.push_back(unknown_identifier(notes, event)); break;
      case NEGATED_BASE_OF_POWER: out.push_back(negated_base(notes, event)); break;
      case PARSE_SYNTAX_ERROR:
      case PARSE_STACK_OVERFLOW: out.push_back(syntax_error(notes, event)); break;
      case SKIPPED_BYTE:
      case QUOTIENT: break;
    }
  }
  // The error is the last thing read, so sorting keeps it last.
  std::stable_sort(out.begin(), out.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
  return out;
}

std::vector<Diagnostic> quotient_diagnostics(const ReaderNotes& notes) {
  std::vector<Diagnostic> out;
  for (const ReaderEvent& event : notes.events)
    if (event.kind == QUOTIENT) out.push_back(quotient(notes, event));
  return out;
}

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
