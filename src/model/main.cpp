// main.cpp: reads one expression, multiplies it out and writes its primitive.
// Fatal conditions end the program inside the stage that meets them.
#include <cstdio>

#include "model/driver.h"

int main() {
  // A filter: full buffering is faster, and exit() still flushes it.
  static char output_buffer[1 << 16];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  run_driver();
}
