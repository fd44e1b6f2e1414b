// driver_paths_test.cpp: the program and the tree-only program on the same
// random inputs, whole processes: standard output, standard error and exit
// status must match byte for byte wherever the exact merging path or the
// streaming path is taken. A program of its own, run by CTest as one
// differential test, since it runs thousands of processes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "algebra/path_choice.h"
#include "reader/parser.h"
#include "reader/scanner_input.h"
#include "support/random_expression.h"

namespace {

struct RunResult {
  std::string out;
  std::string err;
  int status;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

RunResult run(const char* program, const std::string& input_path, const std::string& work) {
  std::string command = std::string(program) + " < " + input_path + " > " + work + ".out 2> " + work + ".err";
  int raw = std::system(command.c_str());
  return RunResult{read_file(work + ".out"), read_file(work + ".err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

bool takes_exact_path(const std::string& input, std::uint64_t tree_limit) {
  ScannerInput feed(input);
  // Identifier messages of this in-process parse are not under test here.
  std::fflush(stdout);
  if (yyparse() != 0) return false;
  TreeFacts facts = analyse_tree(expression_root);
  free_tree(expression_root);
  expression_root = nullptr;
  return merge_is_exact(facts) && facts.root.count <= tree_limit;
}

ExpansionPath path_taken(const std::string& input, std::uint64_t tree_limit) {
  ScannerInput feed(input);
  std::fflush(stdout);
  if (yyparse() != 0) return TREE_PATH;
  // As the driver decides: without a product of sums, no analysis.
  ExpansionPath path = TREE_PATH;
  if (expression_multiplies_sums) {
    TreeFacts facts = analyse_tree(expression_root);
    if (facts.root.count <= tree_limit) path = choose_expansion_path(facts, every_path);
  }
  free_tree(expression_root);
  expression_root = nullptr;
  return path;
}

enum Selection {
  MERGE_PROVEN_EXACT,  // merging is proven exact, whichever path the program takes
  STREAM_TAKEN,        // the program streams
};

struct PathsCase {
  const char* what;
  ExpressionMaker maker;
  Selection selection;
  int cases;  // compared inputs
};

bool selected(Selection selection, const std::string& input) {
  constexpr std::uint64_t tree_limit = 20000;  // summands the tree program expands quickly
  switch (selection) {
    case MERGE_PROVEN_EXACT: return takes_exact_path(input, tree_limit);
    case STREAM_TAKEN: return path_taken(input, tree_limit) == STREAM_PATH;
  }
  return false;
}

const PathsCase paths_cases[] = {
    {"exact_merging", dyadic_expressions(8, true), MERGE_PROVEN_EXACT, 400},
    // Decimal literals, tiny terms, nested powers. Inputs that could overflow
    // stay on the tree, so both programs trap alike there.
    {"streaming", decimal_expressions(21), STREAM_TAKEN, 1500},
    // Powers of sums above 34: wrapped binomials, in the tree's grouping.
    {"wrapped_powers", wrapped_expressions(22), STREAM_TAKEN, 400},
};

// CTest lists a row by its name, not its bytes.
void PrintTo(const PathsCase& c, std::ostream* out) { *out << c.what; }

// One row per CTest test, so that the rows run side by side.
class DriverPaths : public testing::TestWithParam<PathsCase> {};

TEST_P(DriverPaths, SameBytesAndStatusAsTheTreeProgram) {
  PathsCase c = GetParam();
  char directory_template[] = "/tmp/polyprim_paths_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(directory_template));
  const std::string directory = directory_template;
  const std::string input_path = directory + "/input";
  int compared = 0;
  int refused_orders = 0;
  int identifier_messages = 0;
  while (compared < c.cases) {
    std::string input = c.maker.input();
    if (!selected(c.selection, input)) continue;
    std::ofstream(input_path, std::ios::binary) << input << "\n";
    RunResult fast = run(POLYPRIM_PROGRAM, input_path, directory + "/fast");
    RunResult tree = run(POLYPRIM_TREE_PROGRAM, input_path, directory + "/tree");
    ++compared;
    if (tree.status == 1) ++refused_orders;
    if (tree.out.find("Identifier not found") != std::string::npos) ++identifier_messages;
    EXPECT_EQ(tree.out, fast.out) << input;
    EXPECT_EQ(tree.err, fast.err) << input;
    EXPECT_EQ(tree.status, fast.status) << input;
  }
  for (const char* name : {"/input", "/fast.out", "/fast.err", "/tree.out", "/tree.err"})
    std::remove((directory + name).c_str());
  rmdir(directory.c_str());
  // Both exits, and the identifier message where drawn, must have been among
  // the cases.
  EXPECT_GT(refused_orders, 5);
  if (c.maker.unknown_identifiers) {
    EXPECT_GT(identifier_messages, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, DriverPaths, testing::ValuesIn(paths_cases),
                         [](const testing::TestParamInfo<PathsCase>& row) { return std::string(row.param.what); });

}  // namespace
