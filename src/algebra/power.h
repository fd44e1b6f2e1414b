// power.h: raising an expanded base to a whole power.
#pragma once

#include "algebra/task.h"

// Runs one step of expand_power on *task.slot with task.negate.
void step_power(TaskStack& stack, const Task& task);

// The last walk over PLUS(t_N, PLUS(..., t_0)) that a power of a sum builds,
// t_i = TIMES(value(C(N, i)), TIMES(a^i, b^(N-i))) with both powers already
// expanded: the sign goes into each coefficient, every t_i is multiplied out
// and each PLUS is folded, as normalize would do without walking the powers.
void step_series(TaskStack& stack, const Task& task);
