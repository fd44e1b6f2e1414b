// stream_threads.cpp: one walk per share of the codes, the shares taken in
// turn by a fixed number of threads. The walks share the plan, which only
// the power cache changes (under its lock), and the binomials, whose kept
// values are all made here first, so that the walks only read them.
#include "algebra/stream_threads.h"

#include <thread>

#include "algebra/binomial.h"
#include "algebra/code_index.h"
#include "algebra/stream_shares.h"
#include "algebra/work_items.h"

namespace {

// Below this many summands a walk takes a few milliseconds, which starting
// threads and estimating the shares would not win back.
constexpr std::uint64_t smallest_threaded = std::uint64_t{1} << 20;
constexpr unsigned shares_per_thread = 2;
// The largest exponent of a power of a sum that streams.
constexpr int largest_streamed_power = 34;

struct BlockItem {
  Expansion* expansion;
  std::size_t block;
};

// The code index of every large expansion made so far, block by block.
void index_plan_codes(Plan& plan, unsigned threads) {
  std::vector<BlockItem> blocks;
  auto add = [&blocks](Expansion& e) {
    std::size_t count = code_block_count(e);
    if (count > 0) prepare_code_index(e);
    for (std::size_t k = 0; k < count; ++k) blocks.push_back(BlockItem{&e, k});
  };
  for (Expansion& e : plan.expansions) add(e);
  for (auto& entry : plan.powers.powers) add(*entry.second);
  run_items(threads, blocks.size(),
            [&blocks](std::size_t k) { index_code_block(*blocks[k].expansion, blocks[k].block); });
}

void keep_every_binomial() {
  for (int n = 0; n <= largest_streamed_power; ++n)
    for (int k = 0; k <= n; ++k) binomial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(k));
}

}  // namespace

unsigned forced_stream_threads = 0;

unsigned materializing_thread_count(std::uint64_t summands) {
  if (forced_stream_threads > 0) return forced_stream_threads;
  if (summands < smallest_threaded) return 1;
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : hardware;
}

unsigned stream_thread_count(const Plan& plan) {
  if (forced_stream_threads > 0) return forced_stream_threads;
  if (plan.nodes[plan.root.index].count < smallest_threaded) return 1;
  bool indexed = false;
  for (const Expansion& e : plan.expansions) indexed = indexed || code_block_count(e) > 0;
  if (!indexed) return 1;
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : hardware;
}

std::vector<SummandSink> stream_on_threads(Plan& plan, unsigned threads) {
  if (threads == 0) threads = 1;
  std::vector<std::uint64_t> bounds = share_bounds(plan, threads == 1 ? 1 : threads * shares_per_thread);
  std::vector<SummandSink> sinks;
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k)
    sinks.push_back(SummandSink{false, plan.code.dense, bounds[k], bounds[k + 1], {}, {}});
  if (sinks.size() > 1) {
    plan.shared = true;
    keep_every_binomial();
    index_plan_codes(plan, threads);
  }
  run_items(threads, sinks.size(), [&plan, &sinks](std::size_t k) {
    SummandSink& sink = sinks[k];
    if (sink.dense) sink.accumulators.assign(sink.high - sink.low, 0.0);
    stream_summands(plan, sink);
  });
  return sinks;
}
