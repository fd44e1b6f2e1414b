// memory_budget.h: the memory a run may take, so that an expansion too large
// for the machine, its control group or its limits ends with the allocation
// message instead of being killed by the out-of-memory killer.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether bytes more may be taken. Every large allocation asks first: the
// record heap for each slab, operator new for every block. False when the
// process's resident memory and bytes together would pass the budget: the
// smallest limit on the process's memory, less a margin for writing the
// output. Safe to call from any thread; allocates nothing.
bool memory_budget_allows(std::size_t bytes);

// The budget itself, in bytes: what the process's memory may reach; the
// largest std::uint64_t when no limit is known.
std::uint64_t memory_budget_bytes();

// The process's mapped memory now (the first field of /proc/self/statm),
// which its resident memory never passes; the largest std::uint64_t when it
// cannot be read.
std::uint64_t mapped_bytes();
