// driver.h: the program's one run, from parsing to the written primitive.
#pragma once

#include "algebra/path_choice.h"
#include "algebra/term_list.h"

// Gives standard output a large buffer; call before anything is written.
void buffer_standard_output();

// Settles, before the parse, the paths the run's expansion may take and with
// them everything that depends on whether it is the reference run (the
// parser's folding among them). The programs allow every_path; the
// reference for tests, tree_path_only. polyprim-check calls it as polyprim
// does, so that both read the same tree.
void settle_run_mode(PathSet allowed);

// After a successful yyparse: multiplies expression_root out under the float
// traps, along the paths the settled mode allows, and returns the term list,
// which owns the tree from then on.
TermCell* expand_parsed_expression();

// Settles the mode, reads what the scanner reads, writes the primitive and
// ends the run through
// end_program: status 0 after a primitive, 1 after a parse failure or a fatal
// condition (3 after a floating-point fault, from the trap handler). Kept out
// of main() so that a test build can drive the same run on many inputs.
[[noreturn]] void run_program(PathSet allowed);
