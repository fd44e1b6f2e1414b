// float_traps_fuzz.cpp: the float traps of the fuzz build. The program ends at
// a trapped fault; here the handler records it, masks the traps in the
// interrupted context and lets the faulting operation finish, and the run ends
// with status 3 when the traps are switched off (after the term list). So the
// fault path is reached without leaving the fuzz process, and the expanded
// tree and list are still whole when the entry point releases them.
// x86-64 Linux only: the masks live in the saved MXCSR and x87 control word.
#include "model/float_traps.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fenv.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include "fuzz/fuzz_hooks.h"

namespace {

// MXCSR: flags in bits 0-5, masks in bits 7-12. x87: status flags in bits
// 0-5 of the status word, masks in bits 0-5 of the control word.
constexpr unsigned mxcsr_flags = 0x3f;
constexpr unsigned mxcsr_masks = 0x1f80;
constexpr unsigned x87_bits = 0x3f;

volatile sig_atomic_t fault_seen = 0;

void on_float_fault(int, siginfo_t* info, void* context) {
  // An integer division by zero cannot be resumed: it is a fault of the
  // program, not of its arithmetic on coefficients.
  if (info == nullptr || (info->si_code != FPE_FLTOVF && info->si_code != FPE_FLTDIV &&
                          info->si_code != FPE_FLTINV)) {
    static const char text[] = "SIGFPE outside the coefficient arithmetic\n";
    (void)!write(STDERR_FILENO, text, sizeof text - 1);
    std::abort();
  }
  fault_seen = 1;
  mcontext_t& machine = static_cast<ucontext_t*>(context)->uc_mcontext;
  machine.fpregs->mxcsr = (machine.fpregs->mxcsr & ~mxcsr_flags) | mxcsr_masks;
  machine.fpregs->cwd = static_cast<unsigned short>(machine.fpregs->cwd | x87_bits);
  machine.fpregs->swd = static_cast<unsigned short>(machine.fpregs->swd & ~x87_bits);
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

void disable_float_traps() {
  fedisableexcept(trapped_exceptions);
  if (fault_seen) throw RunEnded{3};
}

void reset_float_faults() { fault_seen = 0; }
bool float_fault_seen() { return fault_seen != 0; }
