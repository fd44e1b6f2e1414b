// diagnostics.cpp: positions as line and column, and the source line with a
// caret under the column. The caret line copies tabs and skips the trailing
// bytes of UTF-8 characters, so that it lines up on a terminal.
#include "check/diagnostics.h"

#include <algorithm>

namespace {

bool is_utf8_continuation(unsigned char c) { return c >= 0x80 && c < 0xC0; }

// Control characters other than tab would move the terminal's cursor.
std::string shown_line(const std::string& text, std::size_t start) {
  std::size_t end = text.find('\n', start);
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
  return line;
}

std::string caret_line(const std::string& text, std::size_t start, std::size_t offset) {
  std::string caret;
  for (std::size_t i = start; i < offset; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t')
      caret += '\t';
    else if (!is_utf8_continuation(c))
      caret += ' ';
  }
  return caret + '^';
}

const char* severity_name(Severity severity) { return severity == ERROR ? "error" : "warning"; }

}  // namespace

SourceText index_lines(const std::string& text) {
  SourceText source{text, {0}};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') source.line_starts.push_back(i + 1);
  return source;
}

SourcePosition position_of(const SourceText& source, std::size_t offset) {
  offset = std::min(offset, source.text.size());
  const std::vector<std::size_t>& starts = source.line_starts;
  // The last line that starts at or before offset.
  std::size_t line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  return SourcePosition{line, offset - starts[line - 1] + 1};
}

std::string format_diagnostic(const std::string& file_name, const SourceText& source, const Diagnostic& diagnostic) {
  std::string kind = std::string(severity_name(diagnostic.severity)) + ": " + diagnostic.message + "\n";
  if (diagnostic.offset == no_position) return file_name + ": " + kind;
  std::size_t offset = std::min(diagnostic.offset, source.text.size());
  SourcePosition position = position_of(source, offset);
  std::size_t start = source.line_starts[position.line - 1];
  return file_name + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": " + kind +
         shown_line(source.text, start) + "\n" + caret_line(source.text, start, offset) + "\n";
}
