// stream_threads.cpp: one walk per share of the codes, the shares taken in
// turn by a fixed number of threads. The walks share the plan, which only
// the power cache changes (under its lock); each thread keeps binomials of
// its own (binomial.cpp).
#include "algebra/stream_threads.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "algebra/code_index.h"
#include "algebra/stream_shares.h"
#include "algebra/summand_views.h"
#include "algebra/work_items.h"

namespace {

// Below this many summands a walk takes a few milliseconds, which starting
// threads and estimating the shares would not win back.
constexpr std::uint64_t smallest_threaded = std::uint64_t{1} << 20;
// A power of a sum's walk on more threads than this gained nothing more:
// ((x+y+z+1)^2)^17 on a quiet machine (load 1.3) 9.4 ms on 4 threads, 9.0
// on 5, 7.9 on 6, 8.1 on 7 and 8 (at load 6 to 8, 4 to 8 threads were
// within the noise of each other).
constexpr unsigned power_threads = 6;

// Two shares per thread, taken in turn: the first round holds about two
// thirds of the estimated work in equal shares, the second the rest in shares
// that shrink from the first taken to the last, so that the threads, which
// take up to half as long again as one another for the same entries (slowed
// by each other and by the machine's other work), end within a short share
// of each other: the thread that ends its first share first takes the
// largest of the second round, the last one the smallest (14 planes on 8
// threads: the walks 45.6 ms with a second round of equal quarters, 42.6 ms
// with this one). More shares cost each its own walk of the views, 1.3 to
// 1.6 ms on 14 planes, and ended no earlier. Threads that end their first
// shares together end a shrinking round apart, by up to a quarter of the
// walk, so below four threads, whose first shares are wide enough for the
// estimate's errors to even out, the first round holds three quarters of the
// work and the second round's shares are equal (14 planes on 2 threads:
// walks of 170 to 180 ms so, 195 to 215 ms with a shrinking round).
std::vector<double> share_parts(unsigned threads) {
  constexpr unsigned fewest_shrinking = 4;
  if (threads < fewest_shrinking) {
    std::vector<double> parts(threads, 3.0);
    parts.resize(2 * std::size_t{threads}, 1.0);
    return parts;
  }
  constexpr double first_round_part = 2.2;
  constexpr double largest_second_part = 1.8;
  constexpr double smallest_second_part = 0.2;
  std::vector<double> parts(threads, first_round_part);
  for (unsigned k = 0; k < threads; ++k) {
    double along = static_cast<double>(k) / static_cast<double>(threads - 1);
    parts.push_back(largest_second_part - (largest_second_part - smallest_second_part) * along);
  }
  return parts;
}

struct BlockItem {
  Expansion* expansion;
  std::size_t block;
};

// The blocks of the code index of every large expansion made so far, with
// room made for them.
std::vector<BlockItem> index_blocks(Plan& plan) {
  std::vector<BlockItem> blocks;
  auto add = [&blocks](Expansion& e) {
    std::size_t count = code_block_count(e);
    if (count > 0) prepare_code_index(e);
    for (std::size_t k = 0; k < count; ++k) blocks.push_back(BlockItem{&e, k});
  };
  for (Expansion& e : plan.expansions) add(e);
  for (auto& entry : plan.powers.powers) add(*entry.second);
  return blocks;
}

// The processors the hardware reports, or one where it cannot tell.
unsigned hardware_threads() {
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : hardware;
}

SummandSink sink_of(const Plan& plan, std::uint64_t low, std::uint64_t high) {
  return SummandSink{false, plan.code.dense, low, high, {}, {}};
}

void stream_share(Plan& plan, SummandSink& sink) {
  if (sink.dense) sink.accumulators.assign(sink.high - sink.low, 0.0);
  stream_summands(plan, sink);
}

}  // namespace

unsigned forced_stream_threads = 0;
bool index_single_walk = true;

unsigned materializing_thread_count(std::uint64_t summands) {
  if (forced_stream_threads > 0) return forced_stream_threads;
  // Where no operand may be materialized large enough for a code index, the
  // walk takes one thread and no copy is large enough for threads either:
  // starting them would only cost their starts (((x+y+z+1)^2)^17: a hundred
  // page faults more).
  if (summands < smallest_threaded || materialize_limit(summands) < 2 * code_block) return 1;
  return hardware_threads();
}

