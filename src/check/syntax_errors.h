// syntax_errors.h: a refused token in words: what the parser waited for,
// what it met, and for the common slips a hint and, where certain, a fix-it.
#pragma once

#include "check/diagnostics.h"
#include "reader/reader_notes.h"

// For a PARSE_SYNTAX_ERROR or PARSE_STACK_OVERFLOW event.
Diagnostic syntax_error(const ReaderNotes& notes, const ReaderEvent& event);

// The value of a quotient of two numbers, as the language spells it (9/4 is
// 2.25); empty where it has none to give.
std::string quotient_value(const ReaderEvent& quotient);
