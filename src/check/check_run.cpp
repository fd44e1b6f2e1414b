// check_run.cpp: the run of polyprim-check. The reader records notes while
// it parses; after a syntax error the recovering read goes on to the end of
// the expression. Fatal messages come through fatal_message_hook, which
// shows them with the position being read before the library ends the
// program.
#include "check/check_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "check/coefficient_hints.h"
#include "check/diagnostics.h"
#include "check/fatal_notes.h"
#include "check/fixed_text.h"
#include "check/input_hints.h"
#include "check/shown_diagnostic.h"
#include "check/syntax_recovery.h"
#include "driver/driver.h"
#include "model/fatal.h"
#include "output/primitive.h"
#include "reader/lexer.h"
#include "reader/parser.h"
#include "reader/reader_notes.h"

namespace {

struct CheckRun {
  std::string file_name;
  std::FILE* diagnostics;
  DiagnosticsFormat format;
  TextColour colour;
  ReaderNotes notes;
  bool reading;
  int warnings;
  // Once the expression is read, its text and the place of its highest
  // power; the notes are then released, so that the expansion does not
  // carry them.
  const SourceText* source = nullptr;
  PowerPlace highest_power;
};

// The run in progress, for the fatal hook; null outside check_expression.
CheckRun* current_run = nullptr;

std::string shown_form(const CheckRun& run, const SourceText& source, const Diagnostic& diagnostic) {
  return shown_diagnostic(run.format, run.colour, run.file_name, source, diagnostic);
}

void show(CheckRun& run, const SourceText& source, const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics) {
    std::fputs(shown_form(run, source, diagnostic).c_str(), run.diagnostics);
    if (diagnostic.severity == WARNING) ++run.warnings;
  }
}

SourceText source_of(const ReaderNotes& notes) { return index_lines(notes.input, notes.carriage_returns); }

// In JSON, the one line the expansion writes on standard error itself (pow's
// overflow) is caught and shown as a warning, so that every line stays JSON.
// The floating-point fault handler writes to the descriptor and ends the
// program with status 3; its two lines stay as they are.
struct CaughtErrors {
  std::FILE* saved = nullptr;  // null: not catching
  char* text = nullptr;
  std::size_t size = 0;
};

CaughtErrors caught;

void start_catching_errors(const CheckRun& run) {
  if (run.format != JSON_FORMAT) return;
  std::FILE* stream = open_memstream(&caught.text, &caught.size);
  if (stream == nullptr) return;
  caught.saved = stderr;
  stderr = stream;
}

