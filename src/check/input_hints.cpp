// input_hints.cpp: from the reader's notes to messages and hints. The notes
// say what the parse did; this file only words it, and looks at neighbouring
// tokens to name the slip (2x, **, =, 1E-3). Each hint that names a
// replacement carries it as a fix-it.
#include "check/input_hints.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "check/character_hints.h"
#include "check/identifier_hints.h"
#include "check/syntax_errors.h"
#include "check/token_text.h"
#include "model/node.h"

namespace {

constexpr std::size_t quoted_length = 24;

// A sign after the power of ten: 1E-3 is 1 - 3.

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
  const TokenLog& tokens = notes.tokens;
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
    Diagnostic warning = make_diagnostic(WARNING, tokens[i].offset,
                       written + " reads as " + read_as + " " + static_cast<char>(sign.token) + " " + power +
                           "; write " + instead,
                       token_end(tokens[i + 2]) - tokens[i].offset);
    warning.fixits.push_back(FixIt{warning.offset, warning.length, instead});
    out.push_back(warning);
  }
}

// -a^n is (-a)^n.

// Newlines and tabs become blanks, and a long base is cut, so the hint stays
// one line.
std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\t', ' ');
  if (text.size() > quoted_length) text = text.substr(0, quoted_length) + "...";
  return text;
}

// The fix-it puts -1* in place of the signs: an odd count of them is one
// minus, and -1*a^n reads as -(a^n) wherever the signs stood.
Diagnostic negated_base(const ReaderNotes& notes, const ReaderEvent& event) {
  const TokenLog& tokens = notes.tokens;
  std::size_t base = event.token;
  while (tokens[base].token == '-') ++base;
  std::size_t caret = event.last_token - 1;  // the '^' before the exponent
  std::string signs(base - event.token, '-');
  std::string base_text = one_line(notes.input.substr(tokens[base].offset, token_end(tokens[caret - 1]) - tokens[base].offset));
  std::string exponent = token_text(notes, event.last_token);
  std::size_t start = tokens[event.token].offset;
  Diagnostic warning = make_diagnostic(WARNING, start,
                     signs + base_text + "^" + exponent + " reads as (" + signs + base_text + ")^" + exponent +
                         "; write -1*" + base_text + "^" + exponent,
                     token_end(tokens[event.last_token]) - start);
  warning.fixits.push_back(FixIt{start, tokens[base].offset - start, "-1*"});
  return warning;
}

// A quotient of two numbers has a value to write instead (9/4 is 2.25);
// for any other constant divisor, its reciprocal to multiply by.
Diagnostic quotient(const ReaderNotes& notes, const ReaderEvent& event) {
  const TokenNote& slash = notes.tokens[event.token];
  Diagnostic warning = make_diagnostic(WARNING, slash.offset, "a summand that holds a quotient is left out of the primitive",
                     slash.length);
  std::string value = quotient_value(event);
  if (!value.empty()) {
    std::size_t start = notes.tokens[event.first_token].offset;
    std::size_t end = token_end(notes.tokens[event.last_token]);
    warning.message += "; write " + value + " for " + one_line(notes.input.substr(start, end - start));
    warning.fixits.push_back(FixIt{start, end - start, value});
    return warning;
  }
  double reciprocal = 1.0 / event.divisor;
  if (event.divisor_is_constant && event.divisor != 0.0 && std::isfinite(reciprocal))
    warning.message += "; multiply by " + language_decimal(reciprocal) + " instead of dividing by " +
                       language_decimal(event.divisor);
  return warning;
}

// x^2 + 2.*y^2 - 1.: the full stop after 2 ends the expression, and the
// rest of its line is never read. Lines after it hold notes, as the
// gallery's do.
void add_text_after_full_stop(const ReaderNotes& notes, std::vector<Diagnostic>& out) {
  const TokenLog& tokens = notes.tokens;
  if (tokens.empty() || tokens.back().token != '.') return;
  for (const ReaderEvent& event : notes.events)
    if (event.kind == PARSE_SYNTAX_ERROR || event.kind == PARSE_STACK_OVERFLOW) return;
  const TokenNote& stop = tokens.back();
  std::size_t line_end = notes.input.find('\n', token_end(stop));
  std::string rest = notes.input.substr(token_end(stop), line_end == std::string::npos ? std::string::npos
                                                                                       : line_end - token_end(stop));
  std::size_t first = rest.find_first_not_of(" \t");
  if (first == std::string::npos) return;
  rest = rest.substr(first, rest.find_last_not_of(" \t") + 1 - first);
  std::string message = "the expression ends at this full stop, and " + quoted(rest) + " after it is not read";
  std::size_t count = tokens.size();
  if (count >= 2 && tokens[count - 2].token == NUMBER && adjacent(tokens[count - 2], stop)) {
    std::string number = token_text(notes, count - 2);
    message += "; write " + number + " or " + number + ".0 for the number";
  }
  out.push_back(make_diagnostic(WARNING, stop.offset, message, 1));
}

