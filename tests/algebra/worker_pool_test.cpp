// worker_pool_test.cpp: the parked threads run each job under the caller's
// floating-point environment, whatever it was when they started, and stay
// usable after a job that ran out of memory or a call made from a job.
#include "algebra/worker_pool.h"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <fenv.h>

#include <gtest/gtest.h>

#include "algebra/work_items.h"

namespace {

constexpr unsigned helpers = 3;

struct Seen {
  int rounding;
  int traps;
};

// Each thread that enters records what it sees, then waits a little for the
// others, so that the helpers take part instead of finding the job done.
std::vector<Seen> environments_seen() {
  std::mutex lock;
  std::vector<Seen> seen;
  std::atomic<unsigned> entered{0};
  run_on_workers(helpers, [&] {
    {
      std::lock_guard<std::mutex> held(lock);
      seen.push_back(Seen{std::fegetround(), fegetexcept()});
    }
    ++entered;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (entered < helpers + 1 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  });
  return seen;
}

TEST(WorkerPool, JobsRunUnderTheCallersFloatingPointEnvironment) {
  std::fenv_t saved;
  std::fegetenv(&saved);
  struct Case {
    int rounding;
    int traps;
  };
  // The threads are parked between the cases: each must take the caller's
  // state anew, not keep the one it started or last ran with.
  const Case cases[] = {{FE_UPWARD, FE_OVERFLOW}, {FE_TOWARDZERO, 0}, {FE_TONEAREST, FE_DIVBYZERO | FE_INVALID}};
  for (const Case& c : cases) {
    std::fesetround(c.rounding);
    fedisableexcept(FE_ALL_EXCEPT);
    if (c.traps != 0) feenableexcept(c.traps);
    std::vector<Seen> seen = environments_seen();
    fedisableexcept(FE_ALL_EXCEPT);
    std::fesetenv(&saved);
    EXPECT_EQ(helpers + 1, seen.size()) << "rounding " << c.rounding;
    for (const Seen& s : seen) {
      EXPECT_EQ(c.rounding, s.rounding);
      EXPECT_EQ(c.traps, s.traps);
    }
  }
}

TEST(WorkerPool, OutOfMemoryOnAThreadIsThrownToTheCallerAndThePoolGoesOn) {
  auto failing = [](std::size_t k) {
    if (k == 5) throw std::bad_alloc();
  };
  EXPECT_THROW(run_items(helpers + 1, 1000, failing), std::bad_alloc);
  // A job left half done must not hold the pool: the next one takes every item.
  std::vector<std::atomic<int>> counts(1000);
  run_items(helpers + 1, counts.size(), [&](std::size_t k) { ++counts[k]; });
  for (const std::atomic<int>& count : counts) EXPECT_EQ(1, count.load());
}

TEST(WorkerPool, ACallFromAJobTakesEveryItemOnThreadsOfItsOwn) {
  constexpr std::size_t outer_items = 8;
  constexpr std::size_t inner_items = 100;
  std::vector<std::atomic<int>> counts(outer_items * inner_items);
  run_items(helpers + 1, outer_items, [&](std::size_t i) {
    run_items(helpers + 1, inner_items, [&](std::size_t j) { ++counts[i * inner_items + j]; });
  });
  for (const std::atomic<int>& count : counts) EXPECT_EQ(1, count.load());
}

// Threads started ahead of a job are parked until it comes, then all of
// them take part in it, beside any the job starts for itself: each thread
// that enters waits for the others.
TEST(WorkerPool, ThreadsStartedAheadTakePartInTheNextJob) {
  for (unsigned ahead : {helpers + 2, helpers + 4}) {
    start_workers(ahead);
    std::atomic<unsigned> entered{0};
    const unsigned wanted = ahead + 1;
    run_on_workers(wanted, [&] {
      ++entered;
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (entered < wanted + 1 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    });
    EXPECT_EQ(wanted + 1, entered.load()) << ahead << " started ahead";
  }
}

TEST(WorkerPool, ATaskHandedOverRuns) {
  // The pool's threads start with the first job that wants them.
  run_on_workers(helpers, [] {});
  std::promise<void> ran;
  std::future<void> done = ran.get_future();
  std::function<void()> task = [&ran] { ran.set_value(); };
  ASSERT_TRUE(run_later(task));
  EXPECT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(10)));
}

}  // namespace
