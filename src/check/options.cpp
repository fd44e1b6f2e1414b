// options.cpp: reads the command line as Unix tools do: options first or
// mixed with the one operand, "--" ends the options, "-" is standard input.
#include "check/options.h"

#include <cstring>

#include "preview/option_text.h"

namespace {

const char kUsage[] = "usage: polyprim-check [--digits N] [--strict] [--png OUT.png [PICTURE OPTIONS]] [FILE]\n";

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

const std::string kSizeWanted =
    "WIDTHxHEIGHT, each a whole number from 1 to " + std::to_string(max_picture_side);
const char kViewWanted[] = "AZIMUTH,ELEVATION in degrees, the elevation from -90 to 90";
const char kRadiusWanted[] = "a number from 0.000001 to 1000000, or auto";
const char kRaysWanted[] = "1 or 4";
const char kThreadsWanted[] = "a number from 1 to 1024";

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
    } else if (option_value("--digits", argc, argv, &i, &value)) {
      if (!parse_digits(value, &options.digits)) bad_value(&options, "--digits", "a number from 0 to 17", value);
    } else if (option_value("--png", argc, argv, &i, &value)) {
      if (value == nullptr || *value == '\0')
        usage_error(&options, "--png needs the name of the picture file to write");
      else
        options.png = value;
    } else if (option_value("--size", argc, argv, &i, &value)) {
      if (value == nullptr || !parse_size(value, options.picture.width, options.picture.height))
        bad_value(&options, "--size", kSizeWanted, value);
      if (picture_option == nullptr) picture_option = "--size";
    } else if (option_value("--view", argc, argv, &i, &value)) {
      if (value == nullptr || !parse_view(value, options.picture.azimuth, options.picture.elevation))
        bad_value(&options, "--view", kViewWanted, value);
      if (picture_option == nullptr) picture_option = "--view";
    } else if (option_value("--radius", argc, argv, &i, &value)) {
      options.auto_radius = value != nullptr && std::strcmp(value, "auto") == 0;
      if (!options.auto_radius && (value == nullptr || !parse_radius(value, options.picture.radius)))
        bad_value(&options, "--radius", kRadiusWanted, value);
      else if (!options.auto_radius)
        options.radius_text = value;
      if (picture_option == nullptr) picture_option = "--radius";
    } else if (option_value("--rays", argc, argv, &i, &value)) {
      bool one = value != nullptr && std::strcmp(value, "1") == 0;
      if (!one && (value == nullptr || std::strcmp(value, "4") != 0))
        bad_value(&options, "--rays", kRaysWanted, value);
      options.picture.supersample = !one;
      if (picture_option == nullptr) picture_option = "--rays";
    } else if (std::strcmp(argument, "--axes") == 0) {
      options.picture.axes = true;
      if (picture_option == nullptr) picture_option = "--axes";
    } else if (option_value("--threads", argc, argv, &i, &value)) {
      if (value == nullptr || !parse_threads(value, options.picture.threads))
        bad_value(&options, "--threads", kThreadsWanted, value);
      if (picture_option == nullptr) picture_option = "--threads";
    } else {
      usage_error(&options, std::string("unknown option '") + argument + "'");
    }
  }
  // A picture option alone would be ignored without a word.
  if (picture_option != nullptr && options.png.empty())
    usage_error(&options, std::string(picture_option) + " shapes the picture, and needs --png OUT.png");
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
