// fatal.cpp: writes a fatal message and ends the program with status 1.
#include "model/fatal.h"

#include <cstdio>

#include "model/program_exit.h"

void (*fatal_message_hook)(const char* message) = nullptr;

namespace {

[[noreturn]] void write_and_end(const char* message) {
  if (fatal_message_hook != nullptr)
    fatal_message_hook(message);
  else
    std::fputs(message, stdout);
  end_program(1);
}

}  // namespace

void fatal(const char* message) { write_and_end(message); }

// The formats are one short line with one number: 160 bytes hold any of them.
void fatal_format(const char* format, double value) {
  char message[160];
  std::snprintf(message, sizeof message, format, value);
  write_and_end(message);
}

void fatal_format_int(const char* format, int value) {
  char message[160];
  std::snprintf(message, sizeof message, format, value);
  write_and_end(message);
}
