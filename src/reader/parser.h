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

// When set, a product or power of single TERMs that can raise no fault and
// write no message (one factor's coefficient is 1, no exponent passes the
// limit) is multiplied out as it is reduced, exactly as the expansion would:
// a long sum of monomials then holds two nodes per summand rather than ten,
// and expands to the same bytes. Off by default, so that the parse tree keeps
// the shape of the text for every other reader of it; polyprim and
// polyprim-check set it, polyprim_tree does not.
extern bool parser_folds_monomials;
