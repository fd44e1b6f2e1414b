// shown_diagnostic.h: a diagnostic in the form the command line asks for, so
// that every writer of diagnostics (the run, the picture) shows them alike.
#pragma once

#include <string>

#include "check/diagnostics.h"
#include "check/options.h"

// Colour only in the text form, and only when it was asked for or chosen.
TextColour chosen_colour(const CheckOptions& options);

// One JSON line, or the text form in the given colour.
std::string shown_diagnostic(DiagnosticsFormat format, TextColour colour, const std::string& file_name,
                             const SourceText& source, const Diagnostic& diagnostic);
