// axes.cpp: three short lines from one point, each a run of round dots.
#include "preview/axes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "preview/shading.h"

namespace {

// ORDER: x, y, z
constexpr Rgb axis_rgb[3] = {{215, 40, 40}, {30, 150, 50}, {40, 80, 220}};

// Overwrites the pixels whose centres lie within radius of the point, without blending; a dot
// wholly outside the image leaves an empty loop range.
void put_dot(Image& image, double column, double row, double radius, Rgb rgb) {
  int first_row = std::max(0, static_cast<int>(std::floor(row - radius)));
  int last_row = std::min(image.height - 1, static_cast<int>(std::ceil(row + radius)));
  int first_column = std::max(0, static_cast<int>(std::floor(column - radius)));
  int last_column = std::min(image.width - 1, static_cast<int>(std::ceil(column + radius)));
  for (int r = first_row; r <= last_row; ++r)
    for (int c = first_column; c <= last_column; ++c) {
      double du = c + 0.5 - column, dv = r + 0.5 - row;
      if (du * du + dv * dv > radius * radius) continue;
      std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(r) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(c)) * 3];
      p[0] = rgb.red;
      p[1] = rgb.green;
      p[2] = rgb.blue;
    }
}

}  // namespace

void draw_axes(const ViewFrame& frame, Image& image) {
  double corner = 0.16 * std::min(image.width, image.height);
  // With a shorter side of 300, corner is 48, length 20.16 and thickness 2.4, so a dot reaches at
  // most 22.56 from an origin 24 from both edges. The 0.75 floor exceeds half a pixel's diagonal,
  // about 0.71, so a dot inside the image covers some pixel centre.
  double length = 0.42 * corner, thickness = std::max(0.75, 0.05 * corner);
  double origin_column = 0.5 * corner, origin_row = image.height - 0.5 * corner;
  // Farthest from the camera first: depth grows away from it.
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int a, int b) { return frame.depth[a] > frame.depth[b]; });
  for (int axis : order) {
    // An axis's screen direction is its components along right and up; up is negated because rows
    // grow downward.
    double across = frame.right[axis] * length, down = -frame.up[axis] * length;
    // Dots lie under a quarter pixel apart, and the added 1 keeps the divisor of t above zero.
    int steps = static_cast<int>(std::ceil(4 * length)) + 1;
    for (int step = 0; step <= steps; ++step) {
      double t = static_cast<double>(step) / steps;
      put_dot(image, origin_column + t * across, origin_row + t * down, thickness, axis_rgb[axis]);
    }
  }
}
