// coefficient_hints.cpp: finds the coefficients that print with fewer than
// three significant digits. The writer's own formatting decides what prints,
// so the count is taken from the text the primitive would hold; a text that
// reads back as the value itself (0.000010 for 1e-05, 12 for 12) loses
// nothing and passes.
#include "check/coefficient_hints.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "output/coef_text.h"

namespace {

constexpr int wanted_digits = 3;
// Beyond this many, one summary stands for the rest.
constexpr std::size_t named_coefficients = 8;

std::string coef_text(double value, int digits) {
  char text[coef_text_room + 1];
  std::size_t length = format_coef(value, text, digits);
  return std::string(text, length);
}

// Digits from the first nonzero one to the end: 0.000015 shows two.
int significant_digits(const std::string& text) {
  int count = 0;
  bool started = false;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    if (c != '0') started = true;
    if (started) ++count;
  }
  return count;
}

bool prints_well(double value, int digits) {
  std::string text = coef_text(value, digits);
  return significant_digits(text) >= wanted_digits || std::strtod(text.c_str(), nullptr) == value;
}

constexpr int NO_DIGITS = -1;

// The fewest decimals that print the value well, or NO_DIGITS.
int digits_that_show(double value) {
  for (int digits = 0; digits <= max_digits; ++digits)
    if (prints_well(value, digits)) return digits;
  return NO_DIGITS;
}

std::string monomial_name(const Node* term) {
  std::string name;
  const struct {
    char variable;
    int exponent;
  } factors[] = {{'x', term->xexp}, {'y', term->yexp}, {'z', term->zexp}};
  for (const auto& factor : factors) {
    if (factor.exponent == 0) continue;
    if (!name.empty()) name += '*';
    name += factor.variable;
    if (factor.exponent > 1) name += "^" + std::to_string(factor.exponent);
  }
  return name.empty() ? "the constant term" : name;
}

std::string value_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

Diagnostic named_warning(const Node* term, int digits, int needed) {
  std::string message = "the coefficient of " + monomial_name(term) + ", " + value_text(term->coef) +
                        ", prints as " + coef_text(term->coef, digits);
  if (needed != NO_DIGITS)
    message += "; --digits " + std::to_string(needed) + " shows " + coef_text(term->coef, needed);
  return make_diagnostic(WARNING, no_position, message);
}

}  // namespace

std::vector<Diagnostic> coefficient_diagnostics(const TermCell* list, int digits) {
  std::vector<Diagnostic> out;
  std::size_t unnamed = 0;
  int most_needed = 0;
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next) {
    const Node* term = cell->term;
    if (!is_term(term) || prints_well(term->coef, digits)) continue;
    int needed = digits_that_show(term->coef);
    if (out.size() < named_coefficients) {
      out.push_back(named_warning(term, digits, needed));
    } else {
      ++unnamed;
      if (needed > most_needed) most_needed = needed;
    }
  }
  if (unnamed > 0)
    out.push_back(make_diagnostic(WARNING, no_position,
                             std::to_string(unnamed) + " more coefficients print with fewer than three significant "
                                                       "digits; --digits " + std::to_string(most_needed) +
                                 " shows them all"));
  return out;
}

std::vector<Diagnostic> value_range_diagnostics(const TermCell* list) {
  std::vector<Diagnostic> out;
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next) {
    const Node* term = cell->term;
    if (!is_term(term) || std::fabs(term->coef) != DBL_MAX) continue;
    out.push_back(make_diagnostic(WARNING, no_position,
                             "the coefficient of " + monomial_name(term) +
                                 " passed the range of a double and is written as the largest double"));
  }
  return out;
}
