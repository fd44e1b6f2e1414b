// driver.h: the program's stages in their fixed order, on one expression.
#pragma once

// Parses what the scanner reads, multiplies it out, writes the primitive and
// ends the run: status 0 after a primitive, 1 after a parse failure or a fatal
// condition, 3 after a floating-point fault.
[[noreturn]] void run_driver();