std::vector<Diagnostic> stop_catching_errors() {
  std::vector<Diagnostic> lines;
  if (caught.saved == nullptr) return lines;
  std::fclose(stderr);
  stderr = caught.saved;
  caught.saved = nullptr;
  std::string text(caught.text, caught.size);
  std::free(caught.text);
  caught.text = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(make_diagnostic(WARNING, no_position, text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

// Standard error is put back also when a fault unwinds the run, as it does
// in the fuzz build.
struct CatchScope {
  explicit CatchScope(const CheckRun& run) { start_catching_errors(run); }
  ~CatchScope() { stop_catching_errors(); }
  CatchScope(const CatchScope&) = delete;
  CatchScope& operator=(const CatchScope&) = delete;
};

// A fatal condition met while reading is shown at the last token read (for
// an invalid exponent, the exponent), after what the notes hold so far;
// later ones concern the whole polynomial.
void show_fatal(const char* message) {
  CheckRun& run = *current_run;
  std::size_t offset = no_position;
  if (run.reading) {
    read_rest_of_line();
    if (!run.notes.tokens.empty()) offset = run.notes.tokens.back().offset;
  }
  if (run.source != nullptr) {
    show(run, *run.source, stop_catching_errors());
    show(run, *run.source, {fatal_diagnostic(message, offset, run.highest_power)});
  } else {
    SourceText source = source_of(run.notes);
    if (run.reading) show(run, source, input_diagnostics(run.notes));
    show(run, source, {fatal_diagnostic(message, offset, highest_power(run.notes))});
  }
  std::fflush(run.diagnostics);
}

// The reader, the hook and the run are left as they were found, also when a
// fatal condition unwinds (as it does in the fuzz build).
struct RunScope {
  explicit RunScope(CheckRun& run) {
    current_run = &run;
    reader_notes = &run.notes;
    fatal_message_hook = show_fatal;
  }
  ~RunScope() {
    reader_notes = nullptr;
    fatal_message_hook = nullptr;
    current_run = nullptr;
    lexer_reset(nullptr);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
};

bool holds_quotient(const TermCell* list) {
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next)
    if (!is_term(cell->term)) return true;
  return false;
}

// What one reading found: whether it parsed, and the diagnostics about the
// text (the note on the last error when the recovering read stopped early).
struct Reading {
  bool parsed;
  std::vector<Diagnostic> diagnostics;
};

// The notes keep the whole text: for a file, its room is taken once, which
// spares the copies and the spare half of a doubling string on a long input.
void reserve_room_for_file(std::FILE* input, ReaderNotes& notes) {
  struct stat status;
  int descriptor = fileno(input);
  if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    notes.input.reserve(static_cast<std::size_t>(status.st_size));
}

// Reads one expression from input into run.notes; the parsed tree, if any,
// is in expression_root. A read error shows its diagnostic and ends the
// reading with parsed false and nothing else to show.
bool read_expression(CheckRun& run, std::FILE* input, bool whole_input, Reading& reading) {
  lexer_reset(input);
  errno = 0;
  reading.parsed = yyparse() == 0;
  bool stopped_early = !reading.parsed && recover_after_syntax_error(run.notes);
  if (std::ferror(input)) {
    std::string reason = std::strerror(errno);
    show(run, index_lines(std::string()), {make_diagnostic(ERROR, no_position, "cannot read the input: " + reason)});
    return false;
  }
  if (whole_input)
    read_rest_of_input();
  else
    read_rest_of_line();
  run.reading = false;
  reading.diagnostics = input_diagnostics(run.notes);
  if (stopped_early) note_error_limit(reading.diagnostics, max_syntax_errors);
  return true;
}

// Everything --fix may apply: the diagnostics about the text, and the
// quotients of numbers.
std::vector<Diagnostic> fixable_diagnostics(const CheckRun& run, const Reading& reading) {
  std::vector<Diagnostic> all = reading.diagnostics;
  for (const Diagnostic& quotient : quotient_diagnostics(run.notes, every_quotient))
    if (!quotient.fixits.empty()) all.push_back(quotient);
  sort_by_position(all);
  return all;
}

void release_tree(const Reading& reading) {
  if (reading.parsed) free_tree(expression_root);
  expression_root = nullptr;
}

// The fixed text as a stream, closed also when a fatal condition unwinds.
struct FixedInput {
  std::FILE* stream;
  explicit FixedInput(std::string& text) : stream(fmemopen(&text[0], text.size(), "r")) {}
  ~FixedInput() {
    if (stream != nullptr) std::fclose(stream);
  }
  FixedInput(const FixedInput&) = delete;
  FixedInput& operator=(const FixedInput&) = delete;
};

// Fixes can uncover a slip (a skipped minus before x^2 becomes -x^2), so the
// fixed text is read again and fixed again, a few rounds at most.
constexpr int fix_rounds = 4;

// --fix: the text with every fix-it applied goes to standard output once it
// reads without an error and with nothing left to fix; the warnings that no
// fix-it answers are shown. Otherwise the errors that have no fix-it are
// shown, or, where the fixes leave an error of their own, the fixed text's.
int fix_expression(CheckRun& run, Reading reading) {
  release_tree(reading);
  std::vector<Diagnostic> first = fixable_diagnostics(run, reading);
  SourceText original = source_of(run.notes);
  std::vector<Diagnostic> found = first;
  std::string text = file_text(original);
  for (int round = 0; round < fix_rounds && has_fixits(found); ++round) {
    text = with_fixits_applied(source_of(run.notes), found);
    FixedInput fixed(text);
    if (fixed.stream == nullptr) return 1;
    run.notes = ReaderNotes();
    reader_notes = &run.notes;
    run.reading = true;
    bool read = read_expression(run, fixed.stream, true, reading);
    reader_notes = nullptr;
    if (!read) return 1;
    release_tree(reading);
    found = fixable_diagnostics(run, reading);
  }
  std::vector<Diagnostic> unfixed = without_fixits(first);
  if (reading.parsed && !has_fixits(found)) {
    show(run, original, warnings_of(unfixed));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (count_errors(unfixed) > 0) {
    show(run, original, unfixed);
    return 1;
  }
  run.file_name += " (fixed)";
  show(run, source_of(run.notes), errors_of(found));
  return 1;
}

}  // namespace

int check_expression(std::FILE* input, const std::string& file_name, const CheckOptions& options,
                     std::FILE* diagnostics, PrintedPrimitive* printed) {
  CheckRun run{file_name, diagnostics, options.format, chosen_colour(options), ReaderNotes(), true, 0, nullptr, PowerPlace()};
  RunScope scope(run);
  // The same tree as polyprim's: beyond the streaming limit the merging in
  // plain doubles follows the tree's shape, down to the last digits.
  settle_run_mode(every_path);
  Reading reading;
  reserve_room_for_file(input, run.notes);
  if (!read_expression(run, input, options.fix, reading)) return 1;
  reader_notes = nullptr;
  if (options.fix) return fix_expression(run, reading);
  if (!reading.parsed) {
    SourceText source = source_of(run.notes);
    // The quotients of numbers are slips with a sure fix, shown with the rest.
    show(run, source, fixable_diagnostics(run, reading));
    return 1;
  }
  std::vector<Diagnostic> quotients = quotient_diagnostics(run.notes);
  run.highest_power = highest_power(run.notes);
  SourceText source = index_lines(std::move(run.notes.input), std::move(run.notes.carriage_returns));
  run.notes = ReaderNotes();
  run.source = &source;
  show(run, source, reading.diagnostics);

  TermCell* list = nullptr;
  {
    CatchScope catching(run);
    list = expand_parsed_expression();
    show(run, source, stop_catching_errors());
  }
  if (holds_quotient(list)) show(run, source, quotients);
  show(run, source, value_range_diagnostics(list));
  // Above the order limit the writer refuses the polynomial, digits and all.
  if (max_degree(list) <= max_order) show(run, source, coefficient_diagnostics(list, options.digits));
  write_primitive(list, options.digits);
  if (printed != nullptr) *printed = printed_primitive(list, options.digits);
  free_terms(list);
  return options.strict && run.warnings > 0 ? 1 : 0;
}

int report_unreadable_input(const std::string& file_name, const std::string& reason, const CheckOptions& options,
                            std::FILE* diagnostics) {
  CheckRun run{file_name, diagnostics, options.format, chosen_colour(options), ReaderNotes(), false, 0, nullptr, PowerPlace()};
  show(run, index_lines(std::string()), {make_diagnostic(ERROR, no_position, "cannot open the input: " + reason)});
  return 1;
}
