// studio_options.cpp: reads the command line with getopt_long: options as
// "--name VALUE" or "--name=VALUE" anywhere, one operand, "--" ends them.
#include "studio/studio_options.h"

#include <getopt.h>

#include <cstring>

namespace {

// Turns argv into one StudioOptions value. parse_studio_options walks the arguments; numeric
// options go through read_whole to parse_whole, and a bad one ends in usage_error, which records
// it in the options instead of printing or exiting. The action field carries the outcome back to
// the caller, and the two writers at the end print to whatever stream they are given, sharing the
// usage line below.
const char usage[] =
    "usage: polyprim-studio [--port N] [--time-limit SECONDS] [--memory-limit MB] [FILE]\n";

// A whole number from low to high, digits only.
bool parse_whole(const char* text, long low, long high, int* number) {
  // Nine digits give at most 999999999, so the sum below cannot overflow even a 32-bit long.
  // Leading zeros count towards the nine.
  if (text == nullptr || *text == '\0' || std::strlen(text) > 9) return false;
  long value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
  }
  if (value < low || value > high) return false;
  *number = static_cast<int>(value);
  return true;
}

// Also replaces a help or version already chosen: "--help --port x" ends as a usage error.
void usage_error(StudioOptions* options, const std::string& error) {
  if (options->action == STUDIO_USAGE_ERROR) return;  // the first error is the one shown
  options->action = STUDIO_USAGE_ERROR;
  options->error = error;
}

void read_whole(StudioOptions* options, const char* name, const char* value, long low, long high, int* number) {
  // On failure *number is left alone, so the option keeps its earlier value.
  if (parse_whole(value, low, high, number)) return;
  std::string wants = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  if (value == nullptr)
    usage_error(options, std::string(name) + " needs " + wants);
  else
    usage_error(options, std::string(name) + " takes " + wants + ", not '" + value + "'");
}

}  // namespace

StudioOptions parse_studio_options(int argc, char** argv) {
  // Values from 256 up cannot collide with 'h' or with the ':' and '?' that getopt_long returns
  // itself.
  enum { PORT = 256, TIME_LIMIT, MEMORY_LIMIT, VERSION };
  const struct option known[] = {{"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, VERSION},
                                 {"port", required_argument, nullptr, PORT},
                                 {"time-limit", required_argument, nullptr, TIME_LIMIT},
                                 {"memory-limit", required_argument, nullptr, MEMORY_LIMIT},
                                 {nullptr, 0, nullptr, 0}};
  StudioOptions options;
  opterr = 0;  // the usage error says it, once
  // getopt keeps its position in globals; each parse has to start again at argv[1].
  optind = 1;
  // The leading ':' in ":h" makes a missing value come back as ':' rather than '?', which gives it
  // its own message.
  for (int option; (option = getopt_long(argc, argv, ":h", known, nullptr)) != -1;) {
    // The argument just consumed. After "--port 80" that is "80", which is why the numeric cases
    // spell out their option's name.
    const char* name = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    switch (option) {
      // Only SERVE gives way, so "--version --help" shows the version and an earlier usage error
      // stays.
      case 'h': if (options.action == SERVE) options.action = SHOW_STUDIO_HELP; break;
      case VERSION: if (options.action == SERVE) options.action = SHOW_STUDIO_VERSION; break;
      case PORT: read_whole(&options, "--port", optarg, 0, 65535, &options.port); break;
      case TIME_LIMIT: read_whole(&options, "--time-limit", optarg, 1, 3600, &options.time_limit_seconds); break;
      case MEMORY_LIMIT: read_whole(&options, "--memory-limit", optarg, 64, 1048576, &options.memory_limit_mb); break;
      case ':': usage_error(&options, std::string(name) + " needs a value"); break;
      default: usage_error(&options, std::string("unknown option '") + name + "'"); break;
    }
  }
  // getopt_long by default moves operands behind the options, so this finds FILE even when it was
  // written first.
  if (optind < argc) options.file = argv[optind];
  if (optind + 1 < argc) usage_error(&options, std::string("more than one file: '") + argv[optind + 1] + "'");
  return options;
}

void write_studio_usage_error(std::FILE* stream, const StudioOptions& options) {
  std::fprintf(stream, "polyprim-studio: %s\n%s", options.error.c_str(), usage);
}

void write_studio_help(std::FILE* stream) {
  std::fputs(usage, stream);
  std::fputs(
      "Serves a page on 127.0.0.1 to write a surface and watch it take shape.\n"
      "  --port N             the port, 8017 by default; 0 takes any free one\n"
      "  --time-limit SECONDS stop reading an input after this long, 10 by default\n"
      "  --memory-limit MB    and when it needs more memory than this, 1024 by default\n"
      "  FILE                 the text to start from, and the one file Save writes\n"
      "  --help, --version    this text, or the version, and nothing else\n",
      stream);
}
