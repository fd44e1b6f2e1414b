// main.cpp: polyprim-check, polyprim for a person at a terminal: the same
// primitive on standard output, and on standard error where the input says
// something other than it seems to.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "check/check_run.h"
#include "check/options.h"
#include "driver/driver.h"
#include "model/program_exit.h"

#ifndef POLYPRIM_VERSION
#error "the build defines POLYPRIM_VERSION from the project's version"
#endif

int main(int argc, char** argv) {
  CheckOptions options = parse_options(argc, argv);
  switch (options.action) {
    case SHOW_HELP: write_help(stdout); return 0;
    case SHOW_VERSION: std::fputs("polyprim-check " POLYPRIM_VERSION "\n", stdout); return 0;
    case USAGE_ERROR: write_usage_error(stderr, options); return 2;
    case CHECK_INPUT: break;
  }
  bool from_stdin = options.file.empty() || options.file == "-";
  std::FILE* input = from_stdin ? stdin : std::fopen(options.file.c_str(), "r");
  if (input == nullptr) {
    std::fprintf(stderr, "polyprim-check: cannot open '%s': %s\n", options.file.c_str(), std::strerror(errno));
    return 1;
  }
  buffer_standard_output();
  end_program(check_expression(input, from_stdin ? "<stdin>" : options.file, options, stderr));
}
