// child_run.h: runs polyprim-check on one text in a child process, under
// limits on CPU time, memory and wall time, and collects what it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "studio/page_registry.h"

struct ChildLimits {
  int seconds;               // wall time, and CPU time
  std::size_t memory_bytes;  // address space; 0: none (a sanitized build needs its room)
};

enum ChildEnd {
  CHILD_EXITED,          // status holds its exit status
  CHILD_OUT_OF_TIME,     // past the wall or the CPU time: killed
  CHILD_SIGNALED,        // ended by another signal, in signal
  CHILD_SUPERSEDED,      // killed for the page's newer text
  CHILD_TOO_MUCH_OUTPUT, // wrote more than max_child_output: killed
  CHILD_NOT_STARTED,     // error says why
};

// A primitive of order 34 at 17 decimals is about 200 kB; a page of
// diagnostics far less.
constexpr std::size_t max_child_output = 8u << 20;

struct ChildOutcome {
  ChildEnd end = CHILD_NOT_STARTED;
  int status = 0;
  int signal = 0;
  std::string out;  // standard output
  std::string err;  // standard error
  std::string error;
};

// The reading of the page's token and generation (see page_registry.h).
struct ChildReading {
  PageRegistry* registry;
  std::string token;
  std::uint64_t generation;
};

// arguments[0] is the program's path; input goes to its standard input. No
// shell: the arguments reach the program as they are. The process must ignore
// SIGPIPE (the studio does): a child that ends before reading all its input
// would otherwise end the caller with it.
ChildOutcome run_child(const std::vector<std::string>& arguments, const std::string& input,
                       const ChildLimits& limits, const ChildReading& reading);
