// new_budget.cpp: operator new for the fuzz build, in place of
// src/model/budgeted_new.cpp, whose budget is the process's memory: in one
// fuzzing process that says nothing about a run. While a run is on, the bytes
// it holds from new are counted, and new throws std::bad_alloc past a budget:
// the work stacks, the index of the term list and the merging path's
// polynomials live there, out of the record heap's reach. So an input that
// would need gigabytes ends with the allocation message, quickly, and every
// catch of bad_alloc in the program is reached.
#include <malloc.h>

#include <cstdlib>
#include <new>

#include "fuzz/fuzz_hooks.h"

namespace {

constexpr std::size_t budget_bytes = std::size_t{256} << 20;

bool counting = false;
std::size_t held_bytes = 0;

void* allocate(std::size_t size) {
  if (counting && held_bytes + size > budget_bytes) return nullptr;
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory != nullptr && counting) held_bytes += malloc_usable_size(memory);
  return memory;
}

void release(void* memory) {
  if (memory == nullptr) return;
  // Blocks made before the run began can be released during it.
  if (counting) {
    std::size_t size = malloc_usable_size(memory);
    held_bytes = size < held_bytes ? held_bytes - size : 0;
  }
  std::free(memory);
}

}  // namespace

void start_new_budget() {
  counting = true;
  held_bytes = 0;
}

void stop_new_budget() { counting = false; }

void* operator new(std::size_t size) {
  void* memory = allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }
