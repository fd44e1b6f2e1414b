// float_trap_control.cpp: switching the traps on and holding them off around
// library calls; shared by the program and the fuzz build, which replaces
// only the handler and the switch-off in float_traps.cpp.
#include "model/float_traps.h"

#include <fenv.h>

void enable_float_traps() {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(trapped_exceptions);
}

std::fenv_t suspend_float_traps() {
  std::fenv_t saved;
  std::feholdexcept(&saved);
  return saved;
}

void resume_float_traps(const std::fenv_t& saved) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&saved);
}
