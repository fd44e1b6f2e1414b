// print_tree.cpp: the bracketed infix form of a tree, on standard output.
// A quotient's comment line can hold a whole expansion, tens of megabytes:
// the text is formed in a block and written a block at a time, and values are
// formatted by std::to_chars, which gives printf's "%g" digits at a fraction
// of its cost (a printf per term took more time than the expansion).
#include "model/node.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "model/fatal.h"

namespace {

// The longest term: a "%g" value (at most 13 characters, "-1.23457e-308")
// and three factors "*x^32767" of at most 8.
constexpr std::size_t longest_term = 64;

struct TextBlock {
  char text[1 << 16];
  std::size_t used = 0;
};

void flush(TextBlock& block) {
  std::fwrite(block.text, 1, block.used, stdout);
  block.used = 0;
}

void make_room(TextBlock& block, std::size_t length) {
  if (block.used + length > sizeof block.text) flush(block);
}

void append(TextBlock& block, const char* text) {
  std::size_t length = std::strlen(text);
  make_room(block, length);
  std::memcpy(block.text + block.used, text, length);
  block.used += length;
}

void append_char(TextBlock& block, char c) {
  make_room(block, 1);
  block.text[block.used++] = c;
}

// A whole number of at most six digits is its "%g" text as an integer; most
// coefficients of an expansion are such binomial products. Zero is left to
// the general form, which keeps the sign of -0.
constexpr double largest_short_integer = 999999.0;

bool is_short_integer(double value) {
  return value != 0.0 && value >= -largest_short_integer && value <= largest_short_integer &&
         value == static_cast<double>(static_cast<std::int32_t>(value));
}

// Whole numbers from a million up to 2^64, as most large coefficients of an
// expansion are (products of binomials), take "%g"'s exponent form by integer
// arithmetic, without a search for digits: six significant digits, an exact
// tie going to the even one as printf rounds, the zeros after the point
// dropped, and an exponent of two digits.
constexpr double two_to_the_64 = 18446744073709551616.0;
constexpr std::uint64_t seven_digits = 1000000;

bool is_long_integer(double value) {
  double magnitude = std::fabs(value);
  return magnitude > largest_short_integer && magnitude < two_to_the_64 && magnitude == std::trunc(magnitude);
}

char* long_integer_text(char* out, double value) {
  if (value < 0) *out++ = '-';
  std::uint64_t whole = static_cast<std::uint64_t>(std::fabs(value));
  std::uint64_t scale = 1;
  int exponent = 5;
  while (whole / scale >= seven_digits) {
    scale *= 10;
    ++exponent;
  }
  std::uint64_t leading = whole / scale;
  std::uint64_t rest = whole % scale;
  if (rest > scale / 2 || (rest == scale / 2 && leading % 2 == 1)) ++leading;
  if (leading == seven_digits) {
    leading /= 10;
    ++exponent;
  }
  char digits[6];
  for (int i = 5; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + leading % 10);
    leading /= 10;
  }
  int last = 5;
  while (last > 0 && digits[last] == '0') --last;
  *out++ = digits[0];
  if (last > 0) {
    *out++ = '.';
    for (int i = 1; i <= last; ++i) *out++ = digits[i];
  }
  *out++ = 'e';
  *out++ = '+';
  *out++ = static_cast<char>('0' + exponent / 10);
  *out++ = static_cast<char>('0' + exponent % 10);
  return out;
}

// The "%g" text of a value, for reuse: the coefficients of an expansion
// repeat (a binomial series is symmetric), and the shortest-digit search for
// a large value costs more than the rest of its term. Empty while length is 0.
struct FormattedValue {
  std::uint64_t bits;
  std::uint8_t length;
  char text[15];
};
constexpr std::size_t formatted_value_slots = 1024;

FormattedValue& formatted_value_slot(std::uint64_t bits) {
  static FormattedValue slots[formatted_value_slots];
  return slots[(bits * 0x9E3779B97F4A7C15u) >> 54];
}

