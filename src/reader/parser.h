// parser.h: the shift-reduce parser that builds the expression tree.
#pragma once

#include <cstdint>

#include "model/node.h"

// Parses one expression ended by a full stop. Returns 0 with the tree in
// expression_root, or 1 after writing "Syntax error" or "Parser stack overflow".
std::int16_t yyparse();

extern Node* expression_root;

// Set when some product or power in the parsed tree has a sum (under any
// unary minus signs) for an operand: only then can the expansion hold more
// summands than the tree has leaves.
extern bool expression_multiplies_sums;
