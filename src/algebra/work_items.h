// work_items.h: items 0, 1, ... of some work taken in turn by a fixed number
// of threads, the calling thread among them. Exhausted memory on any thread
// stops them all and is thrown again on the calling thread once every
// thread has stopped.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

#include "algebra/worker_pool.h"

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

// On the parked threads of worker_pool.h; where no more threads can start,
// fewer take the items all the same.
template <typename Item>
void run_items(unsigned threads, std::size_t size, const Item& item) {
  WorkQueue queue{size, {0}, {false}};
  std::size_t helpers = threads == 0 || size == 0 ? 0 : std::min<std::size_t>(threads, size) - 1;
  run_on_workers(static_cast<unsigned>(helpers), [&queue, &item] { take_items(queue, item); });
  if (queue.out_of_memory) throw std::bad_alloc();
}
