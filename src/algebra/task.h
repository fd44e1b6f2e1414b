// task.h: the work stack that stands in for the expansion's recursion.
// A task names a rewrite, the link that holds its node and receives the
// result, and where the rewrite resumes once the tasks it pushed are done.
// Tasks are made only by the pushes below, one per kind and resumption, so
// each push names the step that will run it.
#pragma once

#include <cstdint>
#include <vector>

#include "model/node.h"

enum TaskKind : std::int8_t {
  NORMALIZE_NODE,    // step_normalize (expand.cpp): normalize(*slot, negate)
  FOLD_SUM,          // step_fold_sum (expand.cpp): a PLUS whose operands are
                     // expanded, or whose right one is still to do
  EXPAND_PRODUCT,    // step_product (product.cpp): a TIMES whose operands are expanded
  EXPAND_POWER,      // step_power (power.cpp): a POWER whose base is expanded
  NORMALIZE_SERIES,  // step_series (power.cpp): the last walk over the terms
                     // of a power of a sum
};

// Where each kind's rewrite resumes; NORMALIZE_NODE and NORMALIZE_SERIES run
// in one step and have no stages.
enum FoldSumStage : std::int32_t {
  FOLD_NOW,           // both operands are expanded: fold them
  FOLD_AFTER_RIGHT,   // the left operand is expanded; the right one, with the
                      // sign in negate, is still to do
};
enum ProductStage : std::int32_t {
  PRODUCT_START,
  TERM_SUM_SECOND,  // L*a is done; form L*b
  TERM_SUM_JOIN,    // L*b is done; join the two
  SUM_TERM_SECOND,  // a*R is done; form b*R
  SUM_TERM_JOIN,    // b*R is done; join the two
  SUMS_FIRST,       // SUMS_FIRST + q: q of the four products of two sums are done
};
enum PowerStage : std::int32_t {
  POWER_START,
  SERIES_FIRST,  // SERIES_FIRST + i: form the term C(N, i) * a^i * b^(N-i)
};

struct Task {
  TaskKind kind;
  std::int8_t negate;  // 0 or 1
  std::int32_t stage;  // one of the kind's stages above
  Node** slot;         // a link inside a live node, or the caller's root
  Node* partial;       // a result under construction, owned by the task
};

// Last in, first out: a rewrite pushes its own continuation first and the
// operand it needs first last, so operands are done left before right.
using TaskStack = std::vector<Task>;

// Grows the stack, ending the program with the node allocation message when
// memory runs out.
void push_task_growing(TaskStack& stack, const Task& task);

// Inline while there is room: a task is pushed for nearly every node.
inline void push_task(TaskStack& stack, const Task& task) {
  if (stack.size() < stack.capacity())
    stack.push_back(task);
  else
    push_task_growing(stack, task);
}

// normalize(*slot, negate). A TERM without a sign is already expanded, so
// most leaves need no task; tasks touch only their own slot, so the leaf is
// still a TERM when its turn would have come.
inline void push_normalize(TaskStack& stack, Node** slot, std::int8_t negate) {
  if (negate == 0 && (*slot)->kind == TERM) return;
  push_task(stack, Task{NORMALIZE_NODE, negate, 0, slot, nullptr});
}

// Folds the PLUS in *slot once the tasks pushed after this one are done.
inline void push_fold_sum(TaskStack& stack, Node** slot) {
  push_task(stack, Task{FOLD_SUM, 0, FOLD_NOW, slot, nullptr});
}

// Holds the right operand of the PLUS in *slot, to be normalized with
// right_negate once the left one is done, then folds the sum.
inline void push_fold_after_right(TaskStack& stack, Node** slot, std::int8_t right_negate) {
  push_task(stack, Task{FOLD_SUM, right_negate, FOLD_AFTER_RIGHT, slot, nullptr});
}

// Multiplies out the TIMES in *slot, whose operands are (or will be, by the
// tasks pushed after this one) expanded.
inline void push_product(TaskStack& stack, Node** slot) {
  push_task(stack, Task{EXPAND_PRODUCT, 0, PRODUCT_START, slot, nullptr});
}

// Resumes the product in *slot at stage, partial holding what it has built.
inline void push_product_resume(TaskStack& stack, Node** slot, std::int32_t stage, Node* partial) {
  push_task(stack, Task{EXPAND_PRODUCT, 0, stage, slot, partial});
}

// Raises the expanded base of the POWER in *slot, with the sign in negate.
inline void push_power(TaskStack& stack, Node** slot, std::int8_t negate) {
  push_task(stack, Task{EXPAND_POWER, negate, POWER_START, slot, nullptr});
}

// Resumes a power of a sum at stage SERIES_FIRST + i, partial holding the
// terms formed so far.
inline void push_power_resume(TaskStack& stack, Node** slot, std::int8_t negate, std::int32_t stage,
                              Node* partial) {
  push_task(stack, Task{EXPAND_POWER, negate, stage, slot, partial});
}

// The last walk over a power of a sum in *slot, with the sign in negate.
inline void push_series(TaskStack& stack, Node** slot, std::int8_t negate) {
  push_task(stack, Task{NORMALIZE_SERIES, negate, 0, slot, nullptr});
}
