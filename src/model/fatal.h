// fatal.h: the one way the program stops on a fatal condition.
#pragma once

// Writes the message to standard output as it stands (the caller supplies the
// line end), flushes it, and ends the program with status 1.
[[noreturn]] void fatal(const char* message);

// The same, with one printf-style argument formatted into the message.
[[noreturn]] void fatal_format(const char* format, double value);
[[noreturn]] void fatal_format_int(const char* format, int value);
