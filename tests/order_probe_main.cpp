// order_probe_main.cpp: reads one expression as the program does and writes,
// as its last line, the order the program refuses before expanding (0 when
// it expands). The order-limit differential test uses it to tell which cases
// exercised that shortcut.
#include <cstdio>

#include "algebra/order_certainty.h"
#include "reader/parser.h"

int main() {
  if (yyparse() != 0) return 2;
  // The driver analyses only trees whose expansion can multiply sums out.
  int order = expression_multiplies_sums ? certain_refused_order(analyse_tree(expression_root)) : 0;
  std::printf("%d\n", order);
  return 0;
}
