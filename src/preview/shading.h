// shading.h: the colour of a surface point, of the clipping ball and of the
// background.
#pragma once

#include <cstdint>

struct Colour {
  double red, green, blue;  // 0 to 1
};

struct Rgb {
  std::uint8_t red, green, blue;
};

// Outside the clipping ball, and inside it where no ray meets the surface.
constexpr Rgb background_rgb = {255, 255, 255};
constexpr Rgb empty_ball_rgb = {228, 231, 238};

// The side where the polynomial is positive ("outside", as for x^2+y^2+z^2-1)
// is warm; the other side is blue.
constexpr Colour outside_colour = {0.93, 0.60, 0.20};
constexpr Colour inside_colour = {0.25, 0.50, 0.90};

// gradient: of the polynomial at the point, in view coordinates (right, up,
// depth); all zero where it vanishes, and the point is then lit as if it faced
// the camera.
Colour surface_colour(const double gradient[3]);

Colour colour_of(Rgb rgb);
Rgb rgb_of(Colour colour);
