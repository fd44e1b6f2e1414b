// syntax_errors.cpp: words a refused token from the parser state that
// refused it and the tokens beside it. The hint for two operands in a row
// spells each as its own fix-it leaves it (9/4 as 2.25, xyz as x*y*z), so
// that the edits compose; where a skipped character between them stands for
// an operator, the hint says so and inserts nothing.
#include "check/syntax_errors.h"

#include <cmath>
#include <string>

#include "check/character_hints.h"
#include "check/identifier_hints.h"
#include "check/input_hints.h"
#include "check/token_text.h"

namespace {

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
    case STATE_AFTER_OUTER_EXPR: return "expected an operator or the closing full stop before ";
    case STATE_AFTER_BRACKETED_EXPR: return "expected an operator or ')' before ";
    case STATE_AFTER_CARET: return "expected a whole number after '^', not ";
    default: return "expected a number, a variable or '(' before ";
  }
}

bool is_unknown_identifier(const ReaderNotes& notes, std::size_t index) {
  const TokenNote& token = notes.tokens[index];
  if (token.token != NUMBER) return false;
  char first = notes.input[token.offset];
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
}

// The left operand's text as its fix-it leaves it: the value of a quotient
// of numbers that ends here, the product an identifier like xy stands for.
std::string left_operand_text(const ReaderNotes& notes, std::size_t index) {
  for (const ReaderEvent& event : notes.events) {
    if (event.kind != QUOTIENT || event.last_token != index) continue;
    std::string value = quotient_value(event);
    if (!value.empty()) return value;
  }
  std::string product = product_of_variables(notes, index);
  return product.empty() ? token_text(notes, index) : product;
}

std::string right_operand_text(const ReaderNotes& notes, std::size_t index) {
  std::string product = product_of_variables(notes, index);
  return product.empty() ? token_text(notes, index) : product;
}

// The common slips, recognised from the refused token and the one before it.
void add_slip_hint(const ReaderNotes& notes, std::size_t index, std::int16_t state, Diagnostic& error) {
  const TokenNote& token = notes.tokens[index];
  bool waits_for_operator = state == STATE_AFTER_OUTER_EXPR || state == STATE_AFTER_BRACKETED_EXPR;
  if (token.token == '=') {
    error.message += "; there is no '=': write a - (b) for a = b";
    return;
  }
  if (index == 0) return;
  const TokenNote& before = notes.tokens[index - 1];
  if (token.token == '*' && before.token == '*' && adjacent(before, token)) {
    error.message += "; '**' is not a power: write x^2, not x**2";
    error.fixits.push_back(FixIt{before.offset, token_end(token) - before.offset, "^"});
    return;
  }
  if (!waits_for_operator || !is_operand_start(token.token)) return;
  // The warnings on 1e5 and on sqrt already say what to write.
  if (token.token == NUMBER && is_unknown_identifier(notes, index) && is_lowercase_power_of_ten(notes, index)) return;
  if (token.token == '(' && is_unknown_identifier(notes, index - 1) && is_function_call(notes, index - 1)) return;
  std::string restored = text_with_operators_restored(notes, token_end(before), token.offset);
  if (!restored.empty()) {
    error.message += "; a character between them is skipped: write " + token_text(notes, index - 1) + restored +
                     token_text(notes, index);
    return;
  }
  error.message += "; there is no implicit multiplication: write " + left_operand_text(notes, index - 1) + "*" +
                   right_operand_text(notes, index);
  error.fixits.push_back(FixIt{token.offset, 0, "*"});
}

}  // namespace

std::string quotient_value(const ReaderEvent& quotient) {
  if (!quotient.dividend_is_constant || !quotient.divisor_is_constant || quotient.divisor == 0.0) return std::string();
  double value = quotient.dividend / quotient.divisor;
  return std::isfinite(value) ? language_decimal(value) : std::string();
}

Diagnostic syntax_error(const ReaderNotes& notes, const ReaderEvent& event) {
  std::size_t index = event.token;
  std::size_t offset = error_offset(notes, index);
  std::size_t length = notes.tokens[index].length;
  if (event.kind == PARSE_STACK_OVERFLOW)
    return make_diagnostic(ERROR, offset,
                      "parser stack overflow: the expression nests too deeply here; remove brackets or signs", length);
  if (notes.tokens[index].token == 0 && event.state == STATE_AFTER_OUTER_EXPR) {
    Diagnostic error = make_diagnostic(ERROR, offset, "syntax error: missing full stop at the end of the expression; end it with '.'");
    error.fixits.push_back(FixIt{offset, 0, "."});
    return error;
  }
  Diagnostic error = make_diagnostic(ERROR, offset, "syntax error: " + expected_before(event.state) + describe_token(notes, index),
                   length);
  add_slip_hint(notes, index, event.state, error);
  return error;
}
