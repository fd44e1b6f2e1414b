// product.h: multiplying out a TIMES whose operands are expanded.
#pragma once

#include "algebra/task.h"

// Runs one step of expand_product on *task.slot; the products it needs are
// pushed as tasks, with the continuation that joins them.
void step_product(TaskStack& stack, const Task& task);
