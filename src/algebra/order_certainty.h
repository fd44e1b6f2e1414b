// order_certainty.h: decides from the parsed tree, before any expansion,
// whether the term-by-term expansion is certain to end with the order message,
// and for which order.
#pragma once

#include "model/node.h"

// The order that the expansion, the term list and the writer would find, when
// it is proven that they write nothing before the order message and that the
// order is above the writer's limit; 0 when that is not proven, and then the
// expansion must run. Reads the tree without changing it, allocates only its
// own stacks (0 when they cannot grow), and forms no infinity, divides by
// nothing and takes no logarithm of 0, so it runs alike with the float traps
// on or off.
int certain_refused_order(const Node* root);
