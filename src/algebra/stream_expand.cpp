// stream_expand.cpp: plan the parsed tree, stream its summands into one
// accumulator per monomial, and lay the sums out as the term list.
// Memory running out here ends the program as it would in the tree expansion.
#include "algebra/stream_expand.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "algebra/stream_plan.h"
#include "algebra/stream_threads.h"
#include "algebra/summand_walk.h"
#include "algebra/worker_pool.h"
#include "model/fatal.h"

namespace {

// Up to 2^20 accumulators (8 MB) are indexed by the exponents directly;
// wider exponent ranges go through a hash map.
constexpr std::uint64_t dense_limit = std::uint64_t{1} << 20;

}  // namespace

bool plans_kept_to_exit = false;

MonomialCode streaming_code(const TreeFacts& facts) {
  std::uint64_t x = static_cast<std::uint64_t>(facts.root.highest[0]) + 1;
  std::uint64_t y = static_cast<std::uint64_t>(facts.root.highest[1]) + 1;
  std::uint64_t z = static_cast<std::uint64_t>(facts.root.highest[2]) + 1;
  MonomialCode code{};
  code.dense = x * y * z <= dense_limit;
  if (code.dense) {
    code.x_scale = y * z;
    code.y_scale = z;
    code.size = x * y * z;
    return code;
  }
  return packed_code();
}

namespace {

// Codes by total degree first, where their box is small enough to index;
// x-major otherwise. A summand's degree is at most the sum of the highest
// exponents.
MonomialCode degree_major_code(const TreeFacts& facts) {
  MonomialCode code = streaming_code(facts);
  std::uint64_t degrees = static_cast<std::uint64_t>(facts.root.highest[0]) +
                          static_cast<std::uint64_t>(facts.root.highest[1]) +
                          static_cast<std::uint64_t>(facts.root.highest[2]) + 1;
  std::uint64_t x = static_cast<std::uint64_t>(facts.root.highest[0]) + 1;
  std::uint64_t y = static_cast<std::uint64_t>(facts.root.highest[1]) + 1;
  if (degrees * x * y > dense_limit) return code;
  code.dense = true;
  code.by_degree = true;
  code.x_scale = x * y;
  code.y_scale = y;
  code.size = degrees * x * y;
  return code;
}

std::size_t kept_count(const SummandSink& sink) {
  if (!sink.dense) return sink.sparse.size();
  std::size_t kept = 0;
  for (double sum : sink.accumulators)
    if (!is_negligible_coef(sum)) ++kept;
  return kept;
}

// A dense sink's sums in the order of their codes, each code's exponents
// counted up from the sink's first instead of divided out of every code.
void add_dense_monomials(const SummandSink& sink, const MonomialCode& code, std::vector<MergedMonomial>& out) {
  const std::uint64_t y_count = code.x_scale / code.y_scale;
  std::uint64_t x = sink.low / code.x_scale;
  std::uint64_t y = sink.low % code.x_scale / code.y_scale;
  std::uint64_t z = sink.low % code.y_scale;
  for (double sum : sink.accumulators) {
    if (!is_negligible_coef(sum))
      out.push_back(MergedMonomial{monomial_key(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                static_cast<std::int16_t>(z)),
                                   sum});
    if (++z < code.y_scale) continue;
    z = 0;
    if (++y < y_count) continue;
    y = 0;
    ++x;
  }
}

// Dense sinks of codes by degree, read in the term list's order (x, then y,
// then z) instead of the codes' order, which would want a sort: for each x
// and y, the codes of z = 0, 1, ... rise by a degree each, up to the last
// sink's end.
void add_monomials_by_degree(const std::vector<SummandSink>& sinks, const MonomialCode& code,
                             std::vector<MergedMonomial>& out) {
  const std::uint64_t past_last = sinks.back().high;
  const std::uint64_t x_count = code.x_scale / code.y_scale;
  auto sink_of_code = [&](std::uint64_t c) {
    return std::upper_bound(sinks.begin(), sinks.end(), c,
                            [](std::uint64_t value, const SummandSink& sink) { return value < sink.low; }) -
           1;
  };
  for (std::uint64_t x = 0; x < x_count; ++x) {
    for (std::uint64_t y = 0; y < code.y_scale; ++y) {
      for (std::uint64_t c = (x + y) * code.x_scale + x * code.y_scale + y, z = 0; c < past_last;
           c += code.x_scale, ++z) {
        auto sink = sink_of_code(c);
        double sum = sink->accumulators[c - sink->low];
        if (!is_negligible_coef(sum))
          out.push_back(MergedMonomial{monomial_key(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                                    static_cast<std::int16_t>(z)),
                                       sum});
      }
    }
  }
}

// The sinks own ascending runs of codes, so together they hold each
// monomial once.
TermCell* term_list_of(const std::vector<SummandSink>& sinks, const MonomialCode& code) {
  std::size_t kept = 0;
  for (const SummandSink& sink : sinks) kept += kept_count(sink);
  // Room for them at once: growing would copy them and fault in about
  // twice the pages.
  std::vector<MergedMonomial> monomials;
  monomials.reserve(kept);
  if (code.by_degree && code.dense) {
    add_monomials_by_degree(sinks, code, monomials);
    return term_list_of_monomials(monomials);
  }
  for (const SummandSink& sink : sinks) {
    if (sink.dense) {
      add_dense_monomials(sink, code, monomials);
    } else {
      for (const auto& [c, coef] : sink.sparse) monomials.push_back(merged_monomial(code, c, coef));
    }
  }
  return term_list_of_monomials(monomials);
}

// Kept to the process's end where the program asks (plans_kept_to_exit);
// otherwise its memory is given back on a parked thread where the plan had threads,
// while this one lays out the term list and the program writes it; on one
// thread, the run stays free of threads (the fuzz target counts the
// allocations, which must not depend on timing).
void release_plan(std::unique_ptr<Plan> plan) {
  if (plans_kept_to_exit) {
    // Held where the process's end finds it, not lost; a later plan takes
    // its place.
    static Plan* kept = nullptr;
    delete kept;
    kept = plan.release();
    return;
  }
  if (plan->threads <= 1) return;
  Plan* held = plan.get();
  std::function<void()> task = [held] { delete held; };
  if (run_later(task)) static_cast<void>(plan.release());
}

}  // namespace

TermCell* streamed_term_list(Node* root, const TreeFacts& facts) { return streamed_term_list(root, facts, 0); }

TermCell* streamed_term_list(Node* root, const TreeFacts& facts, unsigned threads) {
  try {
    auto plan = std::make_unique<Plan>();
    const bool power_shares = is_power_of_sum(root) && power_thread_count(facts.root.count, threads) > 1;
    plan->code = power_shares ? degree_major_code(facts) : streaming_code(facts);
    plan->threads = threads > 0 ? threads : materializing_thread_count(facts.root.count);
    // Started while the plan is made: a power's first jobs are short, and
    // threads started with the job joined it 1.7 ms late.
    if (power_shares) start_workers(power_thread_count(facts.root.count, threads) - 1);
    plan->materialize_below = materialize_limit(facts.root.count);
    build_plan(root, *plan);
    free_tree(root);
    std::vector<SummandSink> sinks = stream_on_threads(*plan, threads > 0 ? threads : stream_thread_count(*plan));
    const MonomialCode code = plan->code;
    release_plan(std::move(plan));
    return term_list_of(sinks, code);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}
