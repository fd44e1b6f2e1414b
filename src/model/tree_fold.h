// tree_fold.h: the one post-order walk over a parsed tree, for the analyses
// and plans that read the tree without changing it. The node shapes are
// stated here once: PLUS, MINUS, TIMES and DIVIDE have two operands, NEGATE
// one, in left; a POWER's right is the value node of its exponent, handed
// over as a number and never walked. Trees can be as deep as the input is
// long, so the walk keeps its own stack.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/node.h"

// A fold is a plain struct with a Value type and these operations, called by
// name. Each but leaf folds the right operand (if any) into the left one's
// value and returns false to stop the walk:
//   Value leaf(const Node* term);
//   bool sum(const Node* node, Value& left, Value& right);
//   bool difference(const Node* node, Value& left, Value& right);
//   bool product(const Node* node, Value& left, Value& right);
//   bool quotient(const Node* node, Value& left, Value& right);
//   bool power(const Node* node, Value& base, int exponent);
//   bool negation(const Node* node, Value& operand);
// Operands are folded left before right and a node after its operands. TERM
// operands, most of the nodes, are folded where their parent meets them and
// never pushed as visits of their own.

inline bool has_right_operand(const Node* node) { return node->kind != NEGATE && node->kind != POWER; }

inline int power_exponent(const Node* power) { return static_cast<int>(power->right->coef); }

enum FoldStep : std::uint8_t { FOLD_ENTER, FOLD_LEFT_DONE, FOLD_OPERANDS_DONE };

// One entry per operator node on the path from the root.
struct FoldVisit {
  const Node* node;
  FoldStep step;
};

template <typename Fold>
bool fold_operator(Fold& fold, const Node* node, typename Fold::Value& left, typename Fold::Value& right) {
  switch (node->kind) {
    case PLUS: return fold.sum(node, left, right);
    case MINUS: return fold.difference(node, left, right);
    case TIMES: return fold.product(node, left, right);
    case DIVIDE: return fold.quotient(node, left, right);
    case POWER: return fold.power(node, left, power_exponent(node));
    case NEGATE: return fold.negation(node, left);
    default: return false;  // no other kind occurs in a tree
  }
}

// Folds the tree at root into result; false when an operation stopped the
// walk, and result is then unset. Exhausted memory throws std::bad_alloc.
template <typename Fold>
bool fold_tree(const Node* root, Fold& fold, typename Fold::Value& result) {
  using Value = typename Fold::Value;
  if (is_term(root)) {
    result = fold.leaf(root);
    return true;
  }
  std::vector<Value> values;
  std::vector<FoldVisit> stack{FoldVisit{root, FOLD_ENTER}};
  while (!stack.empty()) {
    // Set the step before a push, which may move the entry.
    FoldVisit& top = stack.back();
    const Node* node = top.node;
    if (top.step == FOLD_ENTER) {
      top.step = FOLD_LEFT_DONE;
      if (is_term(node->left))
        values.push_back(fold.leaf(node->left));
      else
        stack.push_back(FoldVisit{node->left, FOLD_ENTER});
      continue;
    }
    bool right_walked = top.step == FOLD_OPERANDS_DONE;
    if (!right_walked && has_right_operand(node) && !is_term(node->right)) {
      top.step = FOLD_OPERANDS_DONE;
      stack.push_back(FoldVisit{node->right, FOLD_ENTER});
      continue;
    }
    stack.pop_back();
    Value right;  // unread by a NEGATE or a POWER, so not cleared
    if (right_walked) {
      right = std::move(values.back());
      values.pop_back();
    } else if (has_right_operand(node)) {
      right = fold.leaf(node->right);
    }
    if (!fold_operator(fold, node, values.back(), right)) return false;
  }
  result = std::move(values.back());
  return true;
}
