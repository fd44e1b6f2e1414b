// record_heap.cpp: nodes and list cells come straight from the C heap.
#include "model/record_heap.h"

#include <cstdlib>

void* allocate_record(std::size_t size) { return std::malloc(size); }

void release_record(void* record) { std::free(record); }
