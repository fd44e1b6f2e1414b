// main.cpp: polyprim-studio, a page on the loopback address to write a
// surface in and watch it take shape; each text is read by the
// polyprim-check installed beside this program.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "model/program_exit.h"
#include "studio/studio_options.h"
#include "studio/studio_server.h"

namespace {

// The directory of this program's own file, with its final slash.
std::string own_directory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string text(path, static_cast<std::size_t>(length));
  return text.substr(0, text.rfind('/') + 1);
}

// Save must write the file named at start, wherever the process is.
std::string absolute_path(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return path;
  return std::string(directory) + "/" + path;
}

}  // namespace

#ifndef POLYPRIM_VERSION
#error "the build defines POLYPRIM_VERSION from the project's version"
#endif

int main(int argc, char** argv) {
  program_name = "polyprim-studio";
  StudioOptions options = parse_studio_options(argc, argv);
  // Help and version end through end_program, so that a full disk or a
  // closed standard output is reported, as for the other programs.
  switch (options.action) {
    case SHOW_STUDIO_HELP: write_studio_help(stdout); end_program(0);
    case SHOW_STUDIO_VERSION: std::fputs("polyprim-studio " POLYPRIM_VERSION "\n", stdout); end_program(0);
    case STUDIO_USAGE_ERROR: write_studio_usage_error(stderr, options); return 2;
    case SERVE: break;
  }
  options.file = absolute_path(options.file);
  // A reading's process may end before taking all its input: that write must
  // fail, not end the server.
  signal(SIGPIPE, SIG_IGN);
  return serve_studio(options, own_directory() + "polyprim-check");
}
