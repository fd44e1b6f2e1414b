// task.h: the work stack that stands in for the expansion's recursion.
// A task names a rewrite, the link that holds its node and receives the
// result, and where the rewrite resumes once the tasks it pushed are done.
#pragma once

#include <cstdint>
#include <vector>

#include "model/node.h"

enum TaskKind : std::int8_t {
  NORMALIZE_NODE,    // normalize(*slot, negate)
  FOLD_SUM,          // fold_sum(*slot): its operands are expanded, or its
                     // right one is still to do (see expand.cpp)
  EXPAND_PRODUCT,    // a TIMES whose operands are expanded
  EXPAND_POWER,      // a POWER whose base is expanded
  NORMALIZE_SERIES,  // the last walk over the terms of a power of a sum
};

struct Task {
  TaskKind kind;
  std::int8_t negate;
  std::int32_t stage;  // 0 to start; otherwise the rewrite's own step number
  Node** slot;         // a link inside a live node, or the caller's root
  Node* partial;       // a result under construction, owned by the task
};

// Last in, first out: a rewrite pushes its own continuation first and the
// operand it needs first last, so operands are done left before right.
using TaskStack = std::vector<Task>;

// Ends the program with the node allocation message when memory runs out.
void push_task(TaskStack& stack, const Task& task);
