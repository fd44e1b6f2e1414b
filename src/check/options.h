// options.h: the command line of polyprim-check. Each option is one branch of
// parse_options; one that takes a value reads it with option_value.
#pragma once

#include <cstdio>
#include <string>

#include "output/coef_text.h"
#include "preview/render.h"

enum CheckAction { CHECK_INPUT, SHOW_HELP, SHOW_VERSION, USAGE_ERROR };

enum DiagnosticsFormat { TEXT_FORMAT, JSON_FORMAT };
enum ColourChoice { COLOUR_AUTO, COLOUR_ALWAYS, COLOUR_NEVER };

struct CheckOptions {
  CheckAction action = CHECK_INPUT;
  std::string file;  // empty or "-": standard input
  int digits = default_digits;
  bool strict = false;
  bool fix = false;  // write the corrected expression instead of the primitive
  DiagnosticsFormat format = TEXT_FORMAT;
  ColourChoice colour = COLOUR_AUTO;
  std::string png;         // empty: no picture
  PreviewOptions picture;  // the picture's size, view, radius and threads
  bool auto_radius = false;  // --radius auto: picture.radius is found from the surface
  std::string radius_text;   // --radius as given, for messages; empty: the default
  std::string error;  // USAGE_ERROR: what is wrong, one line without its end
};

CheckOptions parse_options(int argc, char** argv);

// Usage errors: the error, then the usage line.
void write_usage_error(std::FILE* stream, const CheckOptions& options);
void write_help(std::FILE* stream);
