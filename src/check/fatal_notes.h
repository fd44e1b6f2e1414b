// fatal_notes.h: polyprim's fatal messages as diagnostics, kept word for
// word, with a note that states the limit they are about.
#pragma once

#include <cstddef>

#include "check/diagnostics.h"
#include "reader/reader_notes.h"

// The exponent with the largest value after a '^', with its base: where the
// order message points. offset is no_position when there is none.
struct PowerPlace {
  std::size_t offset = no_position;
  std::size_t length = 0;
};

PowerPlace highest_power(const ReaderNotes& notes);

// message: as the library gives it, possibly two lines; offset: where it was
// met, or no_position.
Diagnostic fatal_diagnostic(const char* message, std::size_t offset, PowerPlace highest);
