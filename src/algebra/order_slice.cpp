// order_slice.cpp: streams the summands of a few rows of x exponents, top
// and bottom, and proves the order of the whole term list from them.
//
// Why the order is the one the whole expansion would give.
// The tree is one the streaming path takes (path_choice.cpp): it gives the
// term-by-term list. A sink that owns the codes of some rows holds, for each
// of its monomials, the cell's merged coefficient, the same double that one
// sink over every code would hold (summand_walk.h: every sink tests the
// summands the single merge tests, the first included); one over every code
// holds the term list's cells before the final pruning. So the monomials of
// the rows whose sum is not negligible are exactly the cells of those rows
// that the list keeps; let d be their greatest total degree.
// Every cell outside the rows has the exponents of some summand. A summand
// not proven 0 has a total degree of at most D, the lead's (order_certainty.cpp,
// its 2); a cell all of whose summands are proven 0 is +-0 and pruned. A cell
// outside the top rows x >= x0 has x < x0, so a degree of at most
// x0 - 1 + Y + Z, Y and Z the highest exponents of y and z of any summand.
// So where d is at least the bound outside, d is the list's greatest degree,
// which the writer refuses before writing anything when it is above 34.
// Nothing is written before the writer either: the streaming path's trees
// form no exponent past 32767, no quotient and no value at or above 2^1023,
// so no message, pow line or trap comes first.
// A run that would exhaust memory expanding is answered as with enough of it.
#include "algebra/order_slice.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "algebra/stream_expand.h"
#include "algebra/stream_plan.h"
#include "algebra/summand_walk.h"
#include "model/fatal.h"
#include "model/limits.h"

namespace {

// Eight rows hold the top cells that cancel exactly in the inputs seen, and
// stay cheap to walk.
constexpr int slice_rows = 8;

// Below this many summands the whole stream is quick: slices do not pay.
constexpr std::uint64_t least_sliced = std::uint64_t{1} << 24;

int total_degree(const MonomialCode& code, std::uint64_t c) {
  return static_cast<int>(c / code.x_scale + c % code.x_scale / code.y_scale + c % code.y_scale);
}

// The greatest total degree among the rows' cells that are not negligible,
// -1 when every one is.
int highest_kept_degree(const SummandSink& sink, const MonomialCode& code) {
  int highest = -1;
  auto consider = [&](std::uint64_t c, double coef) {
    if (!is_negligible_coef(coef)) highest = std::max(highest, total_degree(code, c));
  };
  if (sink.dense) {
    for (std::uint64_t i = 0; i < sink.accumulators.size(); ++i) consider(sink.low + i, sink.accumulators[i]);
  } else {
    for (const auto& [c, coef] : sink.sparse) consider(c, coef);
  }
  return highest;
}

// The rows of x exponents [first, last] walked on one thread.
int rows_degree(Plan& plan, int first, int last) {
  std::uint64_t low = static_cast<std::uint64_t>(first) * plan.code.x_scale;
  std::uint64_t high = static_cast<std::uint64_t>(last + 1) * plan.code.x_scale;
  SummandSink sink{false, plan.code.dense, low, high, {}, {}};
  if (sink.dense) sink.accumulators.assign(high - low, 0.0);
  stream_summands(plan, sink);
  return highest_kept_degree(sink, plan.code);
}

int lead_degree(const NodeFacts& root) {
  const int* m = root.leads[0].monomial;
  return m[0] + m[1] + m[2];
}

}  // namespace

int order_from_slices(const Node* root, const TreeFacts& facts) {
  if (!facts.root.has_lead || facts.root.count < least_sliced) return 0;
  const int lead = lead_degree(facts.root);
  if (lead <= max_order) return 0;
  const int* highest = facts.root.highest;
  try {
    Plan plan;
    plan.code = streaming_code(facts);
    plan.materialize_below = materialize_limit(facts.root.count);
    build_plan(root, plan);
    // The top rows where the degrees below them fall short of the lead's,
    // so that they prove any degree they find up to there; otherwise the
    // bottom rows, cheaper to walk (a power's series meets few of its terms
    // there), which prove only the lead's degree itself.
    int top_first = std::max(0, highest[0] - slice_rows + 1);
    int below_top = top_first - 1 + highest[1] + highest[2];
    if (below_top < lead) {
      int d = rows_degree(plan, top_first, highest[0]);
      return d >= 0 && d >= below_top && d > max_order ? d : 0;
    }
    int d = rows_degree(plan, 0, std::min(highest[0], slice_rows - 1));
    return d >= lead ? d : 0;
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}
