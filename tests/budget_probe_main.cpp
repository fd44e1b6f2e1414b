// budget_probe_main.cpp: the program with a memory limit given on its command
// line in place of the process's own limits, so that a test can make an
// expansion run out of a small budget:
//   polyprim_budget_probe LIMIT_BYTES [tree]
// "tree" takes the term-by-term expansion only, as polyprim_tree does.
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "model/memory_limit_files.h"
#include "model/process_memory_limit.h"

namespace {

std::uint64_t given_limit = no_memory_limit;

}  // namespace

std::uint64_t memory_limit_of_process() { return given_limit; }

int main(int argc, char** argv) {
  if (argc > 1) given_limit = std::strtoull(argv[1], nullptr, 10);
  bool tree_only = argc > 2 && std::strcmp(argv[2], "tree") == 0;
  buffer_standard_output();
  run_program(tree_only ? tree_path_only : every_path);
}
