// program_exit.cpp: ends the process, after making sure standard output was
// written. A full disk, a closed descriptor or a broken pipe (SIGPIPE
// ignored) must not pass for success, so the flush is checked here, where
// every run that writes its output ends.
#include "model/program_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* program_name = "polyprim";

void end_program(int status) {
  errno = 0;
  // The error flag also catches a write that failed when the buffer filled
  // earlier in the run; errno then still names that failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_name,
                 error != 0 ? std::strerror(error) : "write error");
    std::exit(1);
  }
  std::exit(status);
}
