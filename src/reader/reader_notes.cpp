// reader_notes.cpp: records tokens, positions and parse events for a program
// that shows them to a person; the reader calls here only when asked.
#include "reader/reader_notes.h"

#include <cmath>

ReaderNotes* reader_notes = nullptr;

namespace {

// The rules whose reduction is worth a note. ORDER: rule numbers (parser.cpp).
constexpr int DIVIDE_RULE = 5;
constexpr int POWER_RULE = 6;
constexpr int NEGATE_RULE = 7;

ReaderEvent make_event(ReaderEventKind kind, std::size_t token) {
  return ReaderEvent{kind, token, token, token, 0, 0, false, 0.0, false, 0.0};
}

std::size_t last_token_index() {
  return reader_notes->tokens.empty() ? 0 : reader_notes->tokens.size() - 1;
}

bool is_value_node(const Node* node) {
  return node->kind == TERM && node->left == nullptr && node->xexp == 0 && node->yexp == 0 && node->zexp == 0;
}

// -a^n is (-a)^n; that differs from -(a^n) only for an odd count of signs
// and an even exponent (0 included).
void note_power(const SymbolNote& base, std::size_t exponent_token, double exponent) {
  if (base.negations % 2 == 0 || std::fmod(exponent, 2.0) != 0.0) return;
  ReaderEvent event = make_event(NEGATED_BASE_OF_POWER, base.first_token);
  event.last_token = exponent_token;
  reader_notes->events.push_back(event);
}

// Reduced with the token after the divisor read, so the divisor ends just
// before the last token.
void note_quotient(std::size_t dividend_token, std::size_t slash_token, const Node* dividend, const Node* divisor) {
  ReaderEvent event = make_event(QUOTIENT, slash_token);
  event.first_token = dividend_token;
  event.last_token = last_token_index() - 1;
  event.divisor_is_constant = is_value_node(divisor);
  if (event.divisor_is_constant) event.divisor = divisor->coef;
  event.dividend_is_constant = is_value_node(dividend);
  if (event.dividend_is_constant) event.dividend = dividend->coef;
  reader_notes->events.push_back(event);
}

}  // namespace

void note_input_char(int c) { reader_notes->input.push_back(static_cast<char>(c)); }

void note_token(std::int16_t token, const char* text, std::size_t length) {
  reader_notes->tokens.push_back(TokenNote{token, reader_notes->input.size(), length});
  reader_notes->input.append(text, length);
}

void note_skipped_byte(int c) {
  ReaderEvent event = make_event(SKIPPED_BYTE, reader_notes->tokens.size());
  event.offset = reader_notes->input.size();
  reader_notes->events.push_back(event);
  note_input_char(c);
}

// The identifier is the token being scanned: it is logged after this call.
void note_unknown_identifier() {
  reader_notes->events.push_back(make_event(UNKNOWN_IDENTIFIER, reader_notes->tokens.size()));
}

void note_input_end() { reader_notes->input_ended = true; }

void note_carriage_return(std::size_t offset) { reader_notes->carriage_returns.push_back(offset); }

void note_shift(std::size_t position) {
  std::vector<SymbolNote>& symbols = reader_notes->symbols;
  symbols.resize(position);
  symbols.push_back(SymbolNote{last_token_index(), 0});
}

void note_reduce(int rule, std::size_t position, const SemanticValue* rhs) {
  std::vector<SymbolNote>& symbols = reader_notes->symbols;
  // The left side begins where its right side begins.
  SymbolNote left = symbols[position];
  left.negations = 0;
  switch (rule) {
    // expr: expr '/' expr
    case DIVIDE_RULE:
      note_quotient(symbols[position].first_token, symbols[position + 1].first_token, rhs[0].node, rhs[2].node);
      break;
    // expr: expr '^' constant
    case POWER_RULE: note_power(symbols[position], symbols[position + 2].first_token, rhs[2].node->coef); break;
    // expr: '-' expr
    case NEGATE_RULE: left.negations = 1 + symbols[position + 1].negations; break;
    default: break;
  }
  symbols.resize(position);
  symbols.push_back(left);
}

void note_parse_failure(ReaderEventKind kind, std::int16_t state) {
  ReaderEvent event = make_event(kind, last_token_index());
  event.state = state;
  reader_notes->events.push_back(event);
}
