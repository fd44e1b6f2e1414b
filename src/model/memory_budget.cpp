// memory_budget.cpp: looks at the process's resident memory once per 8 MB
// asked for, not per allocation, so that a run that fits pays one counter
// update per allocation; a run that asks for less than that in all never
// reads a file. The margin covers what is taken between two looks, the page
// tables and the output (the writer's coefficient array and buffers).
#include "model/memory_budget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "model/memory_limit_files.h"
#include "model/process_memory_limit.h"

namespace {

constexpr std::size_t look_step = std::size_t{8} << 20;
constexpr std::uint64_t margin_floor = std::uint64_t{16} << 20;

// Per thread, so that counting takes no lock: each thread looks once per step
// of its own asking (the preview's threads allocate too).
thread_local std::size_t asked_since_look = 0;

// A thirty-second of the limit and 16 MB: a fifth of a 100 MB limit, 64 MB
// of 1.5 GB, 0.75 GB of 23 GB.
std::uint64_t budget_within(std::uint64_t limit) {
  if (limit == no_memory_limit) return no_memory_limit;
  std::uint64_t margin = limit / 32 + margin_floor;
  return limit > margin ? limit - margin : 0;
}

// Found once, at the first look; runs that never look never read the files.
std::uint64_t budget() {
  static const std::uint64_t bytes = budget_within(memory_limit_of_process());
  return bytes;
}

// Field 0 (mapped) or 1 (resident) of /proc/self/statm, in bytes; none when
// it cannot be read.
std::uint64_t statm_bytes(int field, std::uint64_t none) {
  int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (file < 0) return none;
  char text[128];
  ssize_t got = read(file, text, sizeof text - 1);
  close(file);
  if (got <= 0) return none;
  text[got] = '\0';
  char* at = text;
  unsigned long long pages = 0;
  for (int i = 0; i <= field; ++i) pages = std::strtoull(at, &at, 10);
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// 0 when it cannot be read, which leaves running out of memory to malloc as
// before.
std::uint64_t resident_bytes() { return statm_bytes(1, 0); }

// errno is kept as it was: a look comes in the middle of any allocation, and
// a failed write or read earlier in the run is reported by its errno later.
bool fits_in_budget(std::size_t bytes) {
  const int saved_errno = errno;
  std::uint64_t limit = budget();
  std::uint64_t resident = limit == no_memory_limit ? 0 : resident_bytes();
  errno = saved_errno;
  return limit == no_memory_limit || (bytes <= limit && resident <= limit - bytes);
}

}  // namespace

bool memory_budget_allows(std::size_t bytes) {
  if (bytes < look_step - asked_since_look) {
    asked_since_look += bytes;
    return true;
  }
  asked_since_look = 0;
  return fits_in_budget(bytes);
}

std::uint64_t memory_budget_bytes() { return budget(); }

std::uint64_t mapped_bytes() {
  const int saved_errno = errno;
  std::uint64_t bytes = statm_bytes(0, no_memory_limit);
  errno = saved_errno;
  return bytes;
}
