// exponent_probe_main.cpp: reads one expression as the program does and writes,
// as its last line, the exponent whose message the program writes before
// expanding (0 when it expands). The exponent-limit differential test uses
// it to tell which cases exercised that shortcut.
#include <cstdio>

#include "algebra/exponent_certainty.h"
#include "algebra/tree_facts.h"
#include "reader/parser.h"

int main() {
  if (yyparse() != 0) return 2;
  // The driver analyses only trees whose expansion can multiply sums out,
  // and looks for the exponent only where the facts walk stopped at one.
  int exponent = 0;
  if (expression_multiplies_sums && !analyse_tree(expression_root).exponents_in_range)
    exponent = certain_exponent_message(expression_root);
  std::printf("%d\n", exponent);
  return 0;
}
