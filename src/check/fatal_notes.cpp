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

// The exponent with the largest value after a '^', which made the order;
// no_position when there is none (a product of many factors).
std::size_t largest_power(const ReaderNotes& notes) {
  std::size_t best = no_position;
  double largest = -1.0;
  for (std::size_t i = 1; i < notes.tokens.size(); ++i) {
    if (notes.tokens[i].token != NUMBER || notes.tokens[i - 1].token != '^') continue;
    double value = std::strtod(token_text(notes, i).c_str(), nullptr);
    if (value > largest) {
      largest = value;
      best = i;
    }
  }
  return best;
}

}  // namespace

Diagnostic fatal_diagnostic(const ReaderNotes& notes, const char* message, std::size_t offset) {
  Diagnostic diagnostic = make_diagnostic(ERROR, offset, one_line_message(message));
  if (offset != no_position && offset < notes.input.size()) diagnostic.length = 1;
  // "Exponent N is out of range" states the limit itself.
  if (starts_with(diagnostic.message, "Integer coefficients only") ||
      starts_with(diagnostic.message, "Positive coefficients only")) {
    diagnostic.notes.push_back(
        make_note("an exponent is a whole number from 0 to " + std::to_string(largest_exponent)));
  } else if (starts_with(diagnostic.message, "Polynomial is of order")) {
    DiagnosticNote note = make_note("a primitive holds order " + std::to_string(max_order) + " at most");
    std::size_t power = largest_power(notes);
    if (power != no_position) {
      note.message += "; the highest power is here";
      note.offset = notes.tokens[power - 1].offset;
      note.length = token_end(notes.tokens[power]) - note.offset;
    }
    diagnostic.notes.push_back(note);
  }
  return diagnostic;
}
