// picture_reply.cpp: the ball and the warning are chosen as polyprim-check
// --png chooses them, so the page and the command line agree on both.
#include "studio/picture_reply.h"

#include <nlohmann/json.hpp>

#include <vector>

#include "preview/picture_warning.h"
#include "preview/png_file.h"
#include "preview/surface_extent.h"

PictureReply draw_picture(const PrintedPrimitive& printed, const PictureAsked& asked) {
  PreviewOptions picture = asked.picture;
  std::string radius_text = asked.radius_text;
  PictureReply reply;
  if (asked.auto_radius) {
    picture.radius = auto_radius(printed.coefficients, printed.order, PreviewOptions().radius);
    radius_text = radius_words(picture.radius);
    reply.radius = nlohmann::json(picture.radius).dump();
  } else {
    reply.radius = asked.radius_text;
  }
  reply.warning = picture_warning(printed.coefficients, printed.order, picture.radius, radius_text);
  Image image = render_surface(printed.coefficients, printed.order, picture);
  std::vector<unsigned char> png;
  if (encode_png(image, png, reply.error)) reply.png.assign(png.begin(), png.end());
  return reply;
}
