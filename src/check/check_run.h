// check_run.h: one run of polyprim-check: read with notes, show what they
// say, then expand and write the primitive as polyprim does.
#pragma once

#include <cstdio>
#include <string>

#include "check/options.h"
#include "check/printed_primitive.h"

// Reads the expression from input, writes diagnostics to the diagnostics
// stream and the primitive to standard output. Returns the exit status (0,
// or 1 after an error, or after a warning when strict); a fatal condition
// ends the program with status 1 through end_program after its diagnostic.
// When printed is given and a primitive was written, it receives what the
// primitive states.
// With options.fix, writes the corrected expression instead of the primitive.
int check_expression(std::FILE* input, const std::string& file_name, const CheckOptions& options,
                     std::FILE* diagnostics, PrintedPrimitive* printed = nullptr);

// An input that could not be opened, as a diagnostic in the chosen format.
// Returns the exit status, 1.
int report_unreadable_input(const std::string& file_name, const std::string& reason, const CheckOptions& options,
                            std::FILE* diagnostics);
