// record_heap_fuzz.cpp: nodes and cells for the fuzz build: tracked so that an
// abandoned run can be released, capped so that a huge expansion ends with the
// allocation message, and failable at a chosen allocation.
#include "model/record_heap.h"

#include <cstdlib>

#include "fuzz/fuzz_hooks.h"

namespace {

// Sixteen bytes in front of each record keep malloc's 16-byte alignment.
struct Header {
  Header* previous;
  Header* next;
};
static_assert(sizeof(Header) == 16, "the header must keep records aligned");

Header live_records = {&live_records, &live_records};

// Caps that keep one input to about a second under the sanitizers: a quarter
// of a million live records, two million made in one run. An input that needs
// more is legitimate, and ends with the allocation message as it would when
// memory runs out.
constexpr long live_limit = 1L << 18;
constexpr long run_limit = 1L << 21;

long allocated = 0;
long live = 0;
long fail_at = 0;

void unlink(Header* header) {
  header->previous->next = header->next;
  header->next->previous = header->previous;
  --live;
}

}  // namespace

void* allocate_record(std::size_t size) {
  ++allocated;
  if (allocated == fail_at || live >= live_limit || allocated > run_limit) return nullptr;
  Header* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (header == nullptr) return nullptr;
  header->previous = &live_records;
  header->next = live_records.next;
  live_records.next->previous = header;
  live_records.next = header;
  ++live;
  return header + 1;
}

void release_record(void* record, std::size_t) {
  if (record == nullptr) return;
  Header* header = static_cast<Header*>(record) - 1;
  unlink(header);
  std::free(header);
}

void reset_record_heap(long fail_at_allocation) {
  allocated = 0;
  fail_at = fail_at_allocation;
}

long records_allocated() { return allocated; }
long records_live() { return live; }

void release_all_records() {
  while (live_records.next != &live_records) {
    Header* header = live_records.next;
    unlink(header);
    std::free(header);
  }
}
