// record_heap.cpp: nodes and list cells, carved from large slabs and reused
// through one free list per size. A run makes and drops millions of small
// records, and malloc's work per block was a third of a large input's time.
// When the last record is released the slabs go back to the C heap, so a leak
// checker sees every block freed exactly when no record is left over.
// The sanitizer build takes each record from malloc instead, so that
// AddressSanitizer watches every record on its own. Either way the memory
// budget is asked first.
#include "model/record_heap.h"

#include <cstdlib>

#include "model/memory_budget.h"

#ifdef POLYPRIM_RECORDS_FROM_MALLOC

void* allocate_record(std::size_t size) { return memory_budget_allows(size) ? std::malloc(size) : nullptr; }

void release_record(void* record, std::size_t) { std::free(record); }

#else

namespace {

// Sizes are rounded up to a multiple of 8, which keeps every record aligned
// for doubles and pointers; free_lists[c] holds records of c * 8 bytes.
// A slab is the size of a huge page, aligned to it, so that where the system
// gives huge pages unasked a large input touches its records with a few
// faults per slab rather than hundreds; the program itself gives no memory
// advice, which the standard library cannot.
constexpr std::size_t grain = 8;
constexpr std::size_t largest_class = 8;
constexpr std::size_t slab_bytes = std::size_t{1} << 21;

struct FreeRecord {
  FreeRecord* next;
};

// Each slab starts with the link to the slab made before it.
struct Slab {
  Slab* next;
};
constexpr std::size_t slab_header = 16;

FreeRecord* free_lists[largest_class + 1];
Slab* slabs = nullptr;
char* carve_next = nullptr;
char* carve_end = nullptr;
std::size_t live_records = 0;

std::size_t size_class(std::size_t size) { return (size + grain - 1) / grain; }

// Out of line: inlined, its calls made carving from a slab save registers.
[[gnu::noinline]] void* allocate_slab_memory() {
  if (!memory_budget_allows(slab_bytes)) return nullptr;
  return std::aligned_alloc(slab_bytes, slab_bytes);
}

// Records larger than any class, which no node or cell is; out of line too.
[[gnu::noinline]] void* allocate_large_record(std::size_t size) {
  return memory_budget_allows(size) ? std::malloc(size) : nullptr;
}

bool add_slab() {
  void* memory = allocate_slab_memory();
  if (memory == nullptr) return false;
  Slab* slab = static_cast<Slab*>(memory);
  slab->next = slabs;
  slabs = slab;
  carve_next = static_cast<char*>(memory) + slab_header;
  carve_end = static_cast<char*>(memory) + slab_bytes;
  return true;
}

void release_slabs() {
  while (slabs != nullptr) {
    Slab* next = slabs->next;
    std::free(slabs);
    slabs = next;
  }
  for (FreeRecord*& list : free_lists) list = nullptr;
  carve_next = nullptr;
  carve_end = nullptr;
}

}  // namespace

void* allocate_record(std::size_t size) {
  std::size_t c = size_class(size);
  if (c > largest_class) return allocate_large_record(size);
  void* record = free_lists[c];
  if (record != nullptr) {
    free_lists[c] = free_lists[c]->next;
  } else {
    std::size_t bytes = c * grain;
    if (static_cast<std::size_t>(carve_end - carve_next) < bytes && !add_slab()) return nullptr;
    record = carve_next;
    carve_next += bytes;
  }
  ++live_records;
  return record;
}

void release_record(void* record, std::size_t size) {
  if (record == nullptr) return;
  std::size_t c = size_class(size);
  if (c > largest_class) {
    std::free(record);
    return;
  }
  FreeRecord* free_record = static_cast<FreeRecord*>(record);
  free_record->next = free_lists[c];
  free_lists[c] = free_record;
  if (--live_records == 0) release_slabs();
}

#endif
