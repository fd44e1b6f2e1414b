// character_hints.h: the bytes 128 to 255 that the scanner skips, one
// diagnostic per character, named by its code point, with the ASCII that
// stands for it where that is certain (a superscript two is ^2).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "reader/reader_notes.h"

void add_skipped_characters(const ReaderNotes& notes, std::vector<Diagnostic>& out);

// What the skipped characters in [begin, end) of the input stand for, each
// replaced by its ASCII (a blank for a blank) where there is one; empty when
// none there stands for an operator, so that the text reads as it did.
std::string text_with_operators_restored(const ReaderNotes& notes, std::size_t begin, std::size_t end);
