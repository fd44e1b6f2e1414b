// summand_walk.h: the summands of an expanded tree, met in the term list's
// order without building the tree: walks over lazy views of it
// (summand_views.h), and the materialized expansions they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "algebra/monomial_code.h"
#include "algebra/term_list.h"

// A materialized expansion: its summands in order and its PLUS nodes over
// them. A reference is a node index (0 or more) or ~i for summand i. Nodes
// are in preorder, so the nodes under a node follow it contiguously, as do
// its summands.
struct ShapeNode {
  std::int32_t left;
  std::int32_t right;
  std::uint32_t first;  // summands [first, end) lie under the node
  std::uint32_t end;
};

struct Expansion {
  std::vector<double> coefs;
  std::vector<std::uint64_t> codes;
  std::vector<ShapeNode> shape;
  std::int32_t root;
};

inline bool is_summand_ref(std::int32_t ref) { return ref < 0; }

// What the walk needs of the parsed tree: stream_plan.h builds it.
struct Plan;

// Powers of nodes of materialized bases, each formed once: a power of a sum
// meets the same a^i in many of its terms, and the tree forms each of them
// with the same operations on the same operands.
struct PowerKey {
  const Expansion* base;
  std::int32_t ref;
  int exponent;
  bool operator==(const PowerKey& other) const {
    return base == other.base && ref == other.ref && exponent == other.exponent;
  }
};

struct PowerKeyHash {
  std::size_t operator()(const PowerKey& key) const {
    return std::hash<const void*>()(key.base) ^ (static_cast<std::size_t>(key.ref) * 0x9E3779B97F4A7C15u) ^
           (static_cast<std::size_t>(key.exponent) << 40);
  }
};

struct PowerCache {
  std::unordered_map<PowerKey, std::unique_ptr<Expansion>, PowerKeyHash> powers;
  std::uint64_t summands = 0;  // held by all of them
};

// Where streamed summands go: the term list's merge, one accumulator per
// monomial. Only the first summand escapes the negligible test. A monomial
// not met yet holds +0.0, and t + 0.0 is t for every t but a zero, whose sign
// no output shows: the first summand of a monomial enters as it is.
struct SummandSink {
  bool started;
  bool dense;
  std::vector<double> accumulators;                  // dense codes
  std::unordered_map<std::uint64_t, double> sparse;  // any other codes

  void take(double coef, std::uint64_t code) {
    if (started && is_negligible_coef(coef)) return;
    started = true;
    double& sum = dense ? accumulators[code] : sparse[code];
    sum = coef + sum;  // as the term list adds: the new term, then the cell's
  }
};

// The root's summands from right to left, the order the term list takes them.
void stream_summands(Plan& plan, SummandSink& sink);

// The expansion of plan node `index` (without the sign of any reference to
// it), summands left to right.
Expansion materialize_plan_node(Plan& plan, std::uint32_t index);
