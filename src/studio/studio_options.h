// studio_options.h: the command line of polyprim-studio.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

enum StudioAction { SERVE, SHOW_STUDIO_HELP, SHOW_STUDIO_VERSION, STUDIO_USAGE_ERROR };

constexpr int default_port = 8017;

struct StudioOptions {
  StudioAction action = SERVE;
  int port = default_port;  // 0: any free port
  std::string file;         // empty: no file to start from or save to
  // Each reading of an input, in its own process, is stopped past these.
  int time_limit_seconds = 10;   // wall time, and CPU time
  int memory_limit_mb = 1024;    // address space
  std::string error;  // STUDIO_USAGE_ERROR: one line without its end
};

StudioOptions parse_studio_options(int argc, char** argv);

void write_studio_usage_error(std::FILE* stream, const StudioOptions& options);
void write_studio_help(std::FILE* stream);
