// character_hints.cpp: names the characters people paste from typeset
// formulas, and what to write instead. The input is decoded as UTF-8 where
// it is; other bytes are shown as \x escapes, a run of them at a time. A
// byte-order mark at the start of the file is what editors write, and is
// skipped without a word.
#include "check/character_hints.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// What to write instead of a character: replacement is the ASCII text; an
// operator is one that separates two operands (so that a parse error beside
// it comes from the skip).
enum CharacterRole { DIGIT_POWER, OPERATOR, BLANK, CONSTANT, INVISIBLE };

// Each entry: the code point, its Unicode name, what to write, and its role.
struct CharacterHint {
  std::uint32_t code_point;
  const char* name;
  const char* replacement;
  CharacterRole role;
};
const CharacterHint character_hints[] = {
    {0x00A0, "NO-BREAK SPACE", " ", BLANK},
    {0x00B2, "SUPERSCRIPT TWO", "2", DIGIT_POWER},
    {0x00B3, "SUPERSCRIPT THREE", "3", DIGIT_POWER},
    {0x00B7, "MIDDLE DOT", "*", OPERATOR},
    {0x00B9, "SUPERSCRIPT ONE", "1", DIGIT_POWER},
    {0x00D7, "MULTIPLICATION SIGN", "*", OPERATOR},
    {0x00F7, "DIVISION SIGN", "/", OPERATOR},
    {0x03C0, "GREEK SMALL LETTER PI", "3.141592653589793", CONSTANT},
    {0x2002, "EN SPACE", " ", BLANK},
    {0x2003, "EM SPACE", " ", BLANK},
    {0x2009, "THIN SPACE", " ", BLANK},
    {0x200A, "HAIR SPACE", " ", BLANK},
    {0x200B, "ZERO WIDTH SPACE", "", INVISIBLE},
    {0x2013, "EN DASH", "-", OPERATOR},
    {0x202F, "NARROW NO-BREAK SPACE", " ", BLANK},
    {0x2070, "SUPERSCRIPT ZERO", "0", DIGIT_POWER},
    {0x2074, "SUPERSCRIPT FOUR", "4", DIGIT_POWER},
    {0x2075, "SUPERSCRIPT FIVE", "5", DIGIT_POWER},
    {0x2076, "SUPERSCRIPT SIX", "6", DIGIT_POWER},
    {0x2077, "SUPERSCRIPT SEVEN", "7", DIGIT_POWER},
    {0x2078, "SUPERSCRIPT EIGHT", "8", DIGIT_POWER},
    {0x2079, "SUPERSCRIPT NINE", "9", DIGIT_POWER},
    {0x2212, "MINUS SIGN", "-", OPERATOR},
    {0x2215, "DIVISION SLASH", "/", OPERATOR},
    {0x2217, "ASTERISK OPERATOR", "*", OPERATOR},
    {0x22C5, "DOT OPERATOR", "*", OPERATOR},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE", "", INVISIBLE},
};

constexpr std::uint32_t byte_order_mark = 0xFEFF;

const CharacterHint* find_hint(std::uint32_t code_point) {
  for (const CharacterHint& entry : character_hints)
    if (entry.code_point == code_point) return &entry;
  return nullptr;
}

// The UTF-8 character at text[at], within [at, end): its length and code
// point, or length 0 where the bytes are no UTF-8 (overlong forms included).
struct DecodedCharacter {
  std::size_t length;
  std::uint32_t code_point;
};

DecodedCharacter decode(const std::string& text, std::size_t at, std::size_t end) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > end) return DecodedCharacter{0, 0};
  std::uint32_t code_point = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) return DecodedCharacter{0, 0};
    code_point = (code_point << 6) | (c & 0x3Fu);
  }
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point < 0xE000))
    return DecodedCharacter{0, 0};
  return DecodedCharacter{length, code_point};
}

std::string code_point_name(std::uint32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

std::string escaped(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
    shown += escape;
  }
  return shown;
}

const char skipped[] = " is outside the input alphabet and skipped; ";

bool follows_superscript_digit(const std::string& text, std::size_t at) {
  // The longest superscript digit takes three bytes, the shortest two.
  for (std::size_t length = 2; length <= 3 && length <= at; ++length) {
    DecodedCharacter before = decode(text, at - length, at);
    if (before.length != length) continue;
    const CharacterHint* hint = find_hint(before.code_point);
    if (hint != nullptr && hint->role == DIGIT_POWER) return true;
  }
  return false;
}

