// lexer.cpp: the scanner: bytes of the input to tokens, one switch on the
// current character. At most two characters read beyond a token wait in the
// push-back buffer. Token texts grow as needed: a token may be megabytes long.
// Standard input is read a block at a time, as stdio would buffer it, and the
// block is cleaned as it arrives (carriage returns dropped, a Ctrl-Z ending
// it), so the scanner takes its bytes with one load each.
// While reader_notes records, every character that a token or a skip uses
// up is recorded once, in order, so a token's offset is the length recorded
// before it. polyprim pays one untaken test per blank and per token.
#include "reader/lexer.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/fatal.h"
#include "reader/reader_notes.h"
#include "reader/tokens.h"

const char* yytext = "";

namespace {

constexpr int CTRL_Z = 26;

std::FILE* input_stream = nullptr;  // null: standard input
bool input_ended = false;

// Bytes taken from the input and cleaned, not yet seen by the scanner. A
// stream handed to lexer_reset is read a byte at a time with getc, so that
// its position and error flag stay what its owner expects.
constexpr std::size_t block_bytes = std::size_t{1} << 16;
unsigned char block[block_bytes];
const unsigned char* block_next = block;
const unsigned char* block_end = block;
// How many cleaned bytes earlier blocks held, for the notes' carriage returns.
std::size_t cleaned_bytes = 0;

// Last in, first out. The rules never leave more than two characters here.
constexpr int push_back_capacity = 200;
int pushed_back[push_back_capacity];
int pushed_count = 0;

// The token text, zero-terminated in token_text[token_length] once the token
// ends. Appending is inline and reaches the allocator only to grow: as a
// std::string, every append was a call, a tenth of the time of a sum of
// 200,000 monomials.
std::vector<char> token_text;
std::size_t token_length = 0;
bool number_has_value = false;

struct IdentifierEntry {
  const char* name;
  std::int16_t token;
};

// Sorted by name in byte order: lookup_identifier searches it by halves.
const IdentifierEntry identifier_table[] = {
    {"x", XVAR},
    {"y", YVAR},
    {"z", ZVAR},
};

// strcmp's order, inlined: the names are a letter or two, and the call cost
// more than the comparison on an input made of x, y and z.
int compare_names(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

// Kept out of line: with the test inside it, lookup_identifier was no longer
// inlined into the scanner, and that call cost more than the test.
[[gnu::noinline]] void report_unknown_identifier() {
  if (reader_notes != nullptr)
    note_unknown_identifier();
  else
    std::printf("Identifier not found: '%s'\n", yytext);
}

// Looks the token text up among x, y and z; anything else gets the
// "Identifier not found" message and becomes a NUMBER without a value.
std::int16_t lookup_identifier() {
  int low = 0;
  int high = static_cast<int>(sizeof identifier_table / sizeof identifier_table[0]) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = compare_names(identifier_table[middle].name, yytext);
    if (order == 0) return identifier_table[middle].token;
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  yylval.text = yytext;
  number_has_value = false;
  report_unknown_identifier();
  return NUMBER;
}

// A line of standard input, or as much of it as the block holds, by fgets,
// which finds the line end a buffer at a time (getc per byte was a twentieth
// of the time of a long one-line sum). fgets cannot say how many bytes it
// stored when one is zero, but it need not: the bytes up to the first zero
// are the same either way, and what comes next is the end of the input,
// whether that zero is a byte of the input (which ends it) or fgets's own
// after a last line with no line end. Only a whole line, or a full block,
// lets reading go on.
std::size_t read_standard_input_line() {
  if (std::fgets(reinterpret_cast<char*>(block), sizeof block, stdin) == nullptr) return 0;
  std::size_t count = std::strlen(reinterpret_cast<const char*>(block));
  if (count < sizeof block - 1 && (count == 0 || block[count - 1] != '\n')) input_ended = true;
  return count;
}

// Returns how many bytes it stored in block, 0 at the end of the input or on
// a read error (either ends the input, as getc's EOF did). Standard input is
// taken a line at a time at most, so that a person typing at a terminal gets
// the answer once the line with the full stop is entered; a stream handed to
// lexer_reset is taken a byte at a time.
std::size_t read_raw_block() {
  if (input_stream == nullptr) return read_standard_input_line();
  int c = getc_unlocked(input_stream);
  if (c == EOF) return 0;
  block[0] = static_cast<unsigned char>(c);
  return 1;
}

// The end of the file and a Ctrl-Z byte end the input for good, and reach the
// scanner as the character 0. Carriage returns vanish here, so a file with
// CR LF line ends scans like one without. The block may come out empty.
void fill_block() {
  std::size_t count = read_raw_block();
  unsigned char* end = block + count;
  if (count == 0) input_ended = true;
  if (void* ctrl_z = std::memchr(block, CTRL_Z, count)) {
    end = static_cast<unsigned char*>(ctrl_z);
    input_ended = true;
  }
  auto* kept = static_cast<unsigned char*>(std::memchr(block, '\r', static_cast<std::size_t>(end - block)));
  if (kept != nullptr) {
    for (const unsigned char* in = kept; in < end; ++in) {
      if (*in != '\r')
        *kept++ = *in;
      else if (reader_notes != nullptr)
        note_carriage_return(cleaned_bytes + static_cast<std::size_t>(kept - block));
    }
    end = kept;
  }
  cleaned_bytes += static_cast<std::size_t>(end - block);
  block_next = block;
  block_end = end;
}

int read_input_byte() {
  while (block_next == block_end) {
    if (input_ended) return 0;
    fill_block();
  }
  return *block_next++;
}

inline int next_char() {
  if (pushed_count > 0) return pushed_back[--pushed_count];
  if (block_next != block_end) return *block_next++;
  return read_input_byte();
}

void unread_char(int c) {
  assert(pushed_count < push_back_capacity);
  pushed_back[pushed_count++] = c;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Inside a number only uppercase A to F count, never lowercase.
bool is_number_char(int c) { return is_digit(c) || (c >= 'A' && c <= 'F'); }
bool is_identifier_char(int c) { return is_letter(c) || is_digit(c) || c == '_'; }

// Room for at least one more byte and the terminating zero.
[[gnu::noinline]] void grow_token_text(std::size_t needed) {
  token_text.resize(std::max(needed, 2 * token_text.size() + 64));
}

void append_token_bytes(const unsigned char* begin, const unsigned char* end) {
  std::size_t count = static_cast<std::size_t>(end - begin);
  if (token_length + count >= token_text.size()) grow_token_text(token_length + count + 1);
  std::memcpy(token_text.data() + token_length, begin, count);
  token_length += count;
}

// Token characters are ASCII, so the byte fits a char of either sign.
void append_token_char(int c) {
  if (token_length + 1 >= token_text.size()) grow_token_text(token_length + 2);
  token_text[token_length++] = static_cast<char>(c);
}

// Appends characters while they belong to the token and returns the first
// one that does not; the caller decides whether it goes back. A template, so
// the test is inlined into the loop that runs for every byte of a token. Runs
// of token bytes in the block are appended whole.
template <bool (*belongs)(int)>
int append_while() {
  for (;;) {
    if (pushed_count > 0 || block_next == block_end) {
      int c = next_char();
      if (!belongs(c)) return c;
      append_token_char(c);
      continue;
    }
    const unsigned char* run_end = block_next;
    while (run_end != block_end && belongs(*run_end)) ++run_end;
    append_token_bytes(block_next, run_end);
    block_next = run_end;
    if (run_end != block_end) return *block_next++;
  }
}

// The storage is kept, so after the first few tokens none allocates.
void end_token() {
  token_text[token_length] = '\0';
  yytext = token_text.data();
}

// No text, as at the end of the input; the first token may be that.
void clear_token() {
  if (token_text.empty()) grow_token_text(1);
  token_length = 0;
  end_token();
}

void start_token(int first) {
  token_length = 0;
  append_token_char(first);
  end_token();
}

// The longest prefix made of decimal digits with at most one full stop among
// them: where it ends, whether it holds a digit, and, while it has at most 15
// digits, the digits as a whole number and how many follow the full stop.
struct Mantissa {
  std::size_t end;
  bool has_digit;
  int digit_count;
  int decimals;
  std::uint64_t digits;
};

Mantissa read_mantissa(const char* text, std::size_t length) {
  Mantissa mantissa{0, false, 0, 0, 0};
  bool seen_stop = false;
  for (; mantissa.end < length; ++mantissa.end) {
    char c = text[mantissa.end];
    if (is_digit(c)) {
      mantissa.has_digit = true;
      if (++mantissa.digit_count <= 15) {
        mantissa.digits = mantissa.digits * 10 + static_cast<std::uint64_t>(c - '0');
        if (seen_stop) ++mantissa.decimals;
      }
    } else if (c == '.' && !seen_stop) {
      seen_stop = true;
    } else {
      break;
    }
  }
  return mantissa;
}

// Most literals are short: up to 15 digits are an exact double and so is
// 10^k for k up to 15, so one correctly rounded division gives the value that
// strtod gives, at a small part of its cost (a sum of 200,000 monomials spent
// a twentieth of its time in strtod). Anything with an exponent goes there.
bool convert_short_number(const char* text, std::size_t length, const Mantissa& mantissa, double* value) {
  static const double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (mantissa.end < length && text[mantissa.end] == 'E') return false;
  if (mantissa.digit_count > 15) return false;
  *value = static_cast<double>(mantissa.digits) / powers_of_ten[mantissa.decimals];
  return true;
}

// The value of the longest prefix of the form digits[.digits][E digits], as
// "%lg" reads it, except that an E with no digit after it means exponent 0.
// Only that clean prefix reaches strtod, so it never meets "inf" or "0x"
// forms. Beyond the double range the value is the largest finite double.
bool convert_number(const char* text, std::size_t length, double* value) {
  Mantissa mantissa = read_mantissa(text, length);
  if (!mantissa.has_digit) return false;
  if (convert_short_number(text, length, mantissa, value)) return true;
  std::size_t end = mantissa.end;
  std::string clean(text, end);
  if (end < length && text[end] == 'E') {
    std::size_t digits_end = end + 1;
    while (digits_end < length && is_digit(text[digits_end])) ++digits_end;
    if (digits_end > end + 1) clean.append("e").append(text + end + 1, digits_end - end - 1);
  }
  errno = 0;
  double converted = std::strtod(clean.c_str(), nullptr);
  if (errno == ERANGE && converted > DBL_MAX) converted = DBL_MAX;
  *value = converted;
  return true;
}

std::int16_t number_token() {
  end_token();
  double value = 0.0;
  number_has_value = convert_number(token_text.data(), token_length, &value);
  if (number_has_value) yylval.number = value;
  return NUMBER;
}

// The scanner's rules in priority order: the longest match wins, and of two
// rules matching it the lower number. The functions below name the rules
// they apply by these numbers.
//   1  [A-Z][A-Za-z0-9_]*          identifier
//   2  [a-z][A-Za-z0-9_]*          identifier
//   3  [0-9][0-9A-F]*              number
//   4  [0-9][0-9A-F]*\.[0-9A-F]+   number with a fraction
//   5  \.[0-9A-F]+                 number without a whole part
//   6  [ \t\n]+                    blanks, skipped
//   7  any other byte 1 to 127     a token whose code is the byte
// Bytes 128 to 255 match no rule and are dropped; byte 0 ends the input.

// Whether the next byte is in the block, with nothing pushed back before it:
// then a token that it ends needs no push-back, since the byte stays where
// the next call reads it first.
bool next_byte_in_block() { return pushed_count == 0 && block_next != block_end; }

// rules 1, 2: [A-Z][A-Za-z0-9_]* and [a-z][A-Za-z0-9_]*
std::int16_t scan_identifier(int first) {
  start_token(first);
  if (!next_byte_in_block() || is_identifier_char(*block_next)) unread_char(append_while<is_identifier_char>());
  end_token();
  yylval.text = yytext;
  return lookup_identifier();
}

// The common literal, at most 15 decimal digits that the block holds whole
// and that a byte of no number rule ends: its text and value are formed in
// one pass over it. False for any other, which is then scanned afresh.
bool scan_plain_whole_number(int first) {
  constexpr std::size_t longest = 15;
  if (!next_byte_in_block()) return false;
  if (token_text.size() <= longest) grow_token_text(longest + 1);
  char* text = token_text.data();
  text[0] = static_cast<char>(first);
  Mantissa mantissa{1, true, 1, 0, static_cast<std::uint64_t>(first - '0')};
  const unsigned char* at = block_next;
  for (; at != block_end && is_digit(*at) && mantissa.end < longest; ++at) {
    text[mantissa.end++] = static_cast<char>(*at);
    mantissa.digits = mantissa.digits * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  if (at == block_end || is_number_char(*at) || *at == '.') return false;
  mantissa.digit_count = static_cast<int>(mantissa.end);
  token_length = mantissa.end;
  end_token();
  block_next = at;
  double value = 0.0;
  number_has_value = convert_short_number(text, token_length, mantissa, &value);
  assert(number_has_value);
  yylval.number = value;
  return true;
}

// rule 3: [0-9][0-9A-F]*  and rule 4: [0-9][0-9A-F]*\.[0-9A-F]+
// Deciding on rule 4 takes the full stop and the character after it; both go
// back when that character cannot start a fraction (1.x is 1, '.', x).
std::int16_t scan_number(int first) {
  if (scan_plain_whole_number(first)) return NUMBER;
  start_token(first);
  int c = append_while<is_number_char>();
  if (c == '.') {
    int after = next_char();
    if (is_number_char(after)) {
      append_token_char('.');
      append_token_char(after);
      c = append_while<is_number_char>();
    } else {
      unread_char(after);
    }
  }
  unread_char(c);
  return number_token();
}

// rule 5: \.[0-9A-F]+, else rule 7 makes the full stop a character token.
std::int16_t scan_full_stop() {
  int after = next_char();
  if (!is_number_char(after)) {
    unread_char(after);
    start_token('.');
    return '.';
  }
  start_token('.');
  append_token_char(after);
  unread_char(append_while<is_number_char>());
  return number_token();
}

std::int16_t scan_token() {
  for (;;) {
    int c = next_char();
    switch (c) {
      case 0:
        if (reader_notes != nullptr) note_input_end();
        clear_token();
        yywrap();  // always nonzero: nothing follows, so the input is over
        return END_OF_INPUT;
      case ' ':
      case '\t':
      case '\n':
        if (reader_notes != nullptr) note_input_char(c);
        break;  // the loop reads on: blanks are never stored
      case '.':
        return scan_full_stop();
      default:
        // Bytes 128 to 255 match no rule: dropped without a word.
        if (c >= 128) {
          if (reader_notes != nullptr) note_skipped_byte(c);
          break;
        }
        if (is_letter(c)) return scan_identifier(c);
        if (is_digit(c)) return scan_number(c);
        start_token(c);
        return static_cast<std::int16_t>(c);
    }
  }
}


}  // namespace

std::int16_t yylex() {
  // Only a growing token text allocates; every long token would become a
  // value node, so its failure reads as that node's.
  try {
    std::int16_t token = scan_token();
    if (reader_notes != nullptr) note_token(token, token_text.data(), token_length);
    return token;
  } catch (const std::bad_alloc&) {
    fail_value_allocation();
  } catch (const std::length_error&) {
    fail_value_allocation();
  }
}

bool last_number_has_value() { return number_has_value; }

void read_rest_of_line() {
  if (reader_notes == nullptr || reader_notes->input_ended) return;
  const std::string& input = reader_notes->input;
  while (input.empty() || input.back() != '\n') {
    int c = next_char();
    if (c == 0) return;
    note_input_char(c);
  }
}

void read_rest_of_input() {
  if (reader_notes == nullptr || reader_notes->input_ended) return;
  for (int c = next_char(); c != 0; c = next_char()) note_input_char(c);
  note_input_end();
}

void lexer_reset(std::FILE* input) {
  input_stream = input;
  input_ended = false;
  block_next = block;
  block_end = block;
  cleaned_bytes = 0;
  pushed_count = 0;
  token_length = 0;
  yytext = "";
  number_has_value = false;
  yylval = SemanticValue{};
}
