// merge_expand.h: the expansion that merges like terms as it goes, for trees
// that path_choice sends down a merging path.
#pragma once

#include "algebra/term_list.h"
#include "model/node.h"

// Takes over the parsed tree (no quotient, no sum to a power above 34, every
// exponent at most 32767) and returns the term list that build_term_list
// gives: TERM cells in descending exponent order, none negligible.
TermCell* merged_term_list(Node* root);
