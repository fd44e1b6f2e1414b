// task.cpp: growing the expansion's work stack.
#include "algebra/task.h"

#include <new>

#include "model/fatal.h"

void push_task_growing(TaskStack& stack, const Task& task) {
  try {
    stack.push_back(task);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}
