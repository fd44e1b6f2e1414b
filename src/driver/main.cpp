// main.cpp: reads one expression, multiplies it out and writes its primitive.
// Takes no arguments and reads no environment.
#include "driver/driver.h"

int main() {
  buffer_standard_output();
  run_program(every_path);
}
