// memory_limit_files.h: the memory limits that the control group and the
// machine state in files under /proc and /sys.
#pragma once

#include <cstdint>

// No limit is known.
constexpr std::uint64_t no_memory_limit = UINT64_MAX;

// The smallest limit stated in the files below root ("" for the running
// system, another directory in tests): memory.max (cgroup v2) or
// memory.limit_in_bytes (v1) of the group that root/proc/self/cgroup names
// and of every group above it, and MemTotal of root/proc/meminfo. A missing
// or unreadable file, and "max", state no limit.
// It allocates nothing, as it runs inside operator new, and may change errno.
std::uint64_t memory_limit_in_files(const char* root);
