// zero_summands.h: the result of an expansion whose summands are all proven
// exactly 0 but one, taken from the facts of the parsed tree without
// expanding it.
#pragma once

#include "algebra/term_list.h"
#include "algebra/tree_facts.h"

// True when the term-by-term expansion is proven to write nothing and to
// leave at most one summand that is not 0, whose coefficient and exponents
// the facts hold.
bool lone_summand_is_certain(const TreeFacts& facts);

// The term list the expansion would end in: that summand's one cell, or none
// when it is 0 or negligible. Call only where lone_summand_is_certain holds.
TermCell* lone_summand_list(const TreeFacts& facts);
