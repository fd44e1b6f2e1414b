// expand.cpp: normalize, which multiplies a tree out into sums of monomials.
// Trees can be a million levels deep, so the walk runs on an explicit task
// stack; tasks run in the order the recursive rewrite would run them.
#include "algebra/expand.h"

#include "algebra/power.h"
#include "algebra/product.h"
#include "algebra/task.h"

namespace {

// A TERM without a sign is already expanded: most leaves need no task. Tasks
// touch only their own slot, so the leaf is still a TERM when its turn comes.
void push_normalize(TaskStack& stack, Node** slot, int negate) {
  if (negate == 0 && (*slot)->kind == TERM) return;
  push_task(stack, Task{NORMALIZE_NODE, static_cast<std::int8_t>(negate), 0, slot, nullptr});
}

void push_after_operands(TaskStack& stack, TaskKind kind, const Task& task) {
  push_task(stack, Task{kind, task.negate, 0, task.slot, nullptr});
}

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

// The right operand waits in the fold task (stage SUM_RIGHT_PENDING, its
// sign in negate) until the left one is done, so a chain of sums holds one
// task per link rather than two. The order of the rewrites is unchanged.
constexpr std::int32_t SUM_RIGHT_PENDING = 1;

void push_sum_operands(TaskStack& stack, const Task& task, int right_negate) {
  Node* sum = *task.slot;
  push_task(stack, Task{FOLD_SUM, static_cast<std::int8_t>(right_negate), SUM_RIGHT_PENDING, task.slot, nullptr});
  push_normalize(stack, &sum->left, task.negate);
}

void step_fold_sum(TaskStack& stack, const Task& task) {
  Node* sum = *task.slot;
  if (task.stage != SUM_RIGHT_PENDING) {
    fold_sum(sum);
    return;
  }
  // An unsigned TERM needs no rewrite, so the fold can follow at once.
  if (task.negate == 0 && sum->right->kind == TERM) {
    fold_sum(sum);
    return;
  }
  push_task(stack, Task{FOLD_SUM, 0, 0, task.slot, nullptr});
  push_normalize(stack, &sum->right, task.negate);
}

// Operands are pushed right first, so the left one is expanded first.
void step_normalize(TaskStack& stack, const Task& task) {
  Node* node = *task.slot;
  const int negate = task.negate;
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
      push_sum_operands(stack, task, 1 - negate);
      return;
    case TIMES:
      // -(a * b)  ->  (-a) * b
      push_after_operands(stack, EXPAND_PRODUCT, task);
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
      push_after_operands(stack, EXPAND_POWER, task);
      push_normalize(stack, &node->left, 0);
      return;
    case NEGATE:
      // -a  ->  a with the opposite sign; the NEGATE node goes
      *task.slot = node->left;
      free_node(node);
      push_normalize(stack, task.slot, 1 - negate);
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
  push_normalize(stack, &root, negate);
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
