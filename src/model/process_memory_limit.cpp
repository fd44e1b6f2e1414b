// process_memory_limit.cpp: the process's limits, and those stated in the
// running system's files.
#include "model/process_memory_limit.h"

#include <sys/resource.h>

#include <algorithm>

#include "model/memory_limit_files.h"

namespace {

std::uint64_t resource_limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return no_memory_limit;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::uint64_t memory_limit_of_process() {
  return std::min({resource_limit(RLIMIT_AS), resource_limit(RLIMIT_DATA), memory_limit_in_files("")});
}
