// program_exit.h: the one point where a run of the program ends.
// Replaceable at link time, so that a test build can run many inputs in one
// process: every status 0 and 1 goes through here.
#pragma once

// Flushes standard output and ends the program with the status; when
// standard output could not be written, says so on standard error and ends
// with status 1 instead.
[[noreturn]] void end_program(int status);

// The name that message begins with: "polyprim" unless a program built on
// the same library sets its own.
extern const char* program_name;
