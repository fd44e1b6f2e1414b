// flint_yardstick.cpp: expands the input with FLINT's exact multivariate
// polynomials over Q and prints the number of terms: the computer-algebra
// yardstick that bench/compare.sh times beside polyprim. Built only for the
// benchmark; it reads the input with polyprim's own scanner and parser.
// Literals become the shortest decimal that reads back as the same double,
// so 0.1 is exactly 1/10 here. Quotients are refused.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <flint/fmpq.h>
#include <flint/fmpq_mpoly.h>
#include <flint/fmpz.h>

#include "model/node.h"
#include "reader/parser.h"

namespace {

fmpq_mpoly_ctx_t context;

[[noreturn]] void refuse(const char* reason) {
  std::fprintf(stderr, "flint_yardstick: %s\n", reason);
  std::exit(2);
}

// The shortest "%.*e" text of the value that strtod reads back unchanged.
void shortest_decimal(double value, char* text, std::size_t size) {
  for (int digits = 0; digits < 17; ++digits) {
    std::snprintf(text, size, "%.*e", digits, value);
    if (std::strtod(text, nullptr) == value) return;
  }
  std::snprintf(text, size, "%.17e", value);
}

// Reads "[-]d.ddde[+-]k" as the rational ddd * 10^(k - digits after the point).
void decimal_to_rational(double value, fmpq_t result) {
  // Whole numbers, the usual case, need no text.
  if (value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<long>(value))) {
    fmpq_set_si(result, static_cast<long>(value), 1);
    return;
  }
  char text[64];
  shortest_decimal(value, text, sizeof text);
  char digits[64];
  std::size_t length = 0;
  long exponent = 0;
  bool after_point = false;
  for (const char* c = text; *c != '\0' && *c != 'e'; ++c) {
    if (*c == '.') {
      after_point = true;
      continue;
    }
    if (after_point) --exponent;
    digits[length++] = *c;
  }
  digits[length] = '\0';
  exponent += std::strtol(std::strchr(text, 'e') + 1, nullptr, 10);
  fmpz_t numerator, power;
  fmpz_init(numerator);
  fmpz_init(power);
  fmpz_set_str(numerator, digits, 10);
  fmpz_set_ui(power, 10);
  fmpz_pow_ui(power, power, static_cast<ulong>(exponent < 0 ? -exponent : exponent));
  if (exponent < 0) {
    fmpq_set_fmpz_frac(result, numerator, power);
  } else {
    fmpz_mul(fmpq_numref(result), numerator, power);
    fmpz_one(fmpq_denref(result));
  }
  fmpz_clear(numerator);
  fmpz_clear(power);
}

fmpq_mpoly_struct* new_polynomial() {
  fmpq_mpoly_struct* polynomial = static_cast<fmpq_mpoly_struct*>(std::malloc(sizeof(fmpq_mpoly_struct)));
  if (polynomial == nullptr) {
    std::fputs("flint_yardstick: out of memory\n", stderr);
    std::exit(2);
  }
  fmpq_mpoly_init(polynomial, context);
  return polynomial;
}

void delete_polynomial(fmpq_mpoly_struct* polynomial) {
  fmpq_mpoly_clear(polynomial, context);
  std::free(polynomial);
}

// coef * x^xexp * y^yexp * z^zexp
fmpq_mpoly_struct* term_polynomial(const Node* term) {
  fmpq_mpoly_struct* polynomial = new_polynomial();
  if (!std::isfinite(term->coef)) refuse("a literal beyond the range of a double");
  fmpq_t coef;
  fmpq_init(coef);
  decimal_to_rational(term->coef, coef);
  ulong exponents[3] = {static_cast<ulong>(term->xexp), static_cast<ulong>(term->yexp),
                        static_cast<ulong>(term->zexp)};
  fmpq_mpoly_set_coeff_fmpq_ui(polynomial, coef, exponents, context);
  fmpq_clear(coef);
  return polynomial;
}

// Combines the operands' values into the left one and releases the right.
void apply_operator(const Node* node, fmpq_mpoly_struct* left, fmpq_mpoly_struct* right) {
  switch (node->kind) {
    case PLUS: fmpq_mpoly_add(left, left, right, context); break;
    case MINUS: fmpq_mpoly_sub(left, left, right, context); break;
    case TIMES: fmpq_mpoly_mul(left, left, right, context); break;
    default: break;
  }
  delete_polynomial(right);
}

// Post-order walk with explicit stacks: a sum of a million terms is a chain
// of a million PLUS nodes. A node is pushed once to visit its operands and
// once more, marked, to combine their values.
fmpq_mpoly_struct* evaluate(const Node* root) {
  struct Visit {
    const Node* node;
    bool operands_done;
  };
  std::vector<Visit> pending{{root, false}};
  std::vector<fmpq_mpoly_struct*> values;
  while (!pending.empty()) {
    Visit visit = pending.back();
    pending.pop_back();
    const Node* node = visit.node;
    if (node->kind == TERM) {
      values.push_back(term_polynomial(node));
      continue;
    }
    if (node->kind == DIVIDE) refuse("quotients are not expanded");
    if (!visit.operands_done) {
      pending.push_back({node, true});
      // A power's right operand is its exponent, not a value to expand.
      if (node->kind != POWER && node->kind != NEGATE) pending.push_back({node->right, false});
      pending.push_back({node->left, false});
      continue;
    }
    if (node->kind == NEGATE) {
      fmpq_mpoly_neg(values.back(), values.back(), context);
    } else if (node->kind == POWER) {
      ulong exponent = static_cast<ulong>(node->right->coef);
      if (!fmpq_mpoly_pow_ui(values.back(), values.back(), exponent, context)) refuse("power failed");
    } else {
      fmpq_mpoly_struct* right = values.back();
      values.pop_back();
      apply_operator(node, values.back(), right);
    }
  }
  return values.back();
}

}  // namespace

int main() {
  if (yyparse() != 0) refuse("the input does not parse");
  fmpq_mpoly_ctx_init(context, 3, ORD_LEX);
  fmpq_mpoly_struct* result = evaluate(expression_root);
  std::printf("%ld\n", static_cast<long>(fmpq_mpoly_length(result, context)));
  delete_polynomial(result);
  fmpq_mpoly_ctx_clear(context);
  return 0;
}
