// fixed_text.cpp: applies fix-its. Offsets are mapped to the file's bytes
// first, so that a file with CR LF line ends keeps them.
#include "check/fixed_text.h"

#include <algorithm>

// Rebuilds the file's bytes by putting each dropped carriage return back where carriage_returns
// records it, so the offsets from file_range index this string directly.
std::string file_text(const SourceText& source) {
  std::string text;
  text.reserve(source.text.size() + source.carriage_returns.size());
  std::size_t next_return = 0;
  // Runs one step past the last character, since a carriage return that ended the file is recorded
  // at text.size().
  for (std::size_t i = 0; i <= source.text.size(); ++i) {
    // Several returns in a row share one offset, hence a loop. For "a\r\nb" the text is "a\nb"
    // with a return at 1, so '\r' goes in before the '\n'.
    while (next_return < source.carriage_returns.size() && source.carriage_returns[next_return] == i) {
      text += '\r';
      ++next_return;
    }
    if (i < source.text.size()) text += source.text[i];
  }
  return text;
}

std::string with_fixits_applied(const SourceText& source, const std::vector<Diagnostic>& diagnostics) {
  std::vector<FixIt> edits;
  for (const Diagnostic& diagnostic : diagnostics)
    for (const FixIt& fixit : diagnostic.fixits) {
      FileRange range = file_range(source, fixit.offset, fixit.length);
      edits.push_back(FixIt{range.offset, range.length, fixit.replacement});
    }
  // An insertion goes before a replacement that starts at the same place.
  std::stable_sort(edits.begin(), edits.end(), [](const FixIt& a, const FixIt& b) {
    // In the other order, the replacement would move copied past the insertion's offset and the
    // insertion would be dropped. Ties keep the diagnostics' order.
    return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
  });
  std::string text = file_text(source);
  std::string fixed;
  std::size_t copied = 0;  // text before this is in fixed
  for (const FixIt& edit : edits) {
    // The earlier edit wins an overlap: after [2, 5) is applied copied is 5, so an edit at 4 is
    // skipped while one at 5 still applies.
    if (edit.offset < copied || edit.offset + edit.length > text.size()) continue;
    fixed.append(text, copied, edit.offset - copied);
    fixed += edit.replacement;
    copied = edit.offset + edit.length;
  }
  fixed.append(text, copied, std::string::npos);
  return fixed;
}

bool has_fixits(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& diagnostic) { return !diagnostic.fixits.empty(); });
}

std::vector<Diagnostic> without_fixits(const std::vector<Diagnostic>& diagnostics) {
  std::vector<Diagnostic> kept;
  for (const Diagnostic& diagnostic : diagnostics)
    if (diagnostic.fixits.empty()) kept.push_back(diagnostic);
  return kept;
}

// Selects by the diagnostic's own severity; attached notes stay with it and are not examined.
std::vector<Diagnostic> errors_of(const std::vector<Diagnostic>& diagnostics) {
  std::vector<Diagnostic> kept;
  for (const Diagnostic& diagnostic : diagnostics)
    if (diagnostic.severity == ERROR) kept.push_back(diagnostic);
  return kept;
}

std::size_t count_errors(const std::vector<Diagnostic>& diagnostics) { return errors_of(diagnostics).size(); }
