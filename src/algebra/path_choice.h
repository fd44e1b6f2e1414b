// path_choice.h: decides, before the expansion starts, whether the parsed tree
// is multiplied out term by term or by merging like terms as it goes.
#pragma once

#include <cstdint>

#include "model/node.h"

// Beyond this many summands the term-by-term expansion needs gigabytes.
constexpr std::uint64_t term_budget = std::uint64_t{1} << 25;

// Every bound below holds for every value that the term-by-term expansion
// and the term list would compute anywhere in the tree, not only at its root.
struct TreeSummary {
  bool has_quotient;
  bool has_large_power_of_sum;  // a sum raised to 35 or more
  bool exponents_in_range;      // no exponent can pass 32767
  bool exact;                   // every value is a double computed exactly
  std::uint64_t term_count;     // summands of the expanded tree, saturating
  std::uint64_t node_count;     // nodes of the parsed tree
};

enum ExpansionPath {
  TREE_PATH,          // normalize and build_term_list
  EXACT_MERGE_PATH,   // merging, proven to give the same bytes
  BUDGET_MERGE_PATH,  // merging in plain doubles: the tree would not fit
};

// Walks the parsed tree without changing it. Exhausted memory ends the
// program with the node allocation message.
TreeSummary summarize_tree(const Node* root);

// True when merging as it goes is proven to give the term-by-term bytes.
bool merge_is_exact(const TreeSummary& summary);

ExpansionPath choose_expansion_path(const TreeSummary& summary);
