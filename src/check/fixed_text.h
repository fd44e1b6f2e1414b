// fixed_text.h: the fix-its of diagnostics applied to the text as the file
// holds it, for --fix.
#pragma once

#include <string>
#include <vector>

#include "check/diagnostics.h"

// The file's bytes: the text with its dropped carriage returns put back.
std::string file_text(const SourceText& source);

// The file's bytes with every fix-it applied, in order of offset; a fix-it
// that overlaps one already applied is left out (the next reading finds
// what it was about, if anything is left).
std::string with_fixits_applied(const SourceText& source, const std::vector<Diagnostic>& diagnostics);

bool has_fixits(const std::vector<Diagnostic>& diagnostics);
std::vector<Diagnostic> without_fixits(const std::vector<Diagnostic>& diagnostics);
std::vector<Diagnostic> errors_of(const std::vector<Diagnostic>& diagnostics);
std::size_t count_errors(const std::vector<Diagnostic>& diagnostics);
