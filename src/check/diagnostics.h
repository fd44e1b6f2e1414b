// diagnostics.h: one message about the input, and its text in the compilers'
// form: FILE:LINE:COLUMN: error|warning: message, the source line, a caret.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum Severity { WARNING, ERROR };

// For a message about the multiplied-out polynomial rather than a place in
// the text: it is written FILE: error|warning: message, with no source line.
constexpr std::size_t no_position = SIZE_MAX;

struct Diagnostic {
  Severity severity;
  std::size_t offset;  // into the text the scanner read, or no_position
  std::string message;
};

// The text the scanner read, with where each of its lines begins.
struct SourceText {
  std::string text;
  std::vector<std::size_t> line_starts;
};

SourceText index_lines(const std::string& text);

// Line and column, from 1; the column counts bytes, as the offset does.
struct SourcePosition {
  std::size_t line;
  std::size_t column;
};

// offset may be text.size(): the place just after the last character.
SourcePosition position_of(const SourceText& source, std::size_t offset);

// The lines that show the diagnostic, each ended by a line end.
std::string format_diagnostic(const std::string& file_name, const SourceText& source, const Diagnostic& diagnostic);
