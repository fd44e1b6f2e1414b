// driver.cpp: the program's stages in their fixed order.
// Kept out of main() so that a test build can drive the same sequence on many
// inputs in one process.
#include "model/driver.h"

#include <cstdio>

#include "algebra/expand.h"
#include "model/float_traps.h"
#include "model/program_exit.h"
#include "output/primitive.h"
#include "output/term_list.h"
#include "reader/parser.h"

void run_driver() {
  if (yyparse() != 0) {
    std::fputs("{ Failed to parse the expression }\n", stdout);
    end_program(1);
  }
  install_float_fault_handler();
  enable_float_traps();
  expression_root = normalize(expression_root, 0);
  TermCell* list = build_term_list(expression_root);
  disable_float_traps();
  write_primitive(list);
  free_terms(list);
  end_program(0);
}
