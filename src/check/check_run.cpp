// check_run.cpp: the run of polyprim-check. The reader records notes while
// it parses; fatal messages come through fatal_message_hook, which shows them
// with the position being read before the library ends the program.
#include "check/check_run.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "check/coefficient_hints.h"
#include "check/diagnostics.h"
#include "check/input_hints.h"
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
  ReaderNotes notes;
  bool reading;
  int warnings;
};

// The run in progress, for the fatal hook; null outside check_expression.
CheckRun* current_run = nullptr;

void show(CheckRun& run, const SourceText& source, const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics) {
    std::fputs(format_diagnostic(run.file_name, source, diagnostic).c_str(), run.diagnostics);
    if (diagnostic.severity == WARNING) ++run.warnings;
  }
}

// One line: the order message's two lines are joined, its line ends dropped.
std::string one_line_message(const char* message) {
  std::string text = message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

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
  SourceText source = index_lines(run.notes.input);
  if (run.reading) show(run, source, input_diagnostics(run.notes));
  show(run, source, {Diagnostic{ERROR, offset, one_line_message(message)}});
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

}  // namespace

int check_expression(std::FILE* input, const std::string& file_name, const CheckOptions& options,
                     std::FILE* diagnostics, PrintedPrimitive* printed) {
  CheckRun run{file_name, diagnostics, ReaderNotes(), true, 0};
  RunScope scope(run);
  lexer_reset(input);
  // The same tree as polyprim's: beyond the streaming limit the merging in
  // plain doubles follows the tree's shape, down to the last digits.
  settle_run_mode(every_path);
  errno = 0;
  bool parsed = yyparse() == 0;
  if (std::ferror(input)) {
    std::string reason = std::strerror(errno);
    show(run, index_lines(std::string()), {Diagnostic{ERROR, no_position, "cannot read the input: " + reason}});
    return 1;
  }
  read_rest_of_line();
  run.reading = false;
  reader_notes = nullptr;
  SourceText source = index_lines(run.notes.input);
  show(run, source, input_diagnostics(run.notes));
  if (!parsed) return 1;

  TermCell* list = expand_parsed_expression();
  if (holds_quotient(list)) show(run, source, quotient_diagnostics(run.notes));
  // Above the order limit the writer refuses the polynomial, digits and all.
  if (max_degree(list) <= max_order) show(run, source, coefficient_diagnostics(list, options.digits));
  write_primitive(list, options.digits);
  if (printed != nullptr) *printed = printed_primitive(list, options.digits);
  free_terms(list);
  return options.strict && run.warnings > 0 ? 1 : 0;
}
