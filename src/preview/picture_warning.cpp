// picture_warning.cpp: a constant has no surface, or every point on it;
// otherwise the surface may lie wholly outside the ball.
#include "preview/picture_warning.h"

#include <cstdio>

#include "preview/surface_extent.h"

std::string radius_words(double radius) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", radius);
  return text;
}

std::string picture_warning(const std::vector<double>& coefficients, int order, double radius,
                            const std::string& radius_text) {
  if (is_constant_polynomial(coefficients, order)) {
    bool zero = true;
    for (double a : coefficients) zero = zero && a == 0;
    return zero ? "the polynomial is zero: every point is on its surface"
                : "the polynomial is constant: it has no surface";
  }
  if (!surface_within(coefficients, order, radius)) return "nothing of the surface within radius " + radius_text;
  return "";
}
