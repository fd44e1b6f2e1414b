// input_hints.h: the reader's notes turned into diagnostics about the text:
// polyprim's own messages with their positions, and warnings with a hint for
// the inputs that are read other than a person likely meant.
#pragma once

#include <vector>

#include "check/diagnostics.h"
#include "reader/reader_notes.h"

// Everything but quotients, ordered by position; a failed parse ends with
// its error.
std::vector<Diagnostic> input_diagnostics(const ReaderNotes& notes);

// Ordered by position, the diagnostics without one last; stable, so that at
// one place a warning stays before the error it explains.
void sort_by_position(std::vector<Diagnostic>& diagnostics);

// The last error of a reading that stopped at the limit says so.
void note_error_limit(std::vector<Diagnostic>& diagnostics, int limit);

// One warning per quotient. Shown only when the multiplied-out polynomial
// still holds one: a power 0 removes its base, quotient and all.
std::vector<Diagnostic> quotient_diagnostics(const ReaderNotes& notes);

// The language's own spelling of a value, for a hint to copy: the shortest
// decimal that reads back as the same double, with no sign after an E
// (0.001, 2.5, 1E20).
std::string language_decimal(double value);
