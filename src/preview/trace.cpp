// trace.cpp: clip the ray to the ball, find the first root, shade it.
#include "preview/trace.h"

#include <cmath>

#include "preview/first_root.h"

namespace {

// Depth resolution: 2^-24 of the ball's diameter, far below a pixel, and
// within the 2^40 ratio that first_root accepts.
double min_width_for(double radius) { return std::ldexp(2 * radius, -24); }

// Where q only touches zero (a squared factor, a grazing ray, a double point)
// the gradient at the root is noise. A little in front of it, where q is
// clear of noise, the gradient shows which way the surface faces: for P = Q^2
// it is 2Q grad Q, with Q of one sign on the camera's side. False when no
// such point lies within a tenth of the radius.
bool gradient_in_front(const RowPolynomial& row, RayPolynomial& ray, double u, double s,
                       double radius, double gradient[3]) {
  for (double back = 1.0 / 4096; back <= 0.1; back *= 4) {
    double t = s - back * radius;
    if (std::fabs(ray_value(ray, t)) > 4 * ray_noise(ray, std::fabs(t))) {
      view_gradient(row, ray, u, t, gradient);
      return true;
    }
  }
  return false;
}

}  // namespace

Colour trace_ray(const RowPolynomial& row, double u, double v, double radius, RayPolynomial& ray) {
  double off_axis = u * u + v * v;
  if (off_axis >= radius * radius) return colour_of(background_rgb);
  double half_chord = std::sqrt(radius * radius - off_axis);
  restrict_to_ray(row, u, ray);
  double s = 0;
  bool crosses = false;
  if (!first_root(ray, -half_chord, half_chord, min_width_for(radius), s, crosses))
    return colour_of(empty_ball_rgb);
  double gradient[3] = {0, 0, 0};
  if (crosses)
    view_gradient(row, ray, u, s, gradient);
  else if (!gradient_in_front(row, ray, u, s, radius, gradient))
    gradient[0] = gradient[1] = gradient[2] = 0;
  return surface_colour(gradient);
}
