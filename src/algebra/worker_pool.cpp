// worker_pool.cpp: one pool for the process, never destroyed: its threads
// stay parked on a condition variable until the process exits.
#include "algebra/worker_pool.h"

#include <cfenv>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct WorkerPool {
  std::mutex lock;
  std::condition_variable wake;  // a job came, for `wanted` more threads
  std::condition_variable idle;  // the last thread inside the job left it
  unsigned started = 0;          // threads made, or promised by the caller starting them
  const std::function<void()>* job = nullptr;
  // The caller's floating-point environment, which a thread started for the
  // job would have inherited: its traps end the program on an overflow.
  std::fenv_t environment{};
  unsigned wanted = 0;  // threads that may still join the job
  unsigned inside = 0;  // threads in the job now
  std::vector<std::function<void()>> later;  // run_later's, oldest first
};

WorkerPool& the_pool() {
  static WorkerPool* pool = new WorkerPool;
  return *pool;
}

void work(WorkerPool& pool) {
  std::unique_lock<std::mutex> held(pool.lock);
  for (;;) {
    pool.wake.wait(held, [&pool] { return pool.wanted > 0 || !pool.later.empty(); });
    if (pool.wanted == 0) {
      std::function<void()> task = std::move(pool.later.front());
      pool.later.erase(pool.later.begin());
      held.unlock();
      task();
      task = nullptr;
      held.lock();
      continue;
    }
    --pool.wanted;
    ++pool.inside;
    const std::function<void()>* job = pool.job;
    std::fesetenv(&pool.environment);
    std::feclearexcept(FE_ALL_EXCEPT);
    held.unlock();
    (*job)();
    held.lock();
    if (--pool.inside == 0) pool.idle.notify_all();
  }
}

// False when no thread could start (no memory, or the system's limit).
bool start_one(WorkerPool& pool) {
  try {
    std::thread(work, std::ref(pool)).detach();
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return false;
}

// Starts `count` threads, whose places the caller has promised; gives back
// the places of those that cannot start. Each starts work at once, while
// the caller starts the next.
void start_promised(WorkerPool& pool, unsigned count) {
  for (unsigned k = 0; k < count; ++k) {
    if (start_one(pool)) continue;
    std::lock_guard<std::mutex> held(pool.lock);
    pool.started -= count - k;
    return;
  }
}

// Threads of the call's own, as before the pool, where the pool is taken.
void run_on_own_threads(unsigned helpers, const std::function<void()>& job) {
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(job);
    } catch (const std::system_error&) {
      break;
    }
  }
  job();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

void run_on_workers(unsigned helpers, const std::function<void()>& job) {
  if (helpers == 0) {
    job();
    return;
  }
  WorkerPool& pool = the_pool();
  bool taken = false;
  unsigned missing = 0;
  {
    std::lock_guard<std::mutex> held(pool.lock);
    taken = pool.job != nullptr;
    if (!taken) {
      pool.job = &job;
      std::fegetenv(&pool.environment);
      if (pool.started < helpers) {
        missing = helpers - pool.started;
        pool.started = helpers;
      }
      pool.wanted = helpers;
    }
  }
  if (taken) {
    run_on_own_threads(helpers, job);
    return;
  }
  pool.wake.notify_all();
  start_promised(pool, missing);
  job();
  std::unique_lock<std::mutex> held(pool.lock);
  pool.wanted = 0;
  pool.idle.wait(held, [&pool] { return pool.inside == 0; });
  pool.job = nullptr;
}

void start_workers(unsigned helpers) {
  WorkerPool& pool = the_pool();
  unsigned missing = 0;
  {
    std::lock_guard<std::mutex> held(pool.lock);
    if (pool.job != nullptr || pool.started >= helpers) return;
    missing = helpers - pool.started;
    pool.started = helpers;
  }
  start_promised(pool, missing);
}

bool run_later(std::function<void()>& task) {
  WorkerPool& pool = the_pool();
  {
    std::lock_guard<std::mutex> held(pool.lock);
    if (pool.started == 0) return false;
    try {
      pool.later.push_back(std::move(task));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  pool.wake.notify_one();
  return true;
}
