// fuzz_hooks.h: what the fuzz build's replacements for the program's exit
// point, record heap and float traps let the fuzz entry point see and steer.
#pragma once

// Thrown where the program would end: the entry point catches it, so one
// process runs input after input and unwinding releases the work stacks.
struct RunEnded {
  int status;
};

// Record heap. Every live record is on a list, so that a run that ends halfway
// (as the program does, releasing nothing) can be cleaned up afterwards.
// fail_at > 0 makes that allocation of the run fail; 0 fails none on purpose.
void reset_record_heap(long fail_at);
long records_allocated();
long records_live();
void release_all_records();

// operator new: counted from start to stop, and failing past its budget.
void start_new_budget();
void stop_new_budget();

// Float faults. A trapped fault is recorded and the faulting operation is
// resumed with the traps masked; the run ends with status 3 where the traps
// are switched off, after the term list.
void reset_float_faults();
bool float_fault_seen();
