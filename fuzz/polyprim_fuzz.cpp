// polyprim_fuzz.cpp: libFuzzer entry point: arbitrary bytes through the whole
// program (scanner, parser, expansion, term list, writer) in one process.
// Each input runs as the program runs it, with the term-by-term expansion
// only, with each faithful path (exact merging, streaming) allowed beside the
// tree, and on the first two once more with one of the record allocations
// that run made failing, chosen by the input's hash, so that every allocation
// site's failure path is reached. Beyond a crash, a run is wrong when its
// status and the end of its output do not match, when a run that wrote a
// primitive leaves a record unreleased, or when a faithful path's output,
// status or fault differs from the tree's (unless the tree ran out of memory).
// Where the order message is proven before expanding, the term-by-term run,
// unless it ran out of its records, must give the same bytes and status.
// Where an exponent passes the limit, the one the mirror finds before
// expanding must be the one the term-by-term run reports, unless that run
// ran out of its records or faulted first, which it must not where the
// mirror proves that nothing comes first.
// Then polyprim-check reads the same bytes: every position it reports must
// lie within the input, and its standard output must be the program's less
// the message lines. Its reading recovers after a syntax error, so the
// positions of every error are checked; and where --fix succeeds, its text
// must fix to itself and read without a syntax error.
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fenv.h>
#include <string>
#include <vector>

#include "algebra/exponent_certainty.h"
#include "algebra/order_certainty.h"
#include "algebra/stream_threads.h"
#include "algebra/tree_facts.h"
#include "check/check_run.h"
#include "check/diagnostics_json.h"
#include "fuzz/fuzz_hooks.h"
#include "driver/driver.h"
#include "reader/lexer.h"
#include "reader/parser.h"

