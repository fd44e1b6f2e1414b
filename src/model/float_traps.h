// float_traps.h: floating-point faults of the coefficient arithmetic.
// Overflow, division by zero and invalid operation trap; the handler writes
// "Floating point error: ..." and "Abnormal program termination" to standard
// error and ends the program with status 3, without flushing standard output.
#pragma once

#include <cfenv>

constexpr int trapped_exceptions = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

// Installs the SIGFPE handler; call once before enabling traps.
void install_float_fault_handler();

void enable_float_traps();
void disable_float_traps();

// For library calls that check their own range (pow): traps off and flags
// clear until resume_float_traps puts the saved environment back.
std::fenv_t suspend_float_traps();
void resume_float_traps(const std::fenv_t& saved);
