// expand.cpp: normalize, which multiplies a tree out into sums of monomials.
// Trees can be a million levels deep, so the walk runs on an explicit task
// stack; tasks run in the order the recursive rewrite would run them.
#include "algebra/expand.h"

#include <cstdint>

#include "algebra/power.h"
#include "algebra/product.h"
#include "algebra/task.h"

namespace {

std::int8_t opposite(std::int8_t negate) { return static_cast<std::int8_t>(1 - negate); }

// PLUS(L, R) of two TERMs with equal exponents  ->  one TERM, L.coef + R.coef.
// A coefficient of 0 stays: the term list drops it.
void fold_sum(Node* sum) {
  Node* left = sum->left;
  Node* right = sum->right;
  if (left->kind != TERM || right->kind != TERM) return;
  if (left->xexp != right->xexp || left->yexp != right->yexp || left->zexp != right->zexp) return;
  *sum = Node{TERM, left->coef + right->coef, left->xexp, left->yexp, left->zexp, nullptr, nullptr};
  free_node(left);
  free_node(right);
}

// The right operand waits in the fold task (FOLD_AFTER_RIGHT, its sign in
// negate) until the left one is done, so a chain of sums holds one task per
// link rather than two. The order of the rewrites is unchanged.
void push_sum_operands(TaskStack& stack, const Task& task, std::int8_t right_negate) {
  Node* sum = *task.slot;
  push_fold_after_right(stack, task.slot, right_negate);
  push_normalize(stack, &sum->left, task.negate);
}

void step_fold_sum(TaskStack& stack, const Task& task) {
  Node* sum = *task.slot;
  if (task.stage == FOLD_NOW) {
    fold_sum(sum);
    return;
  }
  // An unsigned TERM needs no rewrite, so the fold can follow at once.
  if (task.negate == 0 && sum->right->kind == TERM) {
    fold_sum(sum);
    return;
  }
  push_fold_sum(stack, task.slot);
  push_normalize(stack, &sum->right, task.negate);
}

// Operands are pushed right first, so the left one is expanded first.
void step_normalize(TaskStack& stack, const Task& task) {
  Node* node = *task.slot;
  const std::int8_t negate = task.negate;
  switch (node->kind) {
    case TERM:
      // -(c*m)  ->  (-c)*m
      if (negate == 1) node->coef *= -1.0;
      return;
    case PLUS:
      // -(a + b)  ->  (-a) + (-b)
      push_sum_operands(stack, task, negate);
      return;
    case MINUS:
      // a - b  ->  a + (-b)
      node->kind = PLUS;
      push_sum_operands(stack, task, opposite(negate));
      return;
    case TIMES:
      // -(a * b)  ->  (-a) * b
      push_product(stack, task.slot);
      push_normalize(stack, &node->right, 0);
      push_normalize(stack, &node->left, negate);
      return;
    case DIVIDE:
      // -(a / b)  ->  (-a) / b, never divided out
      push_normalize(stack, &node->right, 0);
      push_normalize(stack, &node->left, negate);
      return;
    case POWER:
      // the sign of -(a^e) is applied by the power, never to its base
      push_power(stack, task.slot, negate);
      push_normalize(stack, &node->left, 0);
      return;
    case NEGATE:
      // -a  ->  a with the opposite sign; the NEGATE node goes
      *task.slot = node->left;
      free_node(node);
      push_normalize(stack, task.slot, opposite(negate));
      return;
    default:
      // No other kind occurs in a tree.
      return;
  }
}

}  // namespace

Node* normalize(Node* node, int negate) {
  Node* root = node;
  TaskStack stack;
  push_normalize(stack, &root, static_cast<std::int8_t>(negate));
  while (!stack.empty()) {
    Task task = stack.back();
    stack.pop_back();
    switch (task.kind) {
      case NORMALIZE_NODE: step_normalize(stack, task); break;
      case FOLD_SUM: step_fold_sum(stack, task); break;
      case EXPAND_PRODUCT: step_product(stack, task); break;
      case EXPAND_POWER: step_power(stack, task); break;
      case NORMALIZE_SERIES: step_series(stack, task); break;
    }
  }
  return root;
}
