// node.h: the expression tree node, its kinds, and the five operations on it.
// Kinds share one numbering with the parser's token codes (257 upward).
#pragma once

#include <cstdint>

#include "model/limits.h"

// ORDER: token codes and node kinds (see reader/tokens.h).
enum : std::int16_t {
  NUMBER = 257,  // token only: a literal becomes a value node
  TERM = 258,    // coef * x^xexp * y^yexp * z^zexp
  XVAR = 259,    // accepted by make_node only, which turns it into a TERM
  YVAR = 260,
  ZVAR = 261,
  PLUS = 262,
  MINUS = 263,
  TIMES = 264,
  DIVIDE = 265,
  POWER = 266,   // right is a value node holding the whole exponent
  NEGATE = 267,  // operand in left, right is null
};

struct Node {
  std::int16_t kind;
  double coef;
  std::int16_t xexp;
  std::int16_t yexp;
  std::int16_t zexp;
  Node* left;
  Node* right;
};

// The creating operations never return null: on exhausted memory they write
// their message and end the program with status 1.
Node* make_node(std::int16_t kind, Node* left, Node* right);
Node* make_value(double value);
Node* copy_tree(const Node* node);

// Returns when the exponent of a POWER is a whole number that fits 16 bits
// signed; otherwise writes its message and ends the program with status 1.
void check_power_exponent(double exponent);

// Releases one node without its operands (for rewrites that keep them).
void free_node(Node* node);
void free_tree(Node* node);

// Writes the tree in bracketed infix form to standard output, no line end.
void print_tree(const Node* node);
// The same text, the tree released as it is written.
void print_and_free_tree(Node* node);

inline bool is_term(const Node* node) { return node->kind == TERM; }
