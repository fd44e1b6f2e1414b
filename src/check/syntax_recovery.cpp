// syntax_recovery.cpp: a check of the token sequence that accepts exactly
// what the parser accepts, written as what each place expects, so that it
// can go on after an error:
//   operand:   NUMBER, x, y, z, '(' (one bracket deeper), or a unary '-'
//   operator:  + - * / (then an operand), '^' (then the exponent), ')' inside
//              brackets, the full stop outside them (the end)
//   exponent:  NUMBER
// It recovers as the hints advise where the slip is plain: two operands in a
// row read as a product, '**' as '^', '=' as an operator; after any other
// error it skips to the next '+' or '-' outside brackets. Its first error
// must be the parser's; if it is not, nothing is added.
#include "check/syntax_recovery.h"

#include "reader/lexer.h"

namespace {

enum Expecting { OPERAND, OPERATOR, EXPONENT };

struct Walk {
  Expecting expecting = OPERAND;
  int depth = 0;
};

bool is_operand(std::int16_t token) {
  return token == NUMBER || token == XVAR || token == YVAR || token == ZVAR || token == '(';
}

bool is_end(std::int16_t token) { return token == END_OF_INPUT || token == '.'; }

// The parser state that refuses where the walk stands. ORDER: parser states.
std::int16_t refusing_state(const Walk& walk) {
  switch (walk.expecting) {
    case OPERATOR: return walk.depth == 0 ? STATE_AFTER_OUTER_EXPR : STATE_AFTER_BRACKETED_EXPR;
    case EXPONENT: return STATE_AFTER_CARET;
    case OPERAND: break;
  }
  return STATE_START;
}

// Moves the walk past token; false when the token cannot stand there.
bool accept(Walk& walk, std::int16_t token) {
  switch (walk.expecting) {
    case OPERAND:
      if (token == '(') {
        ++walk.depth;
        return true;
      }
      if (token == '-') return true;
      if (!is_operand(token)) return false;
      walk.expecting = OPERATOR;
      return true;
    case EXPONENT:
      if (token != NUMBER) return false;
      walk.expecting = OPERATOR;
      return true;
    case OPERATOR:
      if (token == '+' || token == '-' || token == '*' || token == '/') {
        walk.expecting = OPERAND;
        return true;
      }
      if (token == '^') {
        walk.expecting = EXPONENT;
        return true;
      }
      if (token == ')' && walk.depth > 0) {
        --walk.depth;
        return true;
      }
      return token == '.' && walk.depth == 0;
  }
  return false;
}

void read_to_end_of_expression(ReaderNotes& notes) {
  while (!is_end(notes.tokens.back().token)) yylex();
}

void add_error(ReaderNotes& notes, std::size_t index, std::int16_t state) {
  notes.events.push_back(ReaderEvent{PARSE_SYNTAX_ERROR, index, index, index, 0, state, false, 0.0, false, 0.0});
}

// After an error that has no plain reading: on to the next '+' or '-'
// outside brackets, which then waits for an operand. Returns the index of
// the token to go on with: that sign's successor, the end of the input, or
// past the last token when the full stop is met.
std::size_t skip_to_next_summand(const ReaderNotes& notes, std::size_t index, Walk& walk) {
  const std::vector<TokenNote>& tokens = notes.tokens;
  for (++index; index < tokens.size(); ++index) {
    std::int16_t token = tokens[index].token;
    if (token == '.') return tokens.size();  // the expression ends: nothing more to say
    if (token == END_OF_INPUT) {
      walk.expecting = OPERATOR;  // so that the end is refused as a missing full stop or ')'
      return index;
    }
    if (token == '(') ++walk.depth;
    if (token == ')' && walk.depth > 0) --walk.depth;
    if ((token == '+' || token == '-') && walk.depth == 0) {
      walk.expecting = OPERAND;
      return index + 1;
    }
  }
  return index;
}

// Where to go on after the error at index: the same token when the walk
// changes its expectation, else past the slip.
std::size_t recover(const ReaderNotes& notes, std::size_t index, Walk& walk) {
  std::int16_t token = notes.tokens[index].token;
  if (walk.expecting == OPERATOR && is_operand(token)) {
    walk.expecting = OPERAND;  // 2x as 2*x
    return index;
  }
  if (walk.expecting == OPERATOR && token == '=') {
    walk.expecting = OPERAND;
    return index + 1;
  }
  if (walk.expecting == OPERAND && token == '*' && index > 0 && notes.tokens[index - 1].token == '*') {
    walk.expecting = EXPONENT;  // x**2 as x^2
    return index + 1;
  }
  return skip_to_next_summand(notes, index, walk);
}

std::size_t parser_error_token(const ReaderNotes& notes) {
  for (const ReaderEvent& event : notes.events)
    if (event.kind == PARSE_SYNTAX_ERROR) return event.token;
  return notes.tokens.size();
}

}  // namespace

bool recover_after_syntax_error(ReaderNotes& notes) {
  std::size_t first = parser_error_token(notes);
  if (first == notes.tokens.size()) return false;  // a stack overflow: nothing to go on from
  read_to_end_of_expression(notes);
  int errors = 0;
  Walk walk;
  std::size_t index = 0;
  while (index < notes.tokens.size()) {
    std::int16_t token = notes.tokens[index].token;
    if (accept(walk, token)) {
      if (token == '.') return false;
      ++index;
      continue;
    }
    if (errors == 0 && index != first) return false;
    if (errors == max_syntax_errors) return true;
    if (errors > 0) add_error(notes, index, refusing_state(walk));
    ++errors;
    if (is_end(token)) return false;
    index = recover(notes, index, walk);
  }
  return false;
}
