// sample_refinement.cpp: the test that spares three rays of a pixel, and the
// interpolation that stands in for them.
#include "preview/sample_refinement.h"

#include <cmath>

namespace {

// Thresholds measured on the examples, x^20, x^30 and the order-34
// surfaces at 512x512 against the full 2x2 picture: with them every pixel
// but those of the dense order-34 surface's speckled creases (where the
// full grid's own depths are noise) lies within 3 levels of the full
// grid's, and 4 to 13% of the pixels are traced in full.

// Largest second difference of a colour channel between three first rays
// in a row or column, of 255 levels: the interpolation misses about an
// eighth of it at a quarter's centre.
constexpr double bend_step = 4.0 / 255;

// Largest difference of a colour channel across a square: a guard for
// shades that turn faster than the second differences show.
constexpr double colour_step = 24.0 / 255;

// Largest difference of depth across a square, in pixels: beyond it lies
// a fold, a rim or another sheet rather than a face turned from the camera.
constexpr double depth_step = 8;

Colour mean(const Colour& a, const Colour& b) {
  return {0.5 * (a.red + b.red), 0.5 * (a.green + b.green), 0.5 * (a.blue + b.blue)};
}

// The spread of one channel or of the depth over the four corners.
double spread(double a, double b, double c, double d) {
  double low_ab = a < b ? a : b, high_ab = a < b ? b : a, low_cd = c < d ? c : d, high_cd = c < d ? d : c;
  return (high_ab > high_cd ? high_ab : high_cd) - (low_ab < low_cd ? low_ab : low_cd);
}

}  // namespace

CornerChange corner_change(const CornerSamples& corners, double pixel_size) {
  const RaySample &a = *corners.here, &b = *corners.right, &c = *corners.below, &d = *corners.diagonal;
  if (a.hit != b.hit || a.hit != c.hit || a.hit != d.hit) return CORNERS_APART;
  if (a.awaits_normal || b.awaits_normal || c.awaits_normal || d.awaits_normal) return CORNERS_APART;
  if (a.hit && spread(a.s, b.s, c.s, d.s) > depth_step * pixel_size) return CORNERS_APART;
  bool shaded = spread(a.colour.red, b.colour.red, c.colour.red, d.colour.red) > colour_step ||
                spread(a.colour.green, b.colour.green, c.colour.green, d.colour.green) > colour_step ||
                spread(a.colour.blue, b.colour.blue, c.colour.blue, d.colour.blue) > colour_step;
  return shaded ? CORNERS_SHADED : CORNERS_SMOOTH;
}

bool colours_bend(const RaySample* before, const RaySample& sample, const RaySample* after) {
  if (before == nullptr || after == nullptr) return false;
  const Colour &a = before->colour, &b = sample.colour, &c = after->colour;
  return std::fabs(a.red - 2 * b.red + c.red) > bend_step || std::fabs(a.green - 2 * b.green + c.green) > bend_step ||
         std::fabs(a.blue - 2 * b.blue + c.blue) > bend_step;
}

Colour interpolated_pixel(const CornerSamples& corners) {
  Colour here = corners.here->colour;
  Colour right = mean(here, corners.right->colour);
  Colour below = mean(here, corners.below->colour);
  Colour across = mean(mean(here, corners.diagonal->colour), mean(corners.right->colour, corners.below->colour));
  // In the order a traced pixel sums its quarters: by rows, left to right.
  return {0.25 * (here.red + right.red + below.red + across.red),
          0.25 * (here.green + right.green + below.green + across.green),
          0.25 * (here.blue + right.blue + below.blue + across.blue)};
}
