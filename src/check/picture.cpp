// picture.cpp: the written coefficients, rendered and saved, with a warning
// where the picture would show no surface.
#include "check/picture.h"

#include <string>
#include <vector>

#include "check/diagnostics.h"
#include "check/shown_diagnostic.h"
#include "preview/png_file.h"
#include "preview/render.h"
#include "preview/surface_extent.h"

namespace {

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Says what the picture cannot show: a constant has no surface, or every
// point on it; otherwise the surface may lie outside the ball.
std::vector<Diagnostic> picture_diagnostics(const PrintedPrimitive& printed, const PreviewOptions& picture,
                                            const std::string& radius_text) {
  const std::vector<double>& coefficients = printed.coefficients;
  if (is_constant_polynomial(coefficients, printed.order)) {
    bool zero = true;
    for (double a : coefficients) zero = zero && a == 0;
    return {make_diagnostic(WARNING, no_position,
                            zero ? "the polynomial is zero: every point is on its surface"
                                 : "the polynomial is constant: it has no surface")};
  }
  if (!surface_within(coefficients, printed.order, picture.radius))
    return {make_diagnostic(WARNING, no_position, "nothing of the surface within radius " + radius_text)};
  return {};
}

}  // namespace

int write_picture(const PrintedPrimitive& printed, const CheckOptions& options, const std::string& file_name,
                  std::FILE* diagnostics) {
  PreviewOptions picture = options.picture;
  std::string radius_text = options.radius_text.empty() ? number_text(picture.radius) : options.radius_text;
  if (options.auto_radius) {
    double holding = holding_radius(printed.coefficients, printed.order);
    if (holding > 0) picture.radius = holding;
    radius_text = number_text(picture.radius);
  }
  std::vector<Diagnostic> warnings = picture_diagnostics(printed, picture, radius_text);
  for (const Diagnostic& warning : warnings)
    std::fputs(shown_diagnostic(options.format, chosen_colour(options), file_name, SourceText(), warning).c_str(),
               diagnostics);
  Image image = render_surface(printed.coefficients, printed.order, picture);
  std::string error;
  if (!write_png(image, options.png.c_str(), error)) {
    std::fprintf(diagnostics, "polyprim-check: %s\n", error.c_str());
    return 1;
  }
  return options.strict && !warnings.empty() ? 1 : 0;
}
