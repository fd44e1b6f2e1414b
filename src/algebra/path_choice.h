// path_choice.h: decides, before the expansion starts, whether the parsed tree
// is multiplied out term by term, streamed summand by summand, or merged as it
// goes: predicates over the tree's facts (tree_facts.h).
#pragma once

#include <cstdint>

#include "algebra/tree_facts.h"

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

// The run that allows the tree path alone is the term-by-term reference: it
// parses the text as written, refuses no order before expanding and chooses
// no path.
constexpr bool is_reference_run(PathSet allowed) { return allowed == tree_path_only; }

// The one place that decides, from the facts of the parsed tree; the
// reference run always takes the tree path.
ExpansionPath choose_expansion_path(const TreeFacts& facts, PathSet allowed);

// True when merging as it goes is proven to give the term-by-term bytes.
bool merge_is_exact(const TreeFacts& facts);

// True when streaming the summands is proven to give the term-by-term bytes;
// the budget path is taken only by such input.
bool stream_is_faithful(const TreeFacts& facts);

// True when merging in plain doubles forms no value out of range, as the
// bound G shows: no power of a sum above max_order, whose wrapped binomials
// the merged polynomials would not use.
bool budget_merge_is_bounded(const TreeFacts& facts);

// True when every summand of the root is 0 or at least 2^-33 in magnitude,
// so that merging in plain doubles drops no summand that the term list would
// keep: the budget path is taken only by such input.
bool merge_drops_no_summand(const TreeFacts& facts);
