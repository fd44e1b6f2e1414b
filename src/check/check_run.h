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
int check_expression(std::FILE* input, const std::string& file_name, const CheckOptions& options,
                     std::FILE* diagnostics, PrintedPrimitive* printed = nullptr);
