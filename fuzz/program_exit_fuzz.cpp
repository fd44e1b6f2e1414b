// program_exit_fuzz.cpp: in the fuzz build a run ends by unwinding back to
// the fuzz entry point instead of ending the process.
#include "model/program_exit.h"

#include "fuzz/fuzz_hooks.h"

void end_program(int status) { throw RunEnded{status}; }
