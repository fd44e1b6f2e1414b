// print_tree.cpp: the bracketed infix form of a tree, on standard output.
// A quotient's comment line can hold a whole expansion, tens of megabytes:
// the text is formed in a block and written a block at a time, and values are
// formatted by std::to_chars, which gives printf's "%g" digits at a fraction
// of its cost (a printf per term took more time than the expansion).
#include "model/node.h"

#include <charconv>
#include <cmath>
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

// "%g": std::to_chars with six significant digits and the general format is
// specified to give exactly printf's text; infinities and NaNs keep printf's
// own spelling. The caller has made room for a term.
void append_value(TextBlock& block, double value) {
  char* first = block.text + block.used;
  char* last = block.text + sizeof block.text;
  if (std::isfinite(value)) {
    block.used = static_cast<std::size_t>(std::to_chars(first, last, value, std::chars_format::general, 6).ptr -
                                          block.text);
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

// Null for a kind that has no infix symbol.
const char* operator_symbol(std::int16_t kind) {
  switch (kind) {
    case PLUS: return "+";
    case MINUS: return "-";
    case TIMES: return "*";
    case DIVIDE: return "/";
    case POWER: return "^";
    default: return nullptr;
  }
}

template <typename T>
void push_or_fail(TextBlock& block, std::vector<T>& stack, const T& item) {
  try {
    stack.push_back(item);
  } catch (const std::bad_alloc&) {
    flush(block);  // text formed before a fatal message is written before it
    fail_node_allocation();
  }
}

}  // namespace

void print_tree(const Node* node) {
  // An entry is either a node still to be written or, with node null, a
  // piece of punctuation to write when its turn comes.
  struct Step {
    const Node* node;
    const char* text;
  };
  static TextBlock block;  // 64 KB: kept off the stack
  block.used = 0;
  std::vector<Step> stack;
  push_or_fail(block, stack, Step{node, nullptr});
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    if (step.node == nullptr) {
      append(block, step.text);
      continue;
    }
    const Node* current = step.node;
    if (current->kind == TERM) {
      append_term(block, current);
    } else if (current->kind == NEGATE) {
      append(block, "(-");
      push_or_fail(block, stack, Step{nullptr, ")"});
      push_or_fail(block, stack, Step{current->left, nullptr});
    } else {
      const char* symbol = operator_symbol(current->kind);
      if (symbol == nullptr) {
        flush(block);
        fail_bad_node_type();
      }
      append_char(block, '(');
      push_or_fail(block, stack, Step{nullptr, ")"});
      push_or_fail(block, stack, Step{current->right, nullptr});
      push_or_fail(block, stack, Step{nullptr, symbol});
      push_or_fail(block, stack, Step{current->left, nullptr});
    }
  }
  flush(block);
}