// The first token at or after offset; tokens.size() when none.
std::size_t token_at_or_after(const ReaderNotes& notes, std::size_t offset) {
  std::size_t low = 0;
  std::size_t high = notes.tokens.size();
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    if (notes.tokens[middle].offset < offset)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The exponent that superscript digits right at offset spell, or -1.
long superscript_exponent(const std::string& text, std::size_t offset) {
  long exponent = -1;
  while (offset < text.size()) {
    DecodedCharacter character = decode(text, offset, text.size());
    const CharacterHint* hint = character.length > 0 ? find_hint(character.code_point) : nullptr;
    if (hint == nullptr || hint->role != DIGIT_POWER || exponent > 100000) break;
    exponent = (exponent < 0 ? 0 : exponent * 10) + (hint->replacement[0] - '0');
    offset += character.length;
  }
  return exponent;
}

// −x² and −x^2: a '-' in place of the typeset minus would be unary, and
// would raise -x to an even power, so the fix is -1* rather than -.
bool minus_would_negate_even_power(const ReaderNotes& notes, std::size_t at, std::size_t length) {
  const TokenLog& tokens = notes.tokens;
  std::size_t base = token_at_or_after(notes, at + length);
  if (base + 1 > tokens.size()) return false;
  std::int16_t base_token = tokens[base].token;
  if (base_token != XVAR && base_token != YVAR && base_token != ZVAR && base_token != NUMBER) return false;
  if (base > 0) {
    std::int16_t before = tokens[base - 1].token;
    if (before != '+' && before != '-' && before != '*' && before != '/' && before != '(') return false;
  }
  long exponent = superscript_exponent(notes.input, tokens[base].offset + tokens[base].length);
  if (exponent < 0 && base + 2 < tokens.size() && tokens[base + 1].token == '^' && tokens[base + 2].token == NUMBER)
    exponent = std::strtol(notes.input.substr(tokens[base + 2].offset, tokens[base + 2].length).c_str(), nullptr, 10);
  return exponent >= 0 && exponent % 2 == 0;
}

Diagnostic named_character(const ReaderNotes& notes, std::size_t at, DecodedCharacter character) {
  std::string shown = "'" + notes.input.substr(at, character.length) + "' (" + code_point_name(character.code_point);
  const CharacterHint* hint = find_hint(character.code_point);
  if (hint == nullptr)
    return make_diagnostic(WARNING, at, shown + ")" + skipped + "only ASCII characters are read", character.length);
  std::string name = code_point_name(character.code_point) + " " + hint->name;
  std::string replacement = hint->replacement;
  std::string advice;
  switch (hint->role) {
    case DIGIT_POWER:
      // x²³ is x^23: only the first digit of the run brings the '^'.
      if (!follows_superscript_digit(notes.input, at)) replacement = "^" + replacement;
      advice = "write " + replacement;
      break;
    case OPERATOR:
      if (replacement == "-" && minus_would_negate_even_power(notes, at, character.length)) {
        replacement = "-1*";
        advice = "write -1*, since -x^2 reads as (-x)^2";
        break;
      }
      advice = "write " + replacement;
      break;
    case CONSTANT: advice = "write " + replacement; break;
    case BLANK: advice = "write a plain blank"; break;
    case INVISIBLE: advice = "delete it"; break;
  }
  // Blanks and invisible characters are named, not quoted: quoted they look
  // like nothing or like a blank.
  std::string subject = hint->role == BLANK || hint->role == INVISIBLE
                            ? name
                            : "'" + notes.input.substr(at, character.length) + "' (" + name + ")";
  Diagnostic diagnostic = make_diagnostic(WARNING, at, subject + skipped + advice, character.length);
  diagnostic.fixits.push_back(FixIt{at, character.length, replacement});
  return diagnostic;
}

Diagnostic undecodable_bytes(const ReaderNotes& notes, std::size_t at, std::size_t length) {
  return make_diagnostic(WARNING, at, escaped(notes.input.substr(at, length)) + skipped + "only ASCII characters are read",
                    length);
}

// One run of skipped bytes in a row: each character its diagnostic, each
// stretch of bytes that are no UTF-8 one diagnostic.
void add_run(const ReaderNotes& notes, std::size_t begin, std::size_t end, std::vector<Diagnostic>& out) {
  std::size_t undecodable = begin;
  std::size_t at = begin;
  while (at < end) {
    DecodedCharacter character = decode(notes.input, at, end);
    if (character.length == 0) {
      ++at;
      continue;
    }
    if (undecodable < at) out.push_back(undecodable_bytes(notes, undecodable, at - undecodable));
    if (!(at == 0 && character.code_point == byte_order_mark)) out.push_back(named_character(notes, at, character));
    at += character.length;
    undecodable = at;
  }
  if (undecodable < end) out.push_back(undecodable_bytes(notes, undecodable, end - undecodable));
}

}  // namespace

void add_skipped_characters(const ReaderNotes& notes, std::vector<Diagnostic>& out) {
  std::size_t run_start = 0;
  std::size_t run_length = 0;
  for (const ReaderEvent& event : notes.events) {
    if (event.kind != SKIPPED_BYTE) continue;
    if (run_length > 0 && event.offset == run_start + run_length) {
      ++run_length;
      continue;
    }
    if (run_length > 0) add_run(notes, run_start, run_start + run_length, out);
    run_start = event.offset;
    run_length = 1;
  }
  if (run_length > 0) add_run(notes, run_start, run_start + run_length, out);
}

std::string text_with_operators_restored(const ReaderNotes& notes, std::size_t begin, std::size_t end) {
  std::string text;
  bool restored_operator = false;
  std::size_t at = begin;
  while (at < end) {
    unsigned char c = static_cast<unsigned char>(notes.input[at]);
    DecodedCharacter character = c >= 0x80 ? decode(notes.input, at, end) : DecodedCharacter{0, 0};
    const CharacterHint* hint = character.length > 0 ? find_hint(character.code_point) : nullptr;
    if (hint == nullptr) {
      text += static_cast<char>(c);
      ++at;
      continue;
    }
    if (hint->role == OPERATOR) restored_operator = true;
    text += hint->role == DIGIT_POWER && !follows_superscript_digit(notes.input, at) ? std::string("^") + hint->replacement
                                                                                     : std::string(hint->replacement);
    at += character.length;
  }
  return restored_operator ? text : std::string();
}
