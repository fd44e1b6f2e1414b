// driver.h: the program's one run, from parsing to the written primitive.
#pragma once

enum ExpansionChoice {
  ANY_EXPANSION,       // the program: merging wherever path_choice allows it
  TREE_EXPANSION_ONLY, // the reference the merging paths are tested against
};

// Reads standard input, writes the primitive and ends the program with its
// exit status.
[[noreturn]] void run_program(ExpansionChoice choice);
