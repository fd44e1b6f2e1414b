// order_certainty.h: decides from the facts of the parsed tree, before any
// expansion, whether the term-by-term expansion is certain to end with the
// order message, and for which order.
#pragma once

#include "algebra/tree_facts.h"

// The order that the expansion, the term list and the writer would find, when
// it is proven that they write nothing before the order message and that the
// order is above the writer's limit; 0 when that is not proven, and then the
// expansion must run.
int certain_refused_order(const TreeFacts& facts);
