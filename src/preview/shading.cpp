// shading.cpp: two-sided lighting: an ambient term, a key light from the
// upper left in front with a small highlight, and a weaker fill light from
// the lower right, so that faces turned from the key light keep their shape.
#include "preview/shading.h"

#include <cmath>

namespace {

constexpr double ambient = 0.26;
constexpr double diffuse = 0.64;
constexpr double fill = 0.32;
constexpr double highlight = 0.25;
constexpr double shininess = 40;

// In (right, up, toward the camera), unit length.
struct Direction {
  double x, y, z;
};

Direction normalized(double x, double y, double z) {
  double length = std::sqrt(x * x + y * y + z * z);
  return {x / length, y / length, z / length};
}

const Direction key_light = normalized(-0.45, 0.60, 0.66);
const Direction fill_light = normalized(0.55, -0.45, 0.70);
// Halfway between the light and the camera, for the highlight.
const Direction halfway = normalized(key_light.x, key_light.y, key_light.z + 1);

// Written so that NaN, from a polynomial whose values overflowed, gives 0.
double clamped(double value) { return value > 0 ? (value < 1 ? value : 1) : 0; }

// Clipped here, per ray, so that a supersampled pixel averages what is shown.
double channel(double base, double lit, double shine) { return clamped(base * lit + shine); }

std::uint8_t byte_of(double value) { return static_cast<std::uint8_t>(clamped(value) * 255 + 0.5); }

}  // namespace

Colour surface_colour(const double gradient[3]) {
  // The gradient points to where the polynomial grows: toward the camera
  // (against depth) means the camera looks at the positive side.
  double toward = -gradient[2];
  Colour base = toward >= 0 ? outside_colour : inside_colour;
  double length = std::sqrt(gradient[0] * gradient[0] + gradient[1] * gradient[1] + toward * toward);
  Direction normal = {0, 0, 1};
  if (length > 0 && std::isfinite(length)) {
    double facing = toward >= 0 ? 1 : -1;  // turn the normal to the camera
    normal = {facing * gradient[0] / length, facing * gradient[1] / length, facing * toward / length};
  }
  double lambert = std::fmax(0, normal.x * key_light.x + normal.y * key_light.y + normal.z * key_light.z);
  double alignment =
      std::fmax(0, normal.x * halfway.x + normal.y * halfway.y + normal.z * halfway.z);
  double filled = std::fmax(0, normal.x * fill_light.x + normal.y * fill_light.y + normal.z * fill_light.z);
  double lit = ambient + diffuse * lambert + fill * filled;
  double shine = lambert > 0 ? highlight * std::pow(alignment, shininess) : 0;
  return {channel(base.red, lit, shine), channel(base.green, lit, shine),
          channel(base.blue, lit, shine)};
}

Colour colour_of(Rgb rgb) { return {rgb.red / 255.0, rgb.green / 255.0, rgb.blue / 255.0}; }

Rgb rgb_of(Colour colour) { return {byte_of(colour.red), byte_of(colour.green), byte_of(colour.blue)}; }
