// program_exit.cpp: ends the process; exit() flushes standard output.
#include "model/program_exit.h"

#include <cstdlib>

void end_program(int status) { std::exit(status); }
