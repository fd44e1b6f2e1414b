// memory_budget_test.cpp: whole runs of the program under a memory limit
// given on its command line (polyprim_budget_probe): an expansion too large
// for it ends within the limit with an allocation message and status 1, as
// under an address-space limit (ulimit -v), and never with a signal; a run
// that fits writes its usual bytes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// AddressSanitizer reserves terabytes of address space, so no address-space
// limit can serve as a safety net under it; and its operator new, linked first, takes the
// place of the program's, so only records are held to the budget there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

struct RunResult {
  std::string out;
  std::string err;
  int status;  // the exit status; -1 when a signal ended the run
  std::uint64_t peak_bytes;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

[[noreturn]] void exec_child(const std::vector<std::string>& command, const std::string& work,
                             std::uint64_t address_space_bytes) {
  const char* files[] = {".in", ".out", ".err"};
  for (int stream = 0; stream < 3; ++stream) {
    int flags = stream == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    int file = open((work + files[stream]).c_str(), flags, 0600);
    if (file < 0 || dup2(file, stream) < 0) _exit(126);
    close(file);
  }
  if (address_space_bytes != 0) {
    rlimit limit{address_space_bytes, address_space_bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  execv(arguments[0], arguments.data());
  _exit(127);
}

// Runs the program directly, not through a shell, so that its own status and
// peak resident memory are seen. address_space_bytes: 0 for no such limit.
RunResult run(const std::vector<std::string>& command, const std::string& input, const char* name,
              std::uint64_t address_space_bytes) {
  const std::string work = "/tmp/polyprim_budget_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(work + ".in", std::ios::binary) << input << "\n";
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) exec_child(command, work, address_space_bytes);
  int raw = 0;
  rusage usage{};
  RunResult result{"", "", -1, 0};
  if (child < 0 || wait4(child, &raw, 0, &usage) != child) {
    ADD_FAILURE() << "could not run " << command[0];
    return result;
  }
  result.out = read_file(work + ".out");
  result.err = read_file(work + ".err");
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.peak_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  for (const char* suffix : {".in", ".out", ".err"}) std::remove((work + suffix).c_str());
  return result;
}

// Products of (1 + x^(2^i)/2) have a monomial for every subset of factors:
// 2^26 of them here, so the merging path's table grows past any small limit.
std::string product_of_distinct_monomials() {
  std::string product;
  for (const char* variable : {"x", "y"})
    for (int i = 0; i < 13; ++i)
      product += (product.empty() ? "" : "*") + std::string("(1+0.5*") + variable + "^" + std::to_string(1 << i) + ")";
  return product + " - " + product + ".";
}

// Which record or block is the first past the budget depends on the limit,
// as it does under ulimit -v: any of the allocation messages may end the run.
bool ends_with_an_allocation_message(const std::string& out, const std::string& before) {
  for (const char* message :
       {"Failed to allocate a node\n", "Failed to allocate a value node\n", "Failed to allocate list node\n"})
    if (out == before + message) return true;
  return false;
}

struct OverBudgetCase {
  const char* name;
  std::string input;
  const char* before;  // what the run writes before memory runs out
  bool from_operator_new;
};

TEST(MemoryBudget, ExpansionPastTheBudgetEndsWithTheAllocationMessage) {
  const OverBudgetCase cases[] = {
      // The term-by-term expansion's nodes, from the record heap: its powers
      // cancel, so no order can be refused before expanding, and the quotient
      // keeps it off the streaming path.
      {"records", "(x+y+z+1)^2000 - (x+y+z+1)^2000 + 1/x.", "", false},
      {"message_kept", "w*0 + (x+y+z+1)^2000 - (x+y+z+1)^2000 + 1/x.", "Identifier not found: 'w'\n", false},
      // The merging path's hash table, from operator new.
      {"table", product_of_distinct_monomials(), "", true},
      // The streaming path's accumulators, from operator new: 1.3 billion
      // monomials. The sums are written in two orders, so that no proof of
      // cancelling summands answers first.
      {"accumulators", "(x+y+z+1)^2000 - (1+x+y+z)^2000.", "", true},
  };
  const std::uint64_t limit = std::uint64_t{150} << 20;
  // Should the budget fail, the address-space limit stops the run at four
  // times it, and the peak shows it.
  const std::uint64_t safety_net = sanitized ? 0 : 4 * limit;
  for (const OverBudgetCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (sanitized && c.from_operator_new) continue;
    RunResult budget = run({POLYPRIM_BUDGET_PROBE, std::to_string(limit)}, c.input, c.name, safety_net);
    EXPECT_EQ(1, budget.status);
    EXPECT_TRUE(ends_with_an_allocation_message(budget.out, c.before)) << budget.out;
    EXPECT_EQ("", budget.err);
    EXPECT_LE(budget.peak_bytes, limit);
  }
}

// About 120 MB of nodes term by term: the budget is looked at on the way and
// must change nothing.
TEST(MemoryBudget, RunThatFitsWritesItsUsualBytes) {
  std::string product;
  for (int i = 1; i <= 10; ++i)
    product += (i > 1 ? "*" : "") + std::string("(0.") + std::to_string(i % 10) + "*x+y-0.3*z+1." +
               std::to_string(i) + ")";
  const std::string input = product + ".";
  RunResult budget = run({POLYPRIM_BUDGET_PROBE, "2000000000", "tree"}, input, "fits", 0);
  RunResult unlimited = run({POLYPRIM_TREE_PROGRAM}, input, "fits", 0);
  EXPECT_EQ(0, budget.status);
  EXPECT_EQ(unlimited.out, budget.out);
  EXPECT_EQ(unlimited.err, budget.err);
  EXPECT_EQ(0, unlimited.status);
  EXPECT_NE(std::string::npos, budget.out.find("POLY 10\n"));
  EXPECT_GT(budget.peak_bytes, std::uint64_t{64} << 20);
}

// An exponent past the limit is answered before expanding whatever the
// budget: the answer needs none of the records the term-by-term run holds on
// the way. Within 1 GB the run reaches the message too (about 17 MB); within
// 100 MB the second one ends with the allocation message instead, which
// reports memory that the early answer does not ask for.
TEST(MemoryBudget, ExponentMessageBeforeExpandingTakesNoRecords) {
  struct Case {
    const char* name;
    const char* input;
    std::uint64_t limit;
    const char* want;
    const char* tree_writes;
  };
  const Case cases[] = {
      {"fits", "(x+y+z+1)^100*x^32767.", std::uint64_t{1} << 30,
       "Exponent 32867 is out of range, 32767 is the largest\n",
       "Exponent 32867 is out of range, 32767 is the largest\n"},
      {"exhausts", "(x+y+z+1)^200*x^32767.", std::uint64_t{100} << 20,
       "Exponent 32967 is out of range, 32767 is the largest\n", "Failed to allocate a node\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult program = run({POLYPRIM_BUDGET_PROBE, std::to_string(c.limit)}, c.input, c.name, 0);
    RunResult tree = run({POLYPRIM_BUDGET_PROBE, std::to_string(c.limit), "tree"}, c.input, c.name, 0);
    EXPECT_EQ(c.want, program.out);
    EXPECT_EQ("", program.err);
    EXPECT_EQ(1, program.status);
    EXPECT_EQ(c.tree_writes, tree.out);
    EXPECT_EQ(1, tree.status);
    // The sanitizers' own memory comes first in both runs.
    if (!sanitized) {
      EXPECT_LT(program.peak_bytes, std::uint64_t{8} << 20);
    }
    EXPECT_GT(tree.peak_bytes, program.peak_bytes + (std::uint64_t{8} << 20));
  }
}

}  // namespace
