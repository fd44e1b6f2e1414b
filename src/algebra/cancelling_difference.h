// cancelling_difference.h: the result of P - P, where each monomial of P's
// expansion is one summand, found without expanding it.
#pragma once

#include "algebra/tree_facts.h"
#include "model/node.h"

// True when the root is P - P, -P + P or P + -P of two equal trees, nothing
// can overflow, trap or be written on the way, and no two summands of P's
// expansion share their exponents: then every summand meets its own negation
// and the term list ends empty.
bool difference_cancels_exactly(const Node* root, const TreeFacts& facts);
