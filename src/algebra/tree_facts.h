// tree_facts.h: what one walk over the parsed tree finds out about the
// expansion that the term-by-term program would build: counts, exponent
// bounds, exactness, magnitude bounds above and below, and the leading
// summand with its sign.
// The path choice (path_choice.cpp) and the order proof (order_certainty.cpp)
// are predicates over this record; the proof of each bound is at the top of
// the file whose decision relies on it.
#pragma once

#include <cstdint>

#include "model/node.h"

enum Direction : std::uint8_t {
  NON_NEGATIVE,  // every leading summand is >= 0
  NON_POSITIVE,  // every leading summand is <= 0
  MIXED,
};

// The monomial orders the lead is sought in: total degree first, then
// lexicographic with x > y > z, y > z > x and z > x > y, so that each
// variable comes first once. A lead of one sign in any one of them proves the
// order (order_certainty.cpp); the other three orders cost the walk as much
// again for ties the first variable rarely leaves.
constexpr int lead_order_count = 3;

// The greatest exponents, in one monomial order, among the summands not
// proven 0.
struct Lead {
  int monomial[3];
  Direction direction;  // of every summand at monomial[]
  double bits;          // lower bound: the largest |coef| at monomial[]
};

// The summands of one parsed node's expansion, normalize(node, 0). Bounds
// whose names end in _bits are log2 of magnitudes.
struct NodeFacts {
  // The shape, as the order proof's 1 (order_certainty.cpp) describes it.
  std::uint64_t count;  // TERM summands, saturating
  int highest[3];       // highest exponent of x, y, z over the summands
  bool single;          // one TERM, of exponents monomial[]
  int monomial[3];
  bool quotient;        // a quotient stands among the summands
  // Exactness and magnitude, for the path choice (path_choice.cpp).
  std::uint64_t scaled;  // M: every value is a multiple of 2^-F of at most M * 2^-F
  int fraction_bits;     // F
  int magnitude_bits;    // G: every value is below 2^G
  int least_bits;        // L: every summand is 0 or at least 2^L, or a mark below
  // The order proof's bounds and lead (order_certainty.cpp).
  double sum_bits;      // upper bound: sum of |coef| over the TERM summands
  double largest_bits;  // upper bound: the largest |coef|
  double formed_bits;   // upper bound: every value formed in the subtree
  bool has_lead;        // some summand is not proven 0
  Lead leads[lead_order_count];
  // Every summand but at most one is proven 0, and that one's coefficient is
  // exactly lone_coef, the double the expansion forms (zero_summands.cpp).
  // When has_lead holds, that summand is the lead, in every order.
  bool lone;
  double lone_coef;
};

// The two marks of NodeFacts::least_bits, beyond any bound it holds.
constexpr int no_least_bits = -(1 << 20);  // no lower bound is known
constexpr int all_zero_bits = 1 << 20;     // every summand is 0

// Every flag holds for every node of the tree, not only its root.
struct TreeFacts {
  bool exponents_in_range;  // no exponent can pass largest_exponent; when
                            // false the walk stopped there, and no other
                            // field is complete
  bool has_quotient;
  bool has_large_power_of_sum;  // a sum raised above max_order
  bool exact;                   // every value is a double computed exactly
  bool magnitude_bounded;       // every value stays far below the largest double
  bool order_covered;           // every node lies within what the order proof covers
  std::uint64_t node_count;     // nodes of the parsed tree
  NodeFacts root;
};

// Walks the parsed tree once without changing it. Forms no infinity, divides
// by nothing and takes no logarithm of 0, so it runs alike with the float
// traps on or off; exhausted memory ends the program with the node
// allocation message.
TreeFacts analyse_tree(const Node* root);

// The facts of a product, and of a power e >= 2, of expansions with these
// facts, by the walk's own rules: for a node whose operands the walk covered
// but whose own exponents pass the limit, where the walk stops.
NodeFacts product_of_facts(NodeFacts left, const NodeFacts& right);
NodeFacts power_of_facts(NodeFacts base, int e);