// Whether a literal that starts with a digit passes the largest double, as
// the scanner reads it: digits[.digits][E digits].
bool overflows_double(const std::string& text) {
  std::size_t end = text.find_first_not_of("0123456789.");
  std::string clean = text.substr(0, end);
  if (end != std::string::npos && text[end] == 'E') {
    std::size_t digits_end = text.find_first_not_of("0123456789", end + 1);
    std::string power = text.substr(end + 1, digits_end == std::string::npos ? std::string::npos : digits_end - end - 1);
    if (!power.empty()) clean += "e" + power;
  }
  errno = 0;
  double value = std::strtod(clean.c_str(), nullptr);
  return errno == ERANGE && value > 1.0;
}

// 1E400 and a constant of 400 digits pass the largest double, which the
// scanner puts in their place.
void add_literals_out_of_range(const ReaderNotes& notes, std::vector<Diagnostic>& out) {
  for (std::size_t i = 0; i < notes.tokens.size(); ++i) {
    const TokenNote& token = notes.tokens[i];
    if (token.token != NUMBER || notes.input[token.offset] < '0' || notes.input[token.offset] > '9') continue;
    std::string text = token_text(notes, i);
    if (text.size() < 309 && text.find('E') == std::string::npos) continue;  // 10^308 has 309 digits
    if (overflows_double(text))
      out.push_back(make_diagnostic(WARNING, token.offset,
                               "the literal " + quoted(text) +
                                   " passes the range of a double and reads as 1.7976931348623157E308",
                               token.length));
  }
}

// The quotients that are no part of another (x/2/3 is one summand left out,
// warned of once), in order of position. Quotients nest or stand apart, so
// in order of start, longest first, one inside the last kept starts before
// that one ends.
std::vector<const ReaderEvent*> outermost_quotients(const ReaderNotes& notes) {
  std::vector<const ReaderEvent*> quotients;
  for (const ReaderEvent& event : notes.events)
    if (event.kind == QUOTIENT) quotients.push_back(&event);
  std::sort(quotients.begin(), quotients.end(), [](const ReaderEvent* a, const ReaderEvent* b) {
    return a->first_token != b->first_token ? a->first_token < b->first_token : a->last_token > b->last_token;
  });
  std::vector<const ReaderEvent*> kept;
  for (const ReaderEvent* quotient : quotients)
    if (kept.empty() || quotient->first_token > kept.back()->last_token) kept.push_back(quotient);
  return kept;
}

}  // namespace

std::vector<Diagnostic> input_diagnostics(const ReaderNotes& notes) {
  std::vector<Diagnostic> out;
  add_skipped_characters(notes, out);
  add_exponent_signs(notes, out);
  for (const ReaderEvent& event : notes.events) {
    switch (event.kind) {
      case UNKNOWN_IDENTIFIER: out.push_back(unknown_identifier(notes, event.token)); break;
      case NEGATED_BASE_OF_POWER: out.push_back(negated_base(notes, event)); break;
      case PARSE_SYNTAX_ERROR:
      case PARSE_STACK_OVERFLOW: out.push_back(syntax_error(notes, event)); break;
      case SKIPPED_BYTE:
      case QUOTIENT: break;
    }
  }
  add_text_after_full_stop(notes, out);
  add_literals_out_of_range(notes, out);
  sort_by_position(out);
  return out;
}

void sort_by_position(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.offset < b.offset; });
}

void note_error_limit(std::vector<Diagnostic>& diagnostics, int limit) {
  for (auto it = diagnostics.rbegin(); it != diagnostics.rend(); ++it)
    if (it->severity == ERROR) {
      it->notes.push_back(make_note("stopping after " + std::to_string(limit) + " errors"));
      return;
    }
}

std::vector<Diagnostic> quotient_diagnostics(const ReaderNotes& notes, std::size_t named) {
  std::vector<Diagnostic> out;
  std::vector<const ReaderEvent*> quotients = outermost_quotients(notes);
  for (std::size_t i = 0; i < quotients.size() && i < named; ++i) out.push_back(quotient(notes, *quotients[i]));
  if (quotients.size() > named)
    out.push_back(make_diagnostic(WARNING, no_position,
                                  std::to_string(quotients.size() - named) +
                                      " more summands that hold a quotient are left out"));
  return out;
}
