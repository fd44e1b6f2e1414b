// fatal_notes.h: polyprim's fatal messages as diagnostics, kept word for
// word, with a note that states the limit they are about.
#pragma once

#include <cstddef>

#include "check/diagnostics.h"
#include "reader/reader_notes.h"

// message: as the library gives it, possibly two lines; offset: where it was
// met, or no_position.
Diagnostic fatal_diagnostic(const ReaderNotes& notes, const char* message, std::size_t offset);
