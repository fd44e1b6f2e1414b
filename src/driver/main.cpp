// main.cpp: reads one expression, multiplies it out and writes its primitive.
// Takes no arguments and reads no environment.
#include "algebra/stream_expand.h"
#include "driver/driver.h"

int main() {
  buffer_standard_output();
  plans_kept_to_exit = true;
  run_program(every_path);
}
