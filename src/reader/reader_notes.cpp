// reader_notes.cpp: records tokens, positions and parse events for a program
// that shows them to a person; the reader calls here only when asked.
#include "reader/reader_notes.h"

#include <algorithm>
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

namespace {

constexpr std::uint8_t kLongToken = 255;
constexpr std::uint32_t kFarToken = UINT32_MAX;
constexpr std::int16_t kFirstNamedToken = NUMBER;
constexpr std::int16_t kNamedTokenBase = 128;
static_assert(ZVAR - kFirstNamedToken + kNamedTokenBase < 256, "every token code fits a byte");

std::uint8_t stored_code(std::int16_t token) {
  return static_cast<std::uint8_t>(token < kFirstNamedToken ? token : token - kFirstNamedToken + kNamedTokenBase);
}

std::int16_t token_code(std::uint8_t stored) {
  return static_cast<std::int16_t>(stored < kNamedTokenBase ? stored : stored - kNamedTokenBase + kFirstNamedToken);
}

// The entry for index in a list kept in order of index.
std::size_t listed_value(const std::vector<std::pair<std::size_t, std::size_t>>& list, std::size_t index) {
  auto it = std::lower_bound(list.begin(), list.end(), std::make_pair(index, std::size_t{0}));
  return it->second;
}

}  // namespace

void append_token(TokenLog& log, const TokenNote& token) {
  std::size_t slot = log.count % kTokensPerChunk;
  if (slot == 0) {
    log.chunks.push_back(std::make_unique<TokenChunk>());
    log.chunks.back()->base = token.offset;
  }
  TokenChunk& chunk = *log.chunks.back();
  chunk.codes[slot] = stored_code(token.token);
  if (token.length < kLongToken) {
    chunk.lengths[slot] = static_cast<std::uint8_t>(token.length);
  } else {
    chunk.lengths[slot] = kLongToken;
    log.long_lengths.emplace_back(log.count, token.length);
  }
  std::size_t distance = token.offset - chunk.base;
  if (distance < kFarToken) {
    chunk.offsets[slot] = static_cast<std::uint32_t>(distance);
  } else {
    chunk.offsets[slot] = kFarToken;
    log.far_offsets.emplace_back(log.count, token.offset);
  }
  ++log.count;
}

TokenNote TokenLog::operator[](std::size_t index) const {
  const TokenChunk& chunk = *chunks[index / kTokensPerChunk];
  std::size_t slot = index % kTokensPerChunk;
  std::size_t length = chunk.lengths[slot] == kLongToken ? listed_value(long_lengths, index) : chunk.lengths[slot];
  std::size_t offset = chunk.offsets[slot] == kFarToken ? listed_value(far_offsets, index) : chunk.base + chunk.offsets[slot];
  return TokenNote{token_code(chunk.codes[slot]), offset, length};
}

void note_input_char(int c) { reader_notes->input.push_back(static_cast<char>(c)); }

void note_token(std::int16_t token, const char* text, std::size_t length) {
  append_token(reader_notes->tokens, TokenNote{token, reader_notes->input.size(), length});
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
