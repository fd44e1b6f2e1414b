// stream_expand.cpp: plan the parsed tree, stream its summands into one
// accumulator per monomial, and lay the sums out as the term list.
// Memory running out here ends the program as it would in the tree expansion.
#include "algebra/stream_expand.h"

#include <new>
#include <vector>

#include "algebra/stream_plan.h"
#include "algebra/stream_threads.h"
#include "algebra/summand_walk.h"
#include "model/fatal.h"

namespace {

// Up to 2^20 accumulators (8 MB) are indexed by the exponents directly;
// wider exponent ranges go through a hash map.
constexpr std::uint64_t dense_limit = std::uint64_t{1} << 20;

MonomialCode monomial_code(const TreeSummary& summary) {
  std::uint64_t x = static_cast<std::uint64_t>(summary.largest_exponent[0]) + 1;
  std::uint64_t y = static_cast<std::uint64_t>(summary.largest_exponent[1]) + 1;
  std::uint64_t z = static_cast<std::uint64_t>(summary.largest_exponent[2]) + 1;
  if (x * y * z <= dense_limit) return MonomialCode{y * z, z, true, x * y * z};
  return MonomialCode{std::uint64_t{1} << 32, std::uint64_t{1} << 16, false, 0};
}

MergedMonomial merged(const MonomialCode& code, std::uint64_t c, double coef) {
  auto x = static_cast<std::int16_t>(c / code.x_scale);
  auto y = static_cast<std::int16_t>(c % code.x_scale / code.y_scale);
  auto z = static_cast<std::int16_t>(c % code.y_scale);
  return MergedMonomial{monomial_key(x, y, z), coef};
}

// The sinks own ascending runs of codes, so together they hold each
// monomial once.
TermCell* term_list_of(const std::vector<SummandSink>& sinks, const MonomialCode& code) {
  std::vector<MergedMonomial> monomials;
  for (const SummandSink& sink : sinks) {
    if (sink.dense) {
      for (std::uint64_t i = 0; i < sink.accumulators.size(); ++i)
        if (!is_negligible_coef(sink.accumulators[i]))
          monomials.push_back(merged(code, sink.low + i, sink.accumulators[i]));
    } else {
      for (const auto& [c, coef] : sink.sparse) monomials.push_back(merged(code, c, coef));
    }
  }
  return term_list_of_monomials(monomials);
}

}  // namespace

TermCell* streamed_term_list(Node* root, const TreeSummary& summary) { return streamed_term_list(root, summary, 0); }

TermCell* streamed_term_list(Node* root, const TreeSummary& summary, unsigned threads) {
  try {
    Plan plan;
    plan.code = monomial_code(summary);
    plan.materialize_below = materialize_limit(summary.term_count);
    build_plan(root, plan);
    free_tree(root);
    return term_list_of(stream_on_threads(plan, threads > 0 ? threads : stream_thread_count(plan)), plan.code);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}
