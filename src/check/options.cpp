// options.cpp: reads the command line as Unix tools do: options first or
// mixed with the one operand, "--" ends the options, "-" is standard input.
#include "check/options.h"

#include <cstring>

namespace {

const char kUsage[] = "usage: polyprim-check [--digits N] [--strict] [FILE]\n";

// For an option that takes a value, as "--name VALUE" or "--name=VALUE":
// whether argv[*index] is that option. On a match *value is set (null when
// the value is missing) and *index moves past what was used.
bool option_value(const char* name, int argc, char** argv, int* index, const char** value) {
  const char* argument = argv[*index];
  std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return false;
  if (argument[length] == '=') {
    *value = argument + length + 1;
    return true;
  }
  if (argument[length] != '\0') return false;
  *value = *index + 1 < argc ? argv[++*index] : nullptr;
  return true;
}

bool parse_digits(const char* text, int* digits) {
  if (text == nullptr || *text == '\0' || std::strlen(text) > 2) return false;
  int value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
  }
  if (value > max_digits) return false;
  *digits = value;
  return true;
}

void usage_error(CheckOptions* options, const std::string& error) {
  if (options->action == USAGE_ERROR) return;  // the first error is the one shown
  options->action = USAGE_ERROR;
  options->error = error;
}

}  // namespace

CheckOptions parse_options(int argc, char** argv) {
  CheckOptions options;
  bool operands_only = false;
  bool have_file = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    const char* value = nullptr;
    if (operands_only || argument[0] != '-' || std::strcmp(argument, "-") == 0) {
      if (have_file) usage_error(&options, std::string("more than one input file: '") + argument + "'");
      options.file = argument;
      have_file = true;
    } else if (std::strcmp(argument, "--") == 0) {
      operands_only = true;
    } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
      if (options.action == CHECK_INPUT) options.action = SHOW_HELP;
    } else if (std::strcmp(argument, "--version") == 0) {
      if (options.action == CHECK_INPUT) options.action = SHOW_VERSION;
    } else if (std::strcmp(argument, "--strict") == 0) {
      options.strict = true;
    } else if (option_value("--digits", argc, argv, &i, &value)) {
      if (!parse_digits(value, &options.digits))
        usage_error(&options, value == nullptr ? std::string("--digits needs a number from 0 to 17")
                                               : std::string("--digits takes a number from 0 to 17, not '") + value + "'");
    } else {
      usage_error(&options, std::string("unknown option '") + argument + "'");
    }
  }
  return options;
}

void write_usage_error(std::FILE* stream, const CheckOptions& options) {
  std::fprintf(stream, "polyprim-check: %s\n%s", options.error.c_str(), kUsage);
}

void write_help(std::FILE* stream) {
  std::fputs(kUsage, stream);
  std::fputs("\n"
             "Reads one expression in x, y and z, ended by a full stop, from FILE (or\n"
             "standard input when FILE is absent or -), and writes the primitive that\n"
             "polyprim writes for it to standard output. Messages go to standard error\n"
             "as FILE:LINE:COLUMN: error|warning: message, with the source line and a\n"
             "caret under the column, and warn of input that reads other than meant.\n"
             "\n"
             "  --digits N   write coefficients with N decimals (0 to 17) instead of 6\n"
             "  --strict     end with status 1 when there is a warning\n"
             "  -h, --help   show this help and exit\n"
             "  --version    show the version and exit\n"
             "\n"
             "Exit status: 0 when the primitive was written, 1 on an error (or a\n"
             "warning with --strict), 2 on a usage error.\n",
             stream);
}
