// main.cpp: polyprim-check, polyprim for a person at a terminal: the same
// primitive on standard output, on standard error where the input says
// something other than it seems to, and on request a picture of the surface.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "check/check_run.h"
#include "check/diagnostics_json.h"
#include "check/options.h"
#include "check/printed_primitive.h"
#include "driver/driver.h"
#include "model/program_exit.h"

#ifndef POLYPRIM_VERSION
#error "the build defines POLYPRIM_VERSION from the project's version"
#endif

// The surface preview needs libpng; a build without it refuses --png.
#ifdef POLYPRIM_PREVIEW
#include "check/picture.h"
constexpr bool has_preview = true;
#else
constexpr bool has_preview = false;
#endif

namespace {

void refuse_picture_without_preview(CheckOptions& options) {
  if (has_preview || options.action != CHECK_INPUT || options.png.empty()) return;
  options.action = USAGE_ERROR;
  options.error = "--png is not available: this polyprim-check was built without libpng";
}

// 0, or 1 when the picture could not be written or (with --strict) drew a
// warning; only after a primitive.
#ifdef POLYPRIM_PREVIEW
int write_requested_picture(const PrintedPrimitive& printed, const CheckOptions& options,
                            const std::string& file_name) {
  return printed.written ? write_picture(printed, options, file_name, stderr) : 0;
}
#else
// Never asked for: --png has been refused.
int write_requested_picture(const PrintedPrimitive&, const CheckOptions&, const std::string&) { return 0; }
#endif

void refuse_json_without_library(CheckOptions& options) {
  if (has_json_diagnostics || options.action != CHECK_INPUT || options.format != JSON_FORMAT) return;
  options.action = USAGE_ERROR;
  options.error = "--diagnostics-format=json is not available: this polyprim-check was built without nlohmann-json";
}

// auto: colour for a person at a terminal who has not asked for none
// (NO_COLOR set and not empty).
void decide_colour(CheckOptions& options) {
  if (options.colour != COLOUR_AUTO) return;
  const char* no_colour = std::getenv("NO_COLOR");
  bool refused = no_colour != nullptr && *no_colour != '\0';
  options.colour = !refused && isatty(STDERR_FILENO) ? COLOUR_ALWAYS : COLOUR_NEVER;
}

}  // namespace

int main(int argc, char** argv) {
  program_name = "polyprim-check";
  CheckOptions options = parse_options(argc, argv);
  refuse_picture_without_preview(options);
  refuse_json_without_library(options);
  decide_colour(options);
  // Help and version end through end_program too, so that a full disk or a
  // closed standard output is reported as it is for the primitive.
  switch (options.action) {
    case SHOW_HELP: write_help(stdout); end_program(0);
    case SHOW_VERSION: std::fputs("polyprim-check " POLYPRIM_VERSION "\n", stdout); end_program(0);
    case USAGE_ERROR: write_usage_error(stderr, options); return 2;
    case CHECK_INPUT: break;
  }
  bool from_stdin = options.file.empty() || options.file == "-";
  std::FILE* input = from_stdin ? stdin : std::fopen(options.file.c_str(), "r");
  if (input == nullptr) return report_unreadable_input(options.file, std::strerror(errno), options, stderr);
  buffer_standard_output();
  PrintedPrimitive printed;
  std::string file_name = from_stdin ? "<stdin>" : options.file;
  int status = check_expression(input, file_name, options, stderr, options.png.empty() ? nullptr : &printed);
  if (write_requested_picture(printed, options, file_name) != 0) status = 1;
  end_program(status);
}
