// driver.h: the program's one run, from parsing to the written primitive.
#pragma once

enum ExpansionChoice {
  ANY_EXPANSION,       // the program: merging wherever path_choice allows it
  TREE_EXPANSION_ONLY, // the reference the merging paths are tested against
};

// Gives standard output a large buffer; call before anything is written.
void buffer_standard_output();

// Reads what the scanner reads, writes the primitive and ends the run through
// end_program: status 0 after a primitive, 1 after a parse failure or a fatal
// condition (3 after a floating-point fault, from the trap handler). Kept out
// of main() so that a test build can drive the same run on many inputs.
[[noreturn]] void run_program(ExpansionChoice choice);
