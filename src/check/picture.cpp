// picture.cpp: the written coefficients, rendered and saved.
#include "check/picture.h"

#include <string>

#include "preview/png_file.h"
#include "preview/render.h"

int write_picture(const PrintedPrimitive& printed, const CheckOptions& options, std::FILE* diagnostics) {
  Image image = render_surface(printed.coefficients, printed.order, options.picture);
  std::string error;
  if (write_png(image, options.png.c_str(), error)) return 0;
  std::fprintf(diagnostics, "polyprim-check: %s\n", error.c_str());
  return 1;
}
