// fatal.h: the one way the program stops on a fatal condition.
#pragma once

// Writes the message to standard output as it stands (the caller supplies the
// line end), flushes it, and ends the program with status 1.
[[noreturn]] void fatal(const char* message);

// The same, with one printf-style argument formatted into the message.
[[noreturn]] void fatal_format(const char* format, double value);
[[noreturn]] void fatal_format_int(const char* format, int value);

// Where the message goes instead of standard output when set: polyprim-check
// shows it on standard error with the position being read. The hook returns,
// and the program still ends with status 1. One plain variable, not a table:
// there is one other place for the messages, and the text stays with the
// routine that raises it.
extern void (*fatal_message_hook)(const char* message);
