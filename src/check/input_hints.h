// input_hints.h: the reader's notes turned into diagnostics about the text:
// polyprim's own messages with their positions, and warnings with a hint for
// the inputs that are read other than a person likely meant.
#pragma once

#include <cstdint>
#include <vector>

#include "check/diagnostics.h"
#include "check/language_decimal.h"
#include "reader/reader_notes.h"

// Everything but quotients, ordered by position; a failed parse ends with
// its error.
std::vector<Diagnostic> input_diagnostics(const ReaderNotes& notes);

// Ordered by position, the diagnostics without one last; stable, so that at
// one place a warning stays before the error it explains.
void sort_by_position(std::vector<Diagnostic>& diagnostics);

// The last error of a reading that stopped at the limit says so.
void note_error_limit(std::vector<Diagnostic>& diagnostics, int limit);

// One warning per summand that holds a quotient (x/2/3 is one). Shown only
// when the multiplied-out polynomial still holds one: a power 0 removes its
// base, quotient and all.
// Beyond named, one count stands for the rest; --fix asks for every one.
constexpr std::size_t named_quotients = 8;
constexpr std::size_t every_quotient = SIZE_MAX;
std::vector<Diagnostic> quotient_diagnostics(const ReaderNotes& notes, std::size_t named = named_quotients);

