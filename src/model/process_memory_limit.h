// process_memory_limit.h: the most memory this process can have.
// In a file of its own, so that a test build can put a small limit in its
// place and see an expansion run out of it.
#pragma once

#include <cstdint>

// The smallest of the address-space and data limits (getrlimit), the control
// group's memory limit and the machine's memory, in bytes; no_memory_limit
// when none is known. Allocates nothing.
std::uint64_t memory_limit_of_process();