namespace {

struct Outcome {
  int status;
  bool faulted;
  long allocations;
  std::string output;
};

const char* const primitive_ends[] = {"END_PLANE\n", "END_QUADRIC\n", "END_QUARTIC\n", "END_POLY\n"};

const char* const allocation_messages[] = {
    "Failed to allocate a node\n", "Failed to allocate a value node\n", "Failed to allocate list node\n"};

// How the last line of a run that ends with status 1 begins (the order
// message is two lines: its second). "Bad node type" is left out on purpose:
// no input can put a kind the printer lacks into a tree.
const char* const status_one_ends[] = {
    "{ Failed to parse the expression }\n", "Failed to allocate a node\n",
    "Failed to allocate a value node\n",    "Failed to allocate list node\n",
    "Positive coefficients only, ",         "Integer coefficients only, ",
    "that can be handled at one time.\n",   "Exponent ",
};

[[noreturn]] void report(const char* what, const Outcome& outcome) {
  std::size_t shown = outcome.output.size() < 400 ? 0 : outcome.output.size() - 400;
  std::fprintf(stderr, "polyprim_fuzz: %s (status %d)\n--- end of output ---\n%s\n", what, outcome.status,
               outcome.output.c_str() + shown);
  std::abort();
}

bool ends_with(const std::string& text, const char* end) {
  std::size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

std::string last_line(const std::string& text) {
  if (text.empty()) return text;
  std::size_t start = text.rfind('\n', text.size() - 2);
  return start == std::string::npos ? text : text.substr(start + 1);
}

bool last_line_starts_with_one_of(const std::string& text, const char* const* begin, const char* const* end) {
  std::string line = last_line(text);
  for (const char* const* prefix = begin; prefix != end; ++prefix)
    if (line.compare(0, std::strlen(*prefix), *prefix) == 0) return true;
  return false;
}

// One run's input as a stream, and standard output caught in memory. The
// stream writes through the address of output and output_size, so a capture
// stays where it was opened.
struct Capture {
  std::FILE* input;
  std::FILE* saved_stdout;
  char* output;
  std::size_t output_size;
};

// A zero byte ends the input as the end of the file does, and fmemopen may
// refuse an empty buffer.
std::FILE* open_input(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t empty[1] = {0};
  if (size == 0) {
    data = empty;
    size = 1;
  }
  std::FILE* input = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (input == nullptr) std::abort();
  return input;
}

void open_capture(Capture& capture, const std::uint8_t* data, std::size_t size) {
  capture.input = open_input(data, size);
  capture.output = nullptr;
  capture.output_size = 0;
  capture.saved_stdout = stdout;
  stdout = open_memstream(&capture.output, &capture.output_size);
  if (stdout == nullptr) std::abort();
}

// Restores standard output and returns what the run wrote there.
std::string close_capture(Capture& capture) {
  std::fclose(stdout);
  stdout = capture.saved_stdout;
  std::fclose(capture.input);
  std::string output(capture.output, capture.output_size);
  std::free(capture.output);
  return output;
}

// Fresh records (allocation fail_at failing, none for 0), no fault seen yet,
// and operator new counted.
void begin_run(long fail_at) {
  reset_record_heap(fail_at);
  reset_float_faults();
  start_new_budget();
}

// A fatal message can end a run inside the expansion, with traps still on.
void end_run() {
  stop_new_budget();
  fedisableexcept(FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
}

Outcome run_once(const std::uint8_t* data, std::size_t size, PathSet allowed, long fail_at) {
  Capture capture;
  open_capture(capture, data, size);
  lexer_reset(capture.input);
  Outcome outcome{-1, false, 0, std::string()};
  begin_run(fail_at);
  try {
    run_program(allowed);
  } catch (const RunEnded& ended) {
    outcome.status = ended.status;
  }
  end_run();
  outcome.output = close_capture(capture);
  outcome.faulted = float_fault_seen();
  outcome.allocations = records_allocated();
  if (outcome.status == 0 && !outcome.faulted && records_live() != 0) report("records left after a primitive", outcome);
  release_all_records();
  return outcome;
}

// Reads the input as the program does, with the parse's own messages
// dropped, and gives the parsed tree to look_at: what it returns, or
// nothing when an invalid exponent or exhausted records end the parse.
template <typename Result, typename Look>
Result look_at_parse(const std::uint8_t* data, std::size_t size, Result nothing, const Look& look_at) {
  std::FILE* input = open_input(data, size);
  std::FILE* saved_stdout = stdout;
  stdout = std::fopen("/dev/null", "w");
  if (stdout == nullptr) std::abort();
  reset_record_heap(0);
  lexer_reset(input);
  Result result = nothing;
  try {
    if (yyparse() == 0) result = look_at(expression_root);
  } catch (const RunEnded&) {
  }
  release_all_records();
  std::fclose(stdout);
  stdout = saved_stdout;
  std::fclose(input);
  return result;
}

// The order refused before expanding, 0 when the input expands.
int proven_order(const std::uint8_t* data, std::size_t size) {
  return look_at_parse(data, size, 0, [](const Node* root) {
    return expression_multiplies_sums ? certain_refused_order(analyse_tree(root)) : 0;
  });
}

// What the mirror finds of the first exponent past the limit.
ExponentOutcome mirrored_exponent(const std::uint8_t* data, std::size_t size) {
  return look_at_parse(data, size, ExponentOutcome{0, false},
                       [](const Node* root) { return first_exponent_past_limit(root); });
}

bool ran_out_of_memory(const Outcome& outcome) {
  if (outcome.status != 1) return false;
  for (const char* message : allocation_messages)
    if (ends_with(outcome.output, message)) return true;
  return false;
}

void check_proven_order(int order, const Outcome& plain, const Outcome& tree) {
  char message[160];
  std::snprintf(message, sizeof message,
                "Polynomial is of order %d, this would require more memory\nthat can be handled at one time.\n", order);
  if (plain.status != 1 || !ends_with(plain.output, message)) report("a proven order was not written", plain);
  if (tree.faulted) report("a proven order, but the expansion faulted", tree);
  if (ran_out_of_memory(tree)) return;
  if (tree.status != plain.status || tree.output != plain.output)
    report("a proven order differs from the expansion's output", tree);
}

void check_mirrored_exponent(const ExponentOutcome& mirrored, const Outcome& tree) {
  if (mirrored.exponent == 0) return;
  if (mirrored.certain && tree.faulted) report("a certain exponent, but the expansion faulted", tree);
  if (tree.faulted || ran_out_of_memory(tree)) return;
  char message[160];
  std::snprintf(message, sizeof message, "Exponent %d is out of range, 32767 is the largest\n", mirrored.exponent);
  if (tree.status != 1 || !ends_with(tree.output, message))
    report("the mirrored exponent differs from the expansion's", tree);
}

void check_plain_run(const Outcome& outcome) {
  if (outcome.faulted) return;  // status 3; standard output is never flushed then
  switch (outcome.status) {
    case 0:
      for (const char* end : primitive_ends)
        if (ends_with(outcome.output, end)) return;
      report("status 0 without a primitive at the end", outcome);
    case 1:
      if (last_line_starts_with_one_of(outcome.output, std::begin(status_one_ends), std::end(status_one_ends))) return;
      report("status 1 without a known message at the end", outcome);
    default:
      report("unexpected status", outcome);
  }
}

void check_failed_allocation(const Outcome& outcome) {
  if (outcome.faulted) return;
  if (outcome.status != 1) report("a failed allocation did not end with status 1", outcome);
  for (const char* message : allocation_messages)
    if (ends_with(outcome.output, message)) return;
  report("a failed allocation did not end with its message", outcome);
}

// A path that is taken only where it gives the tree's bytes must give them.
void check_same_as_tree(const Outcome& outcome, const Outcome& tree, const char* path) {
  if (ran_out_of_memory(tree) || ran_out_of_memory(outcome)) return;
  bool same = outcome.faulted == tree.faulted &&
              (outcome.faulted || (outcome.status == tree.status && outcome.output == tree.output));
  if (same) return;
  std::fprintf(stderr, "polyprim_fuzz: the %s path differs from the tree; the tree's run:\n", path);
  report("a faithful path gave other bytes", outcome);
}

std::uint64_t hash_bytes(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  return hash;
}

// The lines that polyprim writes as messages and polyprim-check shows on
// standard error instead: how each begins.
const char* const message_line_starts[] = {
    "Identifier not found: '",    "Syntax error\n",        "Parser stack overflow\n",
    "{ Failed to parse the expression }\n", "Failed to allocate ", "Positive coefficients only, ",
    "Integer coefficients only, ", "Exponent ",             "Polynomial is of order ",
    "that can be handled at one time.\n",   "Bad node type\n",
};

std::string without_message_lines(const std::string& output) {
  std::string kept;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    std::string line = output.substr(start, end - start);
    bool message = false;
    for (const char* prefix : message_line_starts)
      if (line.compare(0, std::strlen(prefix), prefix) == 0) message = true;
    if (!message) kept += line;
    start = end;
  }
  return kept;
}

// The lines as the scanner sees them: carriage returns removed, nothing from
// a Ctrl-Z on.
std::vector<std::size_t> line_lengths(const std::uint8_t* data, std::size_t size) {
  std::vector<std::size_t> lengths(1, 0);
  for (std::size_t i = 0; i < size && data[i] != 26; ++i) {
    if (data[i] == '\r') continue;
    if (data[i] == '\n')
      lengths.push_back(0);
    else
      ++lengths.back();
  }
  return lengths;
}

// Every "<fuzz>:LINE:COLUMN: " names a line of the input and a column within
// it or just after its end.
void check_positions(const std::string& diagnostics, const std::vector<std::size_t>& lengths) {
  const std::string tag = "\n<fuzz>:";
  std::string text = "\n" + diagnostics;
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
    unsigned long line = 0;
    unsigned long column = 0;
    if (std::sscanf(text.c_str() + at + tag.size(), "%lu:%lu: ", &line, &column) != 2) continue;
    if (line < 1 || line > lengths.size() || column < 1 || column > lengths[line - 1] + 1) {
      std::fprintf(stderr, "polyprim_fuzz: position %lu:%lu outside the input\n%s", line, column, diagnostics.c_str());
      std::abort();
    }
  }
}

// One run of polyprim-check --fix (or of its plain reading, for the
// diagnostics of a fixed text): status, standard output and standard error.
struct CheckOutcome {
  int status;
  bool faulted;
  std::string output;
  std::string shown;
};

CheckOutcome run_check(const std::uint8_t* data, std::size_t size, bool fix, DiagnosticsFormat format = TEXT_FORMAT) {
  Capture capture;
  open_capture(capture, data, size);
  char* shown = nullptr;
  std::size_t shown_size = 0;
  std::FILE* diagnostics = open_memstream(&shown, &shown_size);
  if (diagnostics == nullptr) std::abort();
  CheckOptions options;
  options.fix = fix;
  options.format = format;
  CheckOutcome outcome{-1, false, std::string(), std::string()};
  begin_run(0);
  try {
    outcome.status = check_expression(capture.input, "<fuzz>", options, diagnostics);
  } catch (const RunEnded& ended) {
    outcome.status = ended.status;
  }
  end_run();
  std::fclose(diagnostics);
  outcome.output = close_capture(capture);
  outcome.shown.assign(shown, shown_size);
  std::free(shown);
  outcome.faulted = float_fault_seen();
  if (outcome.status == 0 && !outcome.faulted && records_live() != 0) {
    std::fprintf(stderr, "polyprim_fuzz: polyprim-check%s left records\n", fix ? " --fix" : "");
    std::abort();
  }
  release_all_records();
  return outcome;
}

void check_reading(const std::uint8_t* data, std::size_t size, const Outcome& plain) {
  CheckOutcome checked = run_check(data, size, false);
  check_positions(checked.shown, line_lengths(data, size));
  if (checked.faulted || plain.faulted) return;
  Outcome outcome{checked.status, checked.faulted, 0, checked.output};
  if (outcome.status != plain.status) report("polyprim-check ended with another status", outcome);
  if (outcome.output != without_message_lines(plain.output)) report("polyprim-check wrote other output", outcome);
}

[[noreturn]] void report_fix(const char* what, const CheckOutcome& fixed, const CheckOutcome& again) {
  std::fprintf(stderr, "polyprim_fuzz: %s\n--- fixed text ---\n%s\n--- read again (status %d) ---\n%s%s\n", what,
               fixed.output.c_str(), again.status, again.shown.c_str(), again.output.c_str());
  std::abort();
}

// --fix: where it succeeds, its text is a fixed point (fixed again it stays
// the same, with status 0) and reads without a syntax error.
void check_fix(const std::uint8_t* data, std::size_t size) {
  CheckOutcome fixed = run_check(data, size, true);
  if (fixed.status != 0) {
    if (!fixed.output.empty()) report_fix("a failed --fix wrote text", fixed, fixed);
    return;
  }
  const auto* text = reinterpret_cast<const std::uint8_t*>(fixed.output.data());
  CheckOutcome again = run_check(text, fixed.output.size(), true);
  if (again.status != 0 || again.output != fixed.output) report_fix("the fixed text fixes again", fixed, again);
  // In JSON the input's own text stays inside escaped strings, so it cannot
  // pass for a severity; the text form shows source lines that might.
  if (!has_json_diagnostics) return;
  CheckOutcome read = run_check(text, fixed.output.size(), false, JSON_FORMAT);
  if (read.shown.find("\"severity\":\"error\",\"message\":\"syntax error") != std::string::npos ||
      read.shown.find("\"severity\":\"error\",\"message\":\"parser stack overflow") != std::string::npos)
    report_fix("the fixed text has a syntax error", fixed, read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The budget of operator new is counted without a lock, and a failing
  // allocation must fall at the same place in every run: one thread.
  forced_stream_threads = 1;
  Outcome plain = run_once(data, size, every_path, 0);
  check_plain_run(plain);
  Outcome tree = run_once(data, size, tree_path_only, 0);
  check_plain_run(tree);
  Outcome streamed = run_once(data, size, tree_path_only | path_bit(STREAM_PATH), 0);
  check_plain_run(streamed);
  check_same_as_tree(streamed, tree, "streaming");
  Outcome merged = run_once(data, size, tree_path_only | path_bit(EXACT_MERGE_PATH), 0);
  check_plain_run(merged);
  check_same_as_tree(merged, tree, "exact merging");
  int order = proven_order(data, size);
  if (order != 0) check_proven_order(order, plain, tree);
  check_mirrored_exponent(mirrored_exponent(data, size), tree);
  check_reading(data, size, plain);
  check_fix(data, size);
  std::uint64_t hash = hash_bytes(data, size);
  const bool on_tree = (hash & 1) != 0;
  const Outcome& chosen = on_tree ? tree : plain;
  if (chosen.faulted || chosen.allocations == 0) return 0;
  long fail_at = 1 + static_cast<long>((hash >> 1) % static_cast<std::uint64_t>(chosen.allocations));
  check_failed_allocation(run_once(data, size, on_tree ? tree_path_only : every_path, fail_at));
  return 0;
}
