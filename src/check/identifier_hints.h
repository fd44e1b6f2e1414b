// identifier_hints.h: the warning for a name other than x, y and z, which
// the reader counts as 0, with what the person likely meant: a lowercase
// variable, a product, a power, a power of ten, a constant, a function.
#pragma once

#include <cstddef>

#include "check/diagnostics.h"
#include "reader/reader_notes.h"

Diagnostic unknown_identifier(const ReaderNotes& notes, std::size_t index);

// Whether the identifier at index is the e of a lowercase power of ten (1e5,
// 1e-3), which its warning already spells out.
bool is_lowercase_power_of_ten(const ReaderNotes& notes, std::size_t index);

// Whether the identifier at index is followed by '(', as a function would be.
bool is_function_call(const ReaderNotes& notes, std::size_t index);
