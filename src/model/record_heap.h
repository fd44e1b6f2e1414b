// record_heap.h: where nodes and list cells get their memory.
// One place for it, so that a test build can count, limit or fail allocations.
#pragma once

#include <cstddef>

// Null when memory is exhausted; the caller writes its own message. Records
// are aligned for doubles and pointers.
void* allocate_record(std::size_t size);

// The size must be the one the record was allocated with.
void release_record(void* record, std::size_t size);
