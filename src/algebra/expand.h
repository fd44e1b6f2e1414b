// expand.h: multiplies an expression tree out into sums of monomials.
#pragma once

#include "model/node.h"

// Takes over the tree and returns the tree that replaces it; with negate set
// to 1 the result stands for the negated expression.
Node* normalize(Node* node, int negate);
