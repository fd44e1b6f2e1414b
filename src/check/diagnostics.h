// diagnostics.h: one message about the input, with the edits that fix it,
// and its text in the compilers' form: FILE:LINE:COLUMN: error|warning:
// message, the source line, a caret; notes follow in the same form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum Severity { WARNING, ERROR, NOTE };

// "error", "warning" or "note", as both forms write it.
const char* severity_name(Severity severity);

// For a message about the multiplied-out polynomial rather than a place in
// the text: it is written FILE: error|warning: message, with no source line.
constexpr std::size_t no_position = SIZE_MAX;

// An edit of the text the scanner read: the bytes [offset, offset + length)
// become replacement. Given only where the meaning is certain.
struct FixIt {
  std::size_t offset;
  std::size_t length;
  std::string replacement;
};

// A further remark on a diagnostic, at a place of its own or none.
struct DiagnosticNote {
  std::string message;
  std::size_t offset = no_position;
  std::size_t length = 0;
};

struct Diagnostic {
  Severity severity;
  std::size_t offset;  // into the text the scanner read, or no_position
  std::string message;
  std::size_t length = 0;  // the bytes it is about, from offset
  std::vector<DiagnosticNote> notes;
  std::vector<FixIt> fixits;
};

Diagnostic make_diagnostic(Severity severity, std::size_t offset, std::string message, std::size_t length = 0);
DiagnosticNote make_note(std::string message, std::size_t offset = no_position, std::size_t length = 0);

// The text the scanner read, with where each of its lines begins, and where
// it dropped carriage returns, so that offsets map back to the file's bytes.
struct SourceText {
  std::string text;
  std::vector<std::size_t> line_starts;
  std::vector<std::size_t> carriage_returns;  // offsets in text just after each
};

// Takes the text by value: a caller done with it moves it in.
SourceText index_lines(std::string text, std::vector<std::size_t> carriage_returns = {});

// Line and column, from 1; the column counts bytes, as the offset does.
struct SourcePosition {
  std::size_t line;
  std::size_t column;
};

// offset may be text.size(): the place just after the last character.
SourcePosition position_of(const SourceText& source, std::size_t offset);

// The offset in the file's bytes of an offset in source.text: carriage
// returns dropped before it count again.
std::size_t file_offset(const SourceText& source, std::size_t offset);

// A range of the text as a range of the file's bytes.
struct FileRange {
  std::size_t offset;
  std::size_t length;
};
FileRange file_range(const SourceText& source, std::size_t offset, std::size_t length);

// Escape sequences of the terminal's colours, as compilers use them.
enum TextColour { NO_COLOUR, IN_COLOUR };

// The lines that show the diagnostic and its notes, each ended by a line end.
std::string format_diagnostic(const std::string& file_name, const SourceText& source, const Diagnostic& diagnostic,
                              TextColour colour = NO_COLOUR);
