// fatal_notes.cpp: recognises polyprim's fatal messages by how they begin
// (their text is polyprim's and stays as it is), and adds the rule behind
// each: the exponent's range, the primitive's largest order.
#include "check/fatal_notes.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "check/token_text.h"
#include "model/node.h"
#include "output/primitive.h"

namespace {

bool starts_with(const std::string& text, const char* start) { return text.compare(0, std::strlen(start), start) == 0; }

// One line: the order message's two lines are joined, its line ends dropped.
std::string one_line_message(const char* message) {
  std::string text = message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

// A product of many factors (x*x*...*x) has no power to point at.
PowerPlace highest_power(const ReaderNotes& notes) {
  PowerPlace place;
  double largest = -1.0;
  for (std::size_t i = 1; i < notes.tokens.size(); ++i) {
    if (notes.tokens[i].token != NUMBER || notes.tokens[i - 1].token != '^') continue;
    double value = std::strtod(token_text(notes, i).c_str(), nullptr);
    if (value <= largest) continue;
    largest = value;
    place.offset = notes.tokens[i - 1].offset;
    place.length = token_end(notes.tokens[i]) - place.offset;
  }
  return place;
}

Diagnostic fatal_diagnostic(const char* message, std::size_t offset, PowerPlace highest) {
  Diagnostic diagnostic = make_diagnostic(ERROR, offset, one_line_message(message));
  if (offset != no_position) diagnostic.length = 1;
  // "Exponent N is out of range" states the limit itself.
  if (starts_with(diagnostic.message, "Integer coefficients only") ||
      starts_with(diagnostic.message, "Positive coefficients only")) {
    diagnostic.notes.push_back(
        make_note("an exponent is a whole number from 0 to " + std::to_string(largest_exponent)));
  } else if (starts_with(diagnostic.message, "Polynomial is of order")) {
    DiagnosticNote note = make_note("a primitive holds order " + std::to_string(max_order) + " at most");
    if (highest.offset != no_position) {
      note.message += "; the highest power is here";
      note.offset = highest.offset;
      note.length = highest.length;
    }
    diagnostic.notes.push_back(note);
  }
  return diagnostic;
}
