// driver_paths_test.cpp: the program and the tree-only program on the same
// random inputs, whole processes: standard output, standard error and exit
// status must match byte for byte wherever the exact merging path or the
// streaming path is taken.
#include "driver/driver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Draws random expressions, keeps those whose path is of interest, and feeds each kept one to two
// executables through the shell. The choice is made in this process by parsing the text and
// analysing its tree, which goes through the parser's globals, so one input is handled at a time.
// Output is captured in files of a temporary directory, read back and compared. Counters of
// special outcomes then show that the sample was varied enough to mean something.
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

// work is a path prefix, so each program needs its own or the second run overwrites the first
// one's output. std::system returns once the command has ended, so both files are complete when
// read.
RunResult run(const char* program, const std::string& input_path, const std::string& work) {
  std::string command = std::string(program) + " < " + input_path + " > " + work + ".out 2> " + work + ".err";
  int raw = std::system(command.c_str());
  // -1 lies outside the 0 to 255 of real exit statuses, so a command that did not exit normally
  // cannot pass for one that did.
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
  // The facts are read after the tree is freed, so they must stand without it. The limit on the
  // count keeps out inputs that the tree program would expand too slowly.
  return merge_is_exact(facts) && facts.root.count <= tree_limit;
}

ExpansionPath path_taken(const std::string& input, std::uint64_t tree_limit) {
  ScannerInput feed(input);
  std::fflush(stdout);
  if (yyparse() != 0) return TREE_PATH;
  if (!expression_multiplies_sums) return TREE_PATH;
  TreeFacts facts = analyse_tree(expression_root);
  free_tree(expression_root);
  expression_root = nullptr;
  // An input over the limit is reported as TREE_PATH whatever the program would choose, which
  // makes the streaming test skip it.
  return facts.root.count <= tree_limit ? choose_expansion_path(facts, every_path) : TREE_PATH;
}

TEST(DriverPaths, SameBytesAndStatusAsTheTreeProgram) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char directory_template[] = "/tmp/polyprim_paths_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(directory_template));
  const std::string directory = directory_template;
  ExpressionMaker maker = dyadic_expressions(8, true);
  int compared = 0;
  int refused_orders = 0;
  int identifier_messages = 0;
  while (compared < 400) {
    std::string input = maker.input();
    // Skipped inputs do not count towards the 400, so the loop runs until that many have really
    // been compared.
    if (!takes_exact_path(input, 20000)) continue;
    const std::string input_path = directory + "/input";
    // The temporary stream is closed at the end of this statement, which flushes the input before
    // either program opens it.
    std::ofstream(input_path, std::ios::binary) << input << "\n";
    RunResult merged = run(POLYPRIM_PROGRAM, input_path, directory + "/merged");
    RunResult tree = run(POLYPRIM_TREE_PROGRAM, input_path, directory + "/tree");
    ++compared;
    if (tree.status == 1) ++refused_orders;
    if (tree.out.find("Identifier not found") != std::string::npos) ++identifier_messages;
    EXPECT_EQ(tree.out, merged.out) << input;
    EXPECT_EQ(tree.err, merged.err) << input;
    EXPECT_EQ(tree.status, merged.status) << input;
  }
  std::remove((directory + "/input").c_str());
  for (const char* name : {"/merged.out", "/merged.err", "/tree.out", "/tree.err"})
    std::remove((directory + name).c_str());
  // rmdir removes only an empty directory, so the captured files have to go first.
  rmdir(directory.c_str());
  // Both exits and the identifier message must have been among the cases.
  EXPECT_GT(refused_orders, 5);
  EXPECT_GT(identifier_messages, 5);
}

// Decimal literals, tiny terms, nested powers: the streaming path. Inputs
// that could overflow stay on the tree, so both programs trap alike there.
TEST(DriverPaths, StreamingGivesTheTreeProgramsBytes) {
  char directory_template[] = "/tmp/polyprim_stream_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(directory_template));
  const std::string directory = directory_template;
  ExpressionMaker maker = decimal_expressions(21);
  int compared = 0;
  int refused_orders = 0;
  while (compared < 1500) {
    std::string input = maker.input();
    if (path_taken(input, 20000) != STREAM_PATH) continue;
    const std::string input_path = directory + "/input";
    std::ofstream(input_path, std::ios::binary) << input << "\n";
    RunResult streamed = run(POLYPRIM_PROGRAM, input_path, directory + "/streamed");
    RunResult tree = run(POLYPRIM_TREE_PROGRAM, input_path, directory + "/tree");
    ++compared;
    if (tree.status == 1) ++refused_orders;
    EXPECT_EQ(tree.out, streamed.out) << input;
    EXPECT_EQ(tree.err, streamed.err) << input;
    EXPECT_EQ(tree.status, streamed.status) << input;
  }
  std::remove((directory + "/input").c_str());
  for (const char* name : {"/streamed.out", "/streamed.err", "/tree.out", "/tree.err"})
    std::remove((directory + name).c_str());
  rmdir(directory.c_str());
  // At least 6 of the 1500 inputs must have ended with status 1, or that exit would go all but
  // uncompared on this path.
  EXPECT_GT(refused_orders, 5);
}

}  // namespace
