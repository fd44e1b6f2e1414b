// summand_walk.h: the summands of an expanded tree, met in the term list's
// order without building the tree: walks over lazy views of it
// (summand_views.h) and the materialized expansions they read
// (expansion.h).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "algebra/expansion.h"
#include "algebra/term_list.h"

// What the walk needs of the parsed tree: stream_plan.h builds it.
struct Plan;

// Where streamed summands go: the term list's merge, one accumulator per
// monomial, for the codes [low, high) that the sink owns. Only the first
// summand escapes the negligible test. A monomial not met yet holds +0.0,
// and t + 0.0 is t for every t but a zero, whose sign no output shows: the
// first summand of a monomial enters as it is. A summand of another sink's
// code is that sink's; if it was the first, this sink has started all the
// same, so that every sink tests the summands the single merge would test.
struct SummandSink {
  bool started;
  bool dense;
  std::uint64_t low;
  std::uint64_t high;
  std::vector<double> accumulators;                  // dense codes, from low
  std::unordered_map<std::uint64_t, double> sparse;  // any other codes

  bool owns(std::uint64_t code) const { return code - low < high - low; }
  void take(double coef, std::uint64_t code) {
    if (!owns(code) || (started && is_negligible_coef(coef))) {
      started = true;
      return;
    }
    started = true;
    double& sum = dense ? accumulators[code - low] : sparse[code];
    sum = coef + sum;  // as the term list adds: the new term, then the cell's
  }
};

// The root's summands from right to left, the order the term list takes them.
void stream_summands(Plan& plan, SummandSink& sink);

// The expansion of plan node `index` (without the sign of any reference to
// it), summands left to right.
Expansion materialize_plan_node(Plan& plan, std::uint32_t index);
