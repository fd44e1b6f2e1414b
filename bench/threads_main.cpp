// threads_main.cpp: polyprim with the streaming expansion held to the number
// of threads given as the one argument, for bench/compare.sh:
//   polyprim_threads COUNT < input
#include <cstdlib>

#include "algebra/stream_expand.h"
#include "algebra/stream_threads.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  int count = argc == 2 ? std::atoi(argv[1]) : 0;
  if (count <= 0) return 2;
  forced_stream_threads = static_cast<unsigned>(count);
  buffer_standard_output();
  plans_kept_to_exit = true;
  run_program(every_path);
}
