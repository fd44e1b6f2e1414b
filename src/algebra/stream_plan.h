// stream_plan.h: the parsed tree as the streaming walk reads it. Each node
// stands for its expansion with the sign flag 0; a reference adds the sign.
// Single TERMs are folded to their value here, with the operations the
// term-by-term expansion uses, and small operands of products and powers
// are materialized once, bottom-up.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "algebra/expansion.h"
#include "model/node.h"

enum PlanKind : std::uint8_t {
  PLAN_SUMMAND,   // one TERM: coef * the monomial of code
  PLAN_SUM,       // PLUS(E(left), E(right)), not folded
  PLAN_PRODUCT,   // E(left) * E(right), multiplied out
  PLAN_POWER,     // E(base)^exponent of a sum, exponent >= 2
  PLAN_EXPANDED,  // materialized: expansions[expansion]
};

struct PlanRef {
  std::uint32_t index;
  bool negated;  // the expansion with the sign flag 1: every TERM negated
};

struct PlanNode {
  PlanKind kind;
  PlanRef left;            // SUM, PRODUCT
  PlanRef right;           // SUM, PRODUCT
  int exponent;            // POWER
  double coef;             // SUMMAND
  std::uint64_t code;      // SUMMAND
  std::uint64_t count;     // summands, saturating
  std::uint32_t expansion; // EXPANDED; POWER: its base, signed
};

struct Plan {
  std::vector<PlanNode> nodes;
  std::vector<CodeReach> reach;      // of each node's summands, with the sign flag 0
  std::deque<Expansion> expansions;  // a deque: views hold pointers into it
  PlanRef root;
  MonomialCode code;
  std::uint64_t materialize_below;  // operands of at most this many summands
  PowerCache powers;
  bool shared = false;  // walked by several threads, each owning some codes
  bool single_walk = false;  // walked by one walk owning every code
  unsigned threads = 1;  // that may copy the parts of an operand it materializes
};

// Materializing an operand pays where the walk would form its summands
// many times over, not where it would form them a few times: an operand is
// materialized when it holds at most a 256th of the root's summands, and at
// most 2^18 of them (8 MB with its shape). A 64th was slower: the larger
// operands cost more page faults and cache misses than multiplying by one
// constant fewer saves.
std::uint64_t materialize_limit(std::uint64_t root_count);

// The tree must be one that stream_is_faithful accepts; it is not changed.
void build_plan(const Node* root, Plan& plan);
