// tree_main.cpp: the program with the term-by-term expansion only, the
// reference that the merging paths are compared against in tests and benches.
#include "driver/driver.h"

int main() {
  buffer_standard_output();
  run_program(tree_path_only);
}
