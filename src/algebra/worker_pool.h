// worker_pool.h: threads started once per process, by the first job that
// wants them, and parked between jobs, so that the streaming's materializing
// and its walk do not each start and end their own (each start maps a stack,
// clears the thread's locals and makes a malloc arena: about ten page faults,
// paid in turn by the starting thread). Starting them earlier, on a thread of
// their own while the plan is made, was slower: 12 planes 7.1 ms against
// 6.1 ms, the starts' changes to the mappings holding up the plan's page
// faults.
#pragma once

#include <functional>

// Runs job on the calling thread and on up to `helpers` parked threads at
// once; returns when every one of them has left it. The job must return at
// once where it finds nothing left to do, as a helper may join it late. A
// call made while another job runs (from a job itself, or from another
// thread) starts threads of its own for the helpers instead.
void run_on_workers(unsigned helpers, const std::function<void()>& job);

// Starts threads until the pool has `helpers`, parked until a job wants
// them: a caller that knows its job is coming starts them before the work
// that precedes it, so their starts overlap that work.
void start_workers(unsigned helpers);

// Hands task to a parked thread, to run when one is free: true where the pool
// has threads and took it; false, with task left as it was, where the caller
// must run it itself. For work whose end nobody waits for, as giving back
// the memory of an expansion done (about 0.4 ms on 12 planes, most of it
// unmapping) while the caller writes the result.
bool run_later(std::function<void()>& task);