bool is_power_of_sum(const Node* root) { return root->kind == POWER && root->left->kind != TERM; }

unsigned power_thread_count(std::uint64_t summands, unsigned requested) {
  if (requested > 0) return requested;
  if (forced_stream_threads > 0) return forced_stream_threads;
  if (summands < smallest_threaded) return 1;
  return std::min(hardware_threads(), power_threads);
}

unsigned stream_thread_count(const Plan& plan) {
  if (forced_stream_threads > 0) return forced_stream_threads;
  if (plan.code.by_degree) return power_thread_count(plan.nodes[plan.root.index].count, 0);
  if (plan.nodes[plan.root.index].count < smallest_threaded) return 1;
  bool indexed = false;
  for (const Expansion& e : plan.expansions) indexed = indexed || code_block_count(e) > 0;
  if (!indexed) return 1;
  return hardware_threads();
}

// One job on the threads: the first item estimates the shares while the
// next ones sort the index blocks, and the walks, one per share, wait for
// both. Every item before the walks is taken before any walk, by a thread
// that runs it to the end, so the waits end.
std::vector<SummandSink> stream_on_threads(Plan& plan, unsigned threads) {
  std::vector<SummandSink> sinks;
  if (threads <= 1) {
    // One walk reads a long range code by code too: each code's run of
    // summands is then one chain of additions in a register, in the walk's
    // order, not a load, add and store of the accumulator per summand
    // (12 planes on one thread: 20 ms to 15 ms, 14 planes 283 ms to 174).
    if (index_single_walk && plan.nodes[plan.root.index].count >= smallest_threaded)
      for (BlockItem& item : index_blocks(plan)) index_code_block(*item.expansion, item.block);
    sinks.push_back(sink_of(plan, 0, share_bounds(plan, 1).back()));
    plan.single_walk = true;
    stream_share(plan, sinks[0]);
    return sinks;
  }
  plan.shared = true;
  std::vector<BlockItem> blocks = index_blocks(plan);
  // A power's cached powers are formed once, by the threads, before they
  // walk the shares (each share forming them all cost it 2 to 3 ms); a walk
  // that meets one still being formed waits for it (power_view).
  const std::vector<SeriesPower> powers = series_powers(plan);
  // Their arrays are reserved here, on one thread, before the job: each
  // thread growing its own heap for them changed the mappings a few dozen
  // times, and every change stalls the others' page faults.
  std::vector<std::unique_ptr<Expansion>> rooms;
  rooms.reserve(powers.size());
  for (const SeriesPower& power : powers) rooms.push_back(series_power_room(plan, power));
  const std::size_t before_walks = 1 + blocks.size();
  const std::vector<double> parts = share_parts(threads);
  // Items before the walks that are done; a walk sleeps until all are, so
  // that waiting takes no processor from the items it waits for.
  std::size_t done = 0;
  bool failed = false;
  std::mutex lock;
  std::condition_variable all_done;
  auto finish = [&](bool ok) {
    std::lock_guard<std::mutex> held(lock);
    failed = failed || !ok;
    if (++done == before_walks || !ok) all_done.notify_all();
  };
  const std::size_t first_walk = before_walks + powers.size();
  run_items(threads, first_walk + parts.size(), [&](std::size_t k) {
    if (k < before_walks) {
      try {
        if (k == 0) {
          std::vector<std::uint64_t> bounds = share_bounds(plan, parts);
          for (std::size_t b = 0; b + 1 < bounds.size(); ++b) sinks.push_back(sink_of(plan, bounds[b], bounds[b + 1]));
        } else {
          index_code_block(*blocks[k - 1].expansion, blocks[k - 1].block);
        }
      } catch (const std::bad_alloc&) {
        finish(false);
        throw;
      }
      finish(true);
      return;
    }
    if (k < first_walk) {
      form_series_power(plan, powers[k - before_walks], std::move(rooms[k - before_walks]));
      return;
    }
    {
      std::unique_lock<std::mutex> held(lock);
      all_done.wait(held, [&] { return done == before_walks || failed; });
      if (failed) throw std::bad_alloc();
    }
    if (k - first_walk < sinks.size()) stream_share(plan, sinks[k - first_walk]);
  });
  return sinks;
}
