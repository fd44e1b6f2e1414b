// reader_notes.h: what the scanner and the parser record, when asked, about
// where each token stands and what the parse made of it. polyprim never asks:
// reader_notes stays null, the scanner pays an untaken test per blank and per
// token, and the parser runs a copy of its loop compiled without notes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/token_log.h"
#include "reader/tokens.h"


enum ReaderEventKind {
  UNKNOWN_IDENTIFIER,        // token: the identifier, returned as a NUMBER worth 0
  SKIPPED_BYTE,              // offset: a byte from 128 to 255, dropped
  NEGATED_BASE_OF_POWER,     // token: the first '-'; last_token: the exponent
  QUOTIENT,                  // token: the '/'; first_token, last_token: the
                             // dividend's first and the divisor's last;
                             // dividend, divisor: their values when constant
  PARSE_SYNTAX_ERROR,        // token: the lookahead; state: where it was met
  PARSE_STACK_OVERFLOW,      // token: the lookahead
};

// The parser states that can refuse a token, by what they wait for: an
// operator (outside brackets or inside), or the whole number after '^'; any
// other state that refuses waits for an operand, as the start state does.
// ORDER: parser states (states in parser.cpp, which checks these rows).
enum : std::int16_t {
  STATE_START = 0,
  STATE_AFTER_OUTER_EXPR = 1,
  STATE_AFTER_BRACKETED_EXPR = 3,
  STATE_AFTER_CARET = 13,
};

struct ReaderEvent {
  ReaderEventKind kind;
  std::size_t token;       // index into ReaderNotes::tokens
  std::size_t last_token;  // NEGATED_BASE_OF_POWER: the exponent; QUOTIENT
  std::size_t first_token; // QUOTIENT
  std::size_t offset;      // SKIPPED_BYTE
  std::int16_t state;      // PARSE_SYNTAX_ERROR: the parser state that refused the token
  bool divisor_is_constant;
  double divisor;
  bool dividend_is_constant;
  double dividend;
};

// One entry per entry of the parse stack: the token where its symbol begins,
// and for a unary minus, how many signs stand in a row before the operand.
struct SymbolNote {
  std::size_t first_token;
  int negations;
};

struct ReaderNotes {
  std::string input;               // every character used up, carriage returns removed
  TokenLog tokens;                 // every token returned by yylex, in order
  std::vector<ReaderEvent> events; // in the order they arose
  std::vector<SymbolNote> symbols; // mirrors the parse stack
  // Where carriage returns were dropped: for each, the length of input
  // before the byte that followed it.
  std::vector<std::size_t> carriage_returns;
  bool input_ended = false;        // the end of the input (or a zero byte) was read
};

// Null: nothing is recorded, and the reader writes its messages to standard
// output as polyprim does. Otherwise the reader records instead of writing.
extern ReaderNotes* reader_notes;

// Called by the scanner, for each character it uses up outside a token, and
// for each token with its text.
void note_input_char(int c);
void note_skipped_byte(int c);
void note_token(std::int16_t token, const char* text, std::size_t length);
void note_unknown_identifier();
void note_input_end();
// From the scanner's input buffer: a carriage return dropped before the
// cleaned byte at offset.
void note_carriage_return(std::size_t offset);

// Called by the parser: a shift of the last token read onto stack entry
// position; a reduction whose right side rhs began at entry position (the
// left side takes that entry); a failure on the last token read.
void note_shift(std::size_t position);
void note_reduce(int rule, std::size_t position, const SemanticValue* rhs);
void note_parse_failure(ReaderEventKind kind, std::int16_t state);
