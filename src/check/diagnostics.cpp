// diagnostics.cpp: positions as line and column, and the source line with a
// caret under the column. The caret line copies tabs and skips the trailing
// bytes of UTF-8 characters, so that it lines up on a terminal. Colours are
// those compilers use: the place bold, the severity in its colour, the caret
// green.
#include "check/diagnostics.h"

#include <algorithm>
#include <utility>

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

std::string caret_indent(const std::string& text, std::size_t start, std::size_t offset) {
  std::string caret;
  for (std::size_t i = start; i < offset; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t')
      caret += '\t';
    else if (!is_utf8_continuation(c))
      caret += ' ';
  }
  return caret;
}

// SGR sequences: bold; bold red, magenta, cyan; bold green; reset.
const char bold[] = "\033[1m";
const char reset[] = "\033[m";
const char caret_colour[] = "\033[1;32m";

const char* severity_colour(Severity severity) {
  switch (severity) {
    case ERROR: return "\033[1;31m";
    case NOTE: return "\033[1;36m";
    case WARNING: break;
  }
  return "\033[1;35m";
}

std::string painted(const std::string& text, const char* colour_code, TextColour colour) {
  return colour == IN_COLOUR ? colour_code + text + reset : text;
}

std::string one_message(const std::string& file_name, const SourceText& source, Severity severity,
                        const std::string& message, std::size_t offset, TextColour colour) {
  std::string kind = painted(std::string(severity_name(severity)) + ":", severity_colour(severity), colour) + " " +
                     message + "\n";
  if (offset == no_position) return painted(file_name + ":", bold, colour) + " " + kind;
  offset = std::min(offset, source.text.size());
  SourcePosition position = position_of(source, offset);
  std::size_t start = source.line_starts[position.line - 1];
  std::string place = file_name + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ":";
  return painted(place, bold, colour) + " " + kind + shown_line(source.text, start) + "\n" +
         caret_indent(source.text, start, offset) + painted("^", caret_colour, colour) + "\n";
}

}  // namespace

const char* severity_name(Severity severity) {
  switch (severity) {
    case ERROR: return "error";
    case NOTE: return "note";
    case WARNING: break;
  }
  return "warning";
}

Diagnostic make_diagnostic(Severity severity, std::size_t offset, std::string message, std::size_t length) {
  Diagnostic diagnostic;
  diagnostic.severity = severity;
  diagnostic.offset = offset;
  diagnostic.message = std::move(message);
  diagnostic.length = length;
  return diagnostic;
}

DiagnosticNote make_note(std::string message, std::size_t offset, std::size_t length) {
  DiagnosticNote note;
  note.message = std::move(message);
  note.offset = offset;
  note.length = length;
  return note;
}

SourceText index_lines(std::string text, std::vector<std::size_t> carriage_returns) {
  SourceText source{std::move(text), {0}, std::move(carriage_returns)};
  for (std::size_t i = 0; i < source.text.size(); ++i)
    if (source.text[i] == '\n') source.line_starts.push_back(i + 1);
  return source;
}

SourcePosition position_of(const SourceText& source, std::size_t offset) {
  offset = std::min(offset, source.text.size());
  const std::vector<std::size_t>& starts = source.line_starts;
  // The last line that starts at or before offset.
  std::size_t line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin());
  return SourcePosition{line, offset - starts[line - 1] + 1};
}

std::size_t file_offset(const SourceText& source, std::size_t offset) {
  const std::vector<std::size_t>& returns = source.carriage_returns;
  return offset + static_cast<std::size_t>(std::upper_bound(returns.begin(), returns.end(), offset) - returns.begin());
}

FileRange file_range(const SourceText& source, std::size_t offset, std::size_t length) {
  std::size_t start = file_offset(source, offset);
  if (length == 0) return FileRange{start, 0};
  // The end maps as the last byte of the range does, plus one: a carriage
  // return just after the range stays outside it.
  return FileRange{start, file_offset(source, offset + length - 1) + 1 - start};
}

std::string format_diagnostic(const std::string& file_name, const SourceText& source, const Diagnostic& diagnostic,
                              TextColour colour) {
  std::string text =
      one_message(file_name, source, diagnostic.severity, diagnostic.message, diagnostic.offset, colour);
  for (const DiagnosticNote& note : diagnostic.notes)
    text += one_message(file_name, source, NOTE, note.message, note.offset, colour);
  return text;
}
