// float_traps.cpp: SIGFPE handling for the coefficient arithmetic.
// feenableexcept is the C library's (glibc) way to unmask the traps; the
// handler uses only async-signal-safe calls (write, _exit).
#include "model/float_traps.h"

#include <csignal>
#include <cstring>
#include <fenv.h>
#include <signal.h>
#include <unistd.h>

namespace {

void write_error(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

const char* fault_name(int code) {
  switch (code) {
    case FPE_FLTOVF: return "Overflow";
    case FPE_FLTDIV:
    case FPE_INTDIV: return "Divide by 0";
    default: return "Domain";
  }
}

void on_float_fault(int, siginfo_t* info, void*) {
  write_error("Floating point error: ");
  write_error(fault_name(info != nullptr ? info->si_code : 0));
  write_error(".\n");
  write_error("Abnormal program termination\n");
  _exit(3);
}

}  // namespace

void install_float_fault_handler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_float_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

void disable_float_traps() { fedisableexcept(trapped_exceptions); }

