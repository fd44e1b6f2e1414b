// path_choice.h: decides, before the expansion starts, whether the parsed tree
// is multiplied out term by term, streamed summand by summand, or merged as it
// goes.
#pragma once

#include <cstdint>

#include "model/node.h"

// Beyond this many summands streaming them one by one takes more than a few
// seconds, and the budget path merges as it goes instead where no summand can
// be negligible on its own; other input streams at any size. The fuzz build,
// some thirty times slower, lowers the limit, and sends the input that would
// stream past it to the tree, which ends quickly there with the allocation
// message, to keep each input within its time.
#ifndef POLYPRIM_STREAM_LIMIT_BITS
#define POLYPRIM_STREAM_LIMIT_BITS 30
#endif
#ifndef POLYPRIM_STREAM_PAST_LIMIT
#define POLYPRIM_STREAM_PAST_LIMIT 1
#endif
constexpr std::uint64_t stream_limit = std::uint64_t{1} << POLYPRIM_STREAM_LIMIT_BITS;
constexpr bool stream_past_limit = POLYPRIM_STREAM_PAST_LIMIT != 0;

// Every bound below holds for every value that the term-by-term expansion
// and the term list would compute anywhere in the tree, not only at its root.
struct TreeSummary {
  bool has_quotient;
  bool has_large_power_of_sum;  // a sum raised to 35 or more
  bool exponents_in_range;      // no exponent can pass 32767
  bool exact;                   // every value is a double computed exactly
  bool magnitude_bounded;       // every value stays far below the largest double
  bool summands_never_negligible;  // every summand of the root is 0 or at least 2^-33 in magnitude
  std::uint64_t term_count;     // summands of the expanded tree, saturating
  std::uint64_t node_count;     // nodes of the parsed tree
  int largest_exponent[3];      // of x, y and z in any summand, saturating
};

enum ExpansionPath : unsigned {
  TREE_PATH,          // normalize and build_term_list: the reference
  EXACT_MERGE_PATH,   // merging, proven to give the same bytes
  STREAM_PATH,        // the tree's summands one by one, the same bytes
  BUDGET_MERGE_PATH,  // merging in plain doubles: streaming would take too long, and
                      // no summand but 0 is small enough for the term list to drop
};

// The paths a run may take; the tree path is always among them.
using PathSet = unsigned;
constexpr PathSet path_bit(ExpansionPath path) { return 1u << path; }
constexpr PathSet tree_path_only = path_bit(TREE_PATH);
constexpr PathSet every_path =
    path_bit(TREE_PATH) | path_bit(EXACT_MERGE_PATH) | path_bit(STREAM_PATH) | path_bit(BUDGET_MERGE_PATH);

struct PathChoice {
  ExpansionPath path;
  TreeSummary summary;  // filled in unless the tree path was settled without it
};

// The one place that decides. multiplies_sums is the parser's note that some
// product or power has a sum for an operand: without one no other path pays.
// Walks the parsed tree without changing it; exhausted memory ends the
// program with the node allocation message.
PathChoice choose_expansion_path(const Node* root, bool multiplies_sums, PathSet allowed);

TreeSummary summarize_tree(const Node* root);

// True when merging as it goes is proven to give the term-by-term bytes.
bool merge_is_exact(const TreeSummary& summary);

// True when streaming the summands is proven to give the term-by-term bytes;
// the budget path is taken only by such input.
bool stream_is_faithful(const TreeSummary& summary);

// Summands of B^e for a base of n summands (n >= 2, e >= 2), saturating.
std::uint64_t power_count(std::uint64_t n, int e);
