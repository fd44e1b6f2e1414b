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

// The second difference of the colours of three samples a pixel apart.
bool bends(const RaySample* a, const RaySample& b, const RaySample& c) {
  if (a == nullptr) return false;
  return std::fabs(a->colour.red - 2 * b.colour.red + c.colour.red) > bend_step ||
         std::fabs(a->colour.green - 2 * b.colour.green + c.colour.green) > bend_step ||
         std::fabs(a->colour.blue - 2 * b.colour.blue + c.colour.blue) > bend_step;
}

Colour mean(const Colour& a, const Colour& b) {
  return {0.5 * (a.red + b.red), 0.5 * (a.green + b.green), 0.5 * (a.blue + b.blue)};
}

}  // namespace

CornerChange corner_change(const CornerSamples& corners, double pixel_size) {
  const RaySample* all[4] = {corners.here, corners.right, corners.below, corners.diagonal};
  Colour low = all[0]->colour, high = low;
  double nearest = all[0]->s, farthest = nearest;
  for (const RaySample* sample : all) {
    if (sample->hit != all[0]->hit || sample->awaits_normal) return CORNERS_APART;
    low = {std::fmin(low.red, sample->colour.red), std::fmin(low.green, sample->colour.green),
           std::fmin(low.blue, sample->colour.blue)};
    high = {std::fmax(high.red, sample->colour.red), std::fmax(high.green, sample->colour.green),
            std::fmax(high.blue, sample->colour.blue)};
    nearest = std::fmin(nearest, sample->s);
    farthest = std::fmax(farthest, sample->s);
  }
  if (all[0]->hit && farthest - nearest > depth_step * pixel_size) return CORNERS_APART;
  bool shaded = high.red - low.red > colour_step || high.green - low.green > colour_step ||
                high.blue - low.blue > colour_step;
  return shaded ? CORNERS_SHADED : CORNERS_SMOOTH;
}

bool colours_bend(const CornerSamples& corners, const OuterSamples& outer) {
  const RaySample &here = *corners.here, &right = *corners.right, &below = *corners.below,
                  &diagonal = *corners.diagonal;
  return bends(outer.left[0], here, right) || bends(outer.left[1], below, diagonal) ||
         bends(outer.right[0], right, here) || bends(outer.right[1], diagonal, below) ||
         bends(outer.above[0], here, below) || bends(outer.above[1], right, diagonal) ||
         bends(outer.beneath[0], below, here) || bends(outer.beneath[1], diagonal, right);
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
