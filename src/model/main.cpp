// main.cpp: reads one expression, multiplies it out and writes its primitive.
// Fatal conditions end the program inside the stage that meets them.
#include <cstdio>
#include <cstdlib>

#include "algebra/expand.h"
#include "model/float_traps.h"
#include "output/primitive.h"
#include "output/term_list.h"
#include "reader/parser.h"

int main() {
  // A filter: full buffering is faster, and exit() still flushes it.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);

  if (yyparse() != 0) {
    std::fputs("{ Failed to parse the expression }\n", stdout);
    std::exit(1);
  }
  install_float_fault_handler();
  enable_float_traps();
  expression_root = normalize(expression_root, 0);
  TermCell* list = build_term_list(expression_root);
  disable_float_traps();
  write_primitive(list);
  free_terms(list);
  std::exit(0);
}
