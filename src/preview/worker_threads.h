// worker_threads.h: one piece of work run on several threads at once, the
// calling thread among them; the call returns when all have finished.
#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// work takes its tasks from a counter the threads share, so a thread that
// cannot be started leaves its share to the others.
template <typename Work>
void run_on_threads(int count, Work work) {
  std::vector<std::thread> workers;
  for (int i = 1; i < count; ++i) {
    try {
      workers.emplace_back(std::ref(work));
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& worker : workers) worker.join();
}
