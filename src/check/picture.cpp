// picture.cpp: the written coefficients, rendered and saved, with a warning
// where the picture would show no surface.
#include "check/picture.h"

#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "check/shown_diagnostic.h"
#include "preview/picture_warning.h"
#include "preview/png_file.h"
#include "preview/render.h"
#include "preview/surface_extent.h"

namespace {

// Draws the printed coefficients and saves them as a PNG. The radius is settled first, because
// both the warning and the rendering depend on it. Warnings go out before the rendering, so they
// are shown even when the file cannot be written afterwards.
std::vector<Diagnostic> picture_diagnostics(const PrintedPrimitive& printed, const PreviewOptions& picture,
                                            const std::string& radius_text) {
  std::string warning = picture_warning(printed.coefficients, printed.order, picture.radius, radius_text);
  if (warning.empty()) return {};
  return {make_diagnostic(WARNING, no_position, warning)};
}

}  // namespace

int write_picture(const PrintedPrimitive& printed, const CheckOptions& options, const std::string& file_name,
                  std::FILE* diagnostics) {
  PreviewOptions picture = options.picture;
  std::string radius_text = options.radius_text.empty() ? radius_words(picture.radius) : options.radius_text;
  // The radius already in picture is still handed to auto_radius, which replaces it. The text is
  // then remade, so that a warning names the radius drawn rather than the option as typed.
  if (options.auto_radius) {
    picture.radius = auto_radius(printed.coefficients, printed.order, picture.radius);
    radius_text = radius_words(picture.radius);
  }
  std::vector<Diagnostic> warnings = picture_diagnostics(printed, picture, radius_text);
  // These warnings have no position in the input, so an empty SourceText goes with them.
  for (const Diagnostic& warning : warnings)
    std::fputs(shown_diagnostic(options.format, chosen_colour(options), file_name, SourceText(), warning).c_str(),
               diagnostics);
  Image image = render_surface(printed.coefficients, printed.order, picture);
  std::string error;
  if (!write_png(image, options.png.c_str(), error)) {
    std::fprintf(diagnostics, "polyprim-check: %s\n", error.c_str());
    return 1;
  }
  // With strict, a warning gives 1 although the PNG has been written.
  return options.strict && !warnings.empty() ? 1 : 0;
}
