// identifier_hints.cpp: the hint for each kind of unknown name. A fix-it is
// given only where the meaning is certain: X is x, xy is x*y, 1e-3 is 0.001,
// pi and sqrt(2) are their values; x2 (a power or a product?) gets none.
#include "check/identifier_hints.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "check/input_hints.h"
#include "check/token_text.h"

namespace {

bool is_sign(std::int16_t token) { return token == '-' || token == '+'; }

// 1e5: a number, then at once e and digits, which scan as an identifier.
bool is_e_with_digits(const ReaderNotes& notes, std::size_t index) {
  std::string text = token_text(notes, index);
  return text[0] == 'e' && all_digits(text.substr(1)) && index > 0 && notes.tokens[index - 1].token == NUMBER &&
         adjacent(notes.tokens[index - 1], notes.tokens[index]);
}

// 1e-3: a number, e, a sign and digits, all adjacent.
bool is_e_with_sign(const ReaderNotes& notes, std::size_t index) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  if (index == 0 || index + 2 >= tokens.size() || token_text(notes, index) != "e") return false;
  return tokens[index - 1].token == NUMBER && adjacent(tokens[index - 1], tokens[index]) &&
         is_sign(tokens[index + 1].token) && adjacent(tokens[index], tokens[index + 1]) &&
         tokens[index + 2].token == NUMBER && adjacent(tokens[index + 1], tokens[index + 2]) &&
         all_digits(token_text(notes, index + 2));
}

bool is_plain_decimal(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
         text.find('.') == text.rfind('.') && text != ".";
}

Diagnostic warning(const ReaderNotes& notes, std::size_t index, const std::string& hint) {
  const TokenNote& token = notes.tokens[index];
  return make_diagnostic(WARNING, token.offset,
                    "unknown identifier " + quoted(token_text(notes, index)) + " counts as 0; " + hint, token.length);
}

Diagnostic with_fixit(Diagnostic diagnostic, std::size_t begin, std::size_t end, const std::string& replacement) {
  diagnostic.fixits.push_back(FixIt{begin, end - begin, replacement});
  return diagnostic;
}

// 1e-3 -> 0.001 and 1e+3 -> 1E3; the number, e, sign and digits replaced.
Diagnostic power_of_ten_with_sign(const ReaderNotes& notes, std::size_t index) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  std::string mantissa = token_text(notes, index - 1);
  std::string power = token_text(notes, index + 2);
  std::string instead = tokens[index + 1].token == '+'
                            ? mantissa + "E" + power
                            : language_decimal(std::strtod((mantissa + "e-" + power).c_str(), nullptr));
  Diagnostic diagnostic = warning(notes, index, "a power of ten takes an uppercase E and no sign: write " + instead);
  if (!is_plain_decimal(mantissa)) return diagnostic;
  return with_fixit(diagnostic, tokens[index - 1].offset, token_end(tokens[index + 2]), instead);
}

// sqrt(2) -> 1.4142135623730951: the value of a function of a number, or
// NAN where the name is no known function or the argument is not one plain
// number.
double function_value(const ReaderNotes& notes, std::size_t index) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  if (index + 3 >= tokens.size() || tokens[index + 2].token != NUMBER || tokens[index + 3].token != ')')
    return NAN;
  std::string argument = token_text(notes, index + 2);
  if (!is_plain_decimal(argument)) return NAN;
  double x = std::strtod(argument.c_str(), nullptr);
  std::string name = token_text(notes, index);
  if (name == "sqrt") return std::sqrt(x);
  if (name == "cbrt") return std::cbrt(x);
  if (name == "abs" || name == "fabs") return std::fabs(x);
  if (name == "exp") return std::exp(x);
  if (name == "log" || name == "ln") return std::log(x);
  if (name == "sin") return std::sin(x);
  if (name == "cos") return std::cos(x);
  if (name == "tan") return std::tan(x);
  return NAN;
}

Diagnostic function_call(const ReaderNotes& notes, std::size_t index) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  double value = function_value(notes, index);
  if (!std::isfinite(value)) return warning(notes, index, "there are no functions, only +, -, *, / and ^");
  std::string call = token_text(notes, index) + "(" + token_text(notes, index + 2) + ")";
  std::string decimal = language_decimal(value);
  return with_fixit(warning(notes, index, "there are no functions: write " + call + " as " + decimal),
                    tokens[index].offset, token_end(tokens[index + 3]), decimal);
}

Diagnostic named_constant(const ReaderNotes& notes, std::size_t index, const char* value) {
  Diagnostic diagnostic = warning(notes, index, std::string("write a constant as a decimal number: ") + value);
  // 2e alone is more likely a slip in a power of ten than Euler's number.
  if (index > 0 && notes.tokens[index - 1].token == NUMBER && adjacent(notes.tokens[index - 1], notes.tokens[index]))
    return diagnostic;
  const TokenNote& token = notes.tokens[index];
  return with_fixit(diagnostic, token.offset, token_end(token), value);
}

}  // namespace

bool is_lowercase_power_of_ten(const ReaderNotes& notes, std::size_t index) {
  return is_e_with_digits(notes, index) || is_e_with_sign(notes, index);
}

bool is_function_call(const ReaderNotes& notes, std::size_t index) {
  return index + 1 < notes.tokens.size() && notes.tokens[index + 1].token == '(';
}

Diagnostic unknown_identifier(const ReaderNotes& notes, std::size_t index) {
  const TokenNote& token = notes.tokens[index];
  std::string text = token_text(notes, index);
  if (text.size() == 1 && text[0] >= 'X' && text[0] <= 'Z') {
    std::string lowercase(1, static_cast<char>(text[0] - 'X' + 'x'));
    return with_fixit(warning(notes, index, "variables are lowercase: write " + lowercase), token.offset,
                      token_end(token), lowercase);
  }
  std::string product = product_of_variables(notes, index);
  if (!product.empty())
    return with_fixit(warning(notes, index, "write a product with '*': " + product), token.offset, token_end(token),
                      product);
  if (is_e_with_sign(notes, index)) return power_of_ten_with_sign(notes, index);
  if (is_e_with_digits(notes, index))
    return with_fixit(warning(notes, index,
                              "a power of ten takes an uppercase E: write " + token_text(notes, index - 1) + "E" +
                                  text.substr(1)),
                      token.offset, token.offset + 1, "E");
  if (text.size() > 1 && text.find_first_of("xyz") == 0 && all_digits(text.substr(1)))
    return warning(notes, index,
                   "write " + text.substr(0, 1) + "^" + text.substr(1) + " for a power, " + text.substr(0, 1) + "*" +
                       text.substr(1) + " for a product");
  if (is_function_call(notes, index)) return function_call(notes, index);
  if (text == "pi") return named_constant(notes, index, "3.141592653589793");
  if (text == "e") return named_constant(notes, index, "2.718281828459045");
  return warning(notes, index, "the only variables are x, y and z; write a constant as a decimal number");
}
