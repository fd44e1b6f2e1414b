// stream_threads.cpp: one walk per share of the codes, the shares taken in
// turn by a fixed number of threads. The walks share the plan, which only
// the power cache changes (under its lock); each thread keeps binomials of
// its own (binomial.cpp).
#include "algebra/stream_threads.h"

#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "algebra/code_index.h"
#include "algebra/stream_shares.h"

namespace {

// Below this many summands a walk takes a few milliseconds, which starting
// threads and estimating the shares would not win back.
constexpr std::uint64_t smallest_threaded = std::uint64_t{1} << 20;
constexpr unsigned shares_per_thread = 2;

// Work items 0, 1, ... taken in turn by the threads; the first to run out
// of memory stops them all.
struct WorkQueue {
  std::size_t size;
  std::atomic<std::size_t> next;
  std::atomic<bool> out_of_memory;
};

template <typename Item>
void take_items(WorkQueue& queue, const Item& item) {
  for (;;) {
    std::size_t k = queue.next.fetch_add(1);
    if (k >= queue.size || queue.out_of_memory) return;
    try {
      item(k);
    } catch (const std::bad_alloc&) {
      queue.out_of_memory = true;
      return;
    }
  }
}

// The calling thread takes items too; where no more threads can start,
// fewer take them all the same.
template <typename Item>
void run_items(unsigned threads, std::size_t size, const Item& item) {
  WorkQueue queue{size, {0}, {false}};
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads && t < size; ++t) {
    try {
      helpers.emplace_back([&queue, &item] { take_items(queue, item); });
    } catch (const std::system_error&) {
      break;
    }
  }
  take_items(queue, item);
  for (std::thread& helper : helpers) helper.join();
  if (queue.out_of_memory) throw std::bad_alloc();
}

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

}  // namespace

unsigned forced_stream_threads = 0;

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
    index_plan_codes(plan, threads);
  }
  run_items(threads, sinks.size(), [&plan, &sinks](std::size_t k) {
    SummandSink& sink = sinks[k];
    if (sink.dense) sink.accumulators.assign(sink.high - sink.low, 0.0);
    stream_summands(plan, sink);
  });
  return sinks;
}
