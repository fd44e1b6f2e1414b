// options.cpp: reads the command line as Unix tools do: options first or
// mixed with the one operand, "--" ends the options, "-" is standard input.
#include "check/options.h"

#include <cstring>

#include <sys/stat.h>

#include "preview/option_text.h"

namespace {

// The usage line names the options that shape a run; --help lists them all.
const char usage[] = "usage: polyprim-check [--digits N] [--strict] [--png OUT.png [PICTURE OPTIONS]] [FILE]\n";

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

// wants: what the option takes, as "a number from 1 to 1024".
void bad_value(CheckOptions* options, const char* name, const std::string& wants, const char* value) {
  if (value == nullptr)
    usage_error(options, std::string(name) + " needs " + wants);
  else
    usage_error(options, std::string(name) + " takes " + wants + ", not '" + value + "'");
}

bool ends_with(const std::string& text, const char* end) {
  std::size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// An existing device (/dev/null, /dev/full) holds no file to lose.
bool is_device(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

bool is_same_file(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  if (a == b) return true;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// A picture written over the input, or into the primitive's stream, is a
// file lost: OUT must be a .png file other than FILE.
void check_picture_file(CheckOptions* options) {
  if (options->png.empty()) return;
  if (options->png == "-")
    usage_error(options, "--png - is refused: standard output holds the primitive");
  else if (!options->file.empty() && options->file != "-" && is_same_file(options->png, options->file))
    usage_error(options, "--png '" + options->png + "' is the input file");
  else if (!ends_with(options->png, ".png") && !is_device(options->png))
    usage_error(options, "--png needs a file name ending in .png, not '" + options->png + "'");
}

const std::string size_wanted =
    "WIDTHxHEIGHT, each a whole number from 1 to " + std::to_string(max_picture_side);
const char view_wanted[] = "AZIMUTH,ELEVATION in degrees, the elevation from -90 to 90";
const char radius_wanted[] = "a number from 0.000001 to 1000000, or auto";
const char rays_wanted[] = "1 or 4";
const char threads_wanted[] = "a number from 1 to 1024";

}  // namespace

CheckOptions parse_options(int argc, char** argv) {
  CheckOptions options;
  bool operands_only = false;
  bool have_file = false;
  // The first option that shapes the picture, which is an error without --png.
  const char* picture_option = nullptr;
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
    } else if (std::strcmp(argument, "--fix") == 0) {
      options.fix = true;
    } else if (option_value("--diagnostics-format", argc, argv, &i, &value)) {
      if (value != nullptr && std::strcmp(value, "text") == 0)
        options.format = TEXT_FORMAT;
      else if (value != nullptr && std::strcmp(value, "json") == 0)
        options.format = JSON_FORMAT;
      else
        bad_value(&options, "--diagnostics-format", "text or json", value);
    } else if (option_value("--color", argc, argv, &i, &value)) {
      if (value != nullptr && std::strcmp(value, "auto") == 0)
        options.colour = COLOUR_AUTO;
      else if (value != nullptr && std::strcmp(value, "always") == 0)
        options.colour = COLOUR_ALWAYS;
      else if (value != nullptr && std::strcmp(value, "never") == 0)
        options.colour = COLOUR_NEVER;
      else
        bad_value(&options, "--color", "auto, always or never", value);
    } else if (option_value("--digits", argc, argv, &i, &value)) {
      if (!parse_digits(value, &options.digits)) bad_value(&options, "--digits", "a number from 0 to 17", value);
    } else if (option_value("--png", argc, argv, &i, &value)) {
      if (value == nullptr || *value == '\0')
        usage_error(&options, "--png needs the name of the picture file to write");
      else
        options.png = value;
    } else if (option_value("--size", argc, argv, &i, &value)) {
      if (value == nullptr || !parse_size(value, options.picture.width, options.picture.height))
        bad_value(&options, "--size", size_wanted, value);
      if (picture_option == nullptr) picture_option = "--size";
    } else if (option_value("--view", argc, argv, &i, &value)) {
      if (value == nullptr || !parse_view(value, options.picture.azimuth, options.picture.elevation))
        bad_value(&options, "--view", view_wanted, value);
      if (picture_option == nullptr) picture_option = "--view";
    } else if (option_value("--radius", argc, argv, &i, &value)) {
      options.auto_radius = value != nullptr && std::strcmp(value, "auto") == 0;
      if (!options.auto_radius && (value == nullptr || !parse_radius(value, options.picture.radius)))
        bad_value(&options, "--radius", radius_wanted, value);
      else if (!options.auto_radius)
        options.radius_text = value;
      if (picture_option == nullptr) picture_option = "--radius";
    } else if (option_value("--rays", argc, argv, &i, &value)) {
      bool one = value != nullptr && std::strcmp(value, "1") == 0;
      if (!one && (value == nullptr || std::strcmp(value, "4") != 0))
        bad_value(&options, "--rays", rays_wanted, value);
      options.picture.supersample = !one;
      if (picture_option == nullptr) picture_option = "--rays";
    } else if (std::strcmp(argument, "--axes") == 0) {
      options.picture.axes = true;
      if (picture_option == nullptr) picture_option = "--axes";
    } else if (option_value("--threads", argc, argv, &i, &value)) {
      if (value == nullptr || !parse_threads(value, options.picture.threads))
        bad_value(&options, "--threads", threads_wanted, value);
      if (picture_option == nullptr) picture_option = "--threads";
    } else {
      usage_error(&options, std::string("unknown option '") + argument + "'");
    }
  }
  check_picture_file(&options);
  if (options.fix && !options.png.empty()) usage_error(&options, "--fix writes no primitive, so no picture: drop --png");
  // A picture option alone would be ignored without a word.
  if (picture_option != nullptr && options.png.empty())
    usage_error(&options, std::string(picture_option) + " shapes the picture, and needs --png OUT.png");
  return options;
}

void write_usage_error(std::FILE* stream, const CheckOptions& options) {
  std::fprintf(stream, "polyprim-check: %s\n%s", options.error.c_str(), usage);
}

void write_help(std::FILE* stream) {
  std::fputs(usage, stream);
  std::fputs("\n"
             "Reads one expression in x, y and z, ended by a full stop, from FILE (or\n"
             "standard input when FILE is absent or -), and writes the primitive that\n"
             "polyprim writes for it to standard output. Messages go to standard error\n"
             "as FILE:LINE:COLUMN: error|warning: message, with the source line and a\n"
             "caret under the column, and warn of input that reads other than meant.\n"
             "\n"
             "  --digits N   write coefficients with N decimals (0 to 17) instead of 6\n"
             "  --strict     end with status 1 when there is a warning\n"
             "  --fix        write the expression with every sure fix applied instead\n"
             "               of the primitive; status 1 if a mistake has no sure fix\n"
             "  --diagnostics-format=text|json\n"
             "               messages as text (the default) or as JSON, one object\n"
             "               a line\n"
             "  --color=auto|always|never\n"
             "               colour the messages; auto: when standard error is a\n"
             "               terminal and NO_COLOR is not set\n"
             "  --png OUT.png\n"
             "               also draw the surface where the written polynomial is\n"
             "               zero, with the coefficients as printed, in OUT.png\n"
             "  -h, --help   show this help and exit\n"
             "  --version    show the version and exit\n"
             "\n",
             stream);
  // The defaults are the renderer's own.
  PreviewOptions defaults;
  std::fprintf(stream,
               "Picture options, with --png:\n"
               "  --size WxH   width and height in pixels (default %dx%d)\n"
               "  --radius R   clip the surface to the ball of radius R about the\n"
               "               origin, which fills the shorter side (default %g);\n"
               "               auto: a ball that just holds a bounded surface\n"
               "  --view AZIMUTH,ELEVATION\n"
               "               look at the origin from this direction, in degrees\n"
               "               (default %g,%g); z is up\n"
               "  --rays N     rays a pixel: 4 (the default, 2x2 averaged) or 1\n"
               "  --axes       draw the x (red), y (green) and z (blue) axes in a corner\n"
               "  --threads N  render on N threads (default: one per processor)\n"
               "The side where the polynomial is positive is gold, the other blue; the\n"
               "surface is cut open where it leaves the ball.\n"
               "\n",
               defaults.width, defaults.height, defaults.radius, defaults.azimuth, defaults.elevation);
  std::fputs("Exit status: 0 when the primitive was written, 1 on an error (or a\n"
             "warning with --strict), 2 on a usage error.\n",
             stream);
}
