// fatal.cpp: writes a fatal message and ends the program with status 1.
#include "model/fatal.h"

#include <cstdio>

#include "model/program_exit.h"

void fatal(const char* message) {
  std::fputs(message, stdout);
  end_program(1);
}

void fatal_format(const char* format, double value) {
  std::printf(format, value);
  end_program(1);
}

void fatal_format_int(const char* format, int value) {
  std::printf(format, value);
  end_program(1);
}
