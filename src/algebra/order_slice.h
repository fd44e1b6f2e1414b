// order_slice.h: the order message of a streamed expansion, proven from the
// monomials of a few rows of x exponents rather than from all of them.
#pragma once

#include "algebra/tree_facts.h"
#include "model/node.h"

// For a tree the streaming path takes: the order above max_order that the
// whole stream, term list and writer would refuse, when a slice of rows
// proves it; 0 when it proves none. The tree is not changed.
int order_from_slices(const Node* root, const TreeFacts& facts);