// "%g": std::to_chars with six significant digits and the general format is
// specified to give exactly printf's text; infinities and NaNs keep printf's
// own spelling. The caller has made room for a term.
void append_value(TextBlock& block, double value) {
  char* first = block.text + block.used;
  char* last = block.text + sizeof block.text;
  if (is_short_integer(value)) {
    block.used = static_cast<std::size_t>(std::to_chars(first, last, static_cast<std::int32_t>(value)).ptr -
                                          block.text);
  } else if (is_long_integer(value)) {
    block.used = static_cast<std::size_t>(long_integer_text(first, value) - block.text);
  } else if (std::isfinite(value)) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    FormattedValue& slot = formatted_value_slot(bits);
    if (slot.length == 0 || slot.bits != bits) {
      char* end = std::to_chars(slot.text, slot.text + sizeof slot.text, value, std::chars_format::general, 6).ptr;
      slot.bits = bits;
      slot.length = static_cast<std::uint8_t>(end - slot.text);
    }
    std::memcpy(first, slot.text, slot.length);
    block.used += slot.length;
  } else {
    int length = std::snprintf(first, static_cast<std::size_t>(last - first), "%g", value);
    block.used += static_cast<std::size_t>(length);
  }
}

void append_term(TextBlock& block, const Node* node) {
  make_room(block, longest_term);
  bool written = false;
  if (node->coef != 1.0) {
    append_value(block, node->coef);
    written = true;
  } else if (node->xexp == 0 && node->yexp == 0 && node->zexp == 0) {
    block.text[block.used++] = '1';
  }
  const struct {
    char name;
    std::int16_t exponent;
  } factors[] = {{'x', node->xexp}, {'y', node->yexp}, {'z', node->zexp}};
  for (const auto& factor : factors) {
    if (factor.exponent <= 0) continue;
    if (written) block.text[block.used++] = '*';
    block.text[block.used++] = factor.name;
    if (factor.exponent != 1) {
      block.text[block.used++] = '^';
      char* end = std::to_chars(block.text + block.used, block.text + sizeof block.text, factor.exponent).ptr;
      block.used = static_cast<std::size_t>(end - block.text);
    }
    written = true;
  }
}

// Zero for a kind that has no infix symbol.
char operator_symbol(std::int16_t kind) {
  switch (kind) {
    case PLUS: return '+';
    case MINUS: return '-';
    case TIMES: return '*';
    case DIVIDE: return '/';
    case POWER: return '^';
    default: return '\0';
  }
}

// An operator whose "(" and left operand are written; once its right operand
// is begun, only its ")" is left. A NEGATE has only that from the start.
struct OpenOperator {
  const Node* node;
  bool right_begun;
};

void push_or_fail(TextBlock& block, std::vector<OpenOperator>& open, const OpenOperator& item) {
  try {
    open.push_back(item);
  } catch (const std::bad_alloc&) {
    flush(block);  // text formed before a fatal message is written before it
    fail_node_allocation();
  }
}

// Down the left operands, then up to the nearest operator whose right operand
// is still to write: one entry per open operator. An expanded tree is far
// larger than the caches, so each right operand is fetched ahead while its
// left one is written, and a tree that is released as well is released in
// the same walk, each node once its text is formed, while it is still cached.
// Only print_and_free_tree passes release, with a tree it owns.
void write_tree(const Node* node, bool release) {
  static TextBlock block;                  // 64 KB: kept off the stack
  static std::vector<OpenOperator> open;  // kept from call to call
  block.used = 0;
  open.clear();
  const Node* current = node;
  for (;;) {
    while (current->kind != TERM) {
      if (current->kind == NEGATE) {
        append(block, "(-");
        push_or_fail(block, open, OpenOperator{current, true});
      } else {
        if (operator_symbol(current->kind) == '\0') {
          flush(block);
          fail_bad_node_type();
        }
        append_char(block, '(');
        __builtin_prefetch(current->right);
        push_or_fail(block, open, OpenOperator{current, false});
      }
      current = current->left;
    }
    append_term(block, current);
    if (release) free_node(const_cast<Node*>(current));
    for (;;) {
      if (open.empty()) {
        flush(block);
        return;
      }
      OpenOperator& top = open.back();
      if (top.right_begun) {
        append_char(block, ')');
        if (release) free_node(const_cast<Node*>(top.node));
        open.pop_back();
        continue;
      }
      append_char(block, operator_symbol(top.node->kind));
      top.right_begun = true;
      current = top.node->right;
      break;
    }
  }
}

}  // namespace

void print_tree(const Node* node) { write_tree(node, false); }

void print_and_free_tree(Node* node) { write_tree(node, true); }
