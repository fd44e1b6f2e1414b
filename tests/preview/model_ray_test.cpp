// model_ray_test.cpp: a ray's polynomial about a point of it, from the
// model's terms, against P evaluated directly at the ray's points.
#include "preview/model_ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/surface_coefficients.h"

namespace {

TEST(ModelRay, ExpansionAboutAPointMatchesPAlongTheRay) {
  const char* const surfaces[] = {
      "x^30 + y^30 + z^30 - 1.",
      "(x^2+y^2+z^2-1)*(x^32-y^16*z^16)-0.01.",  // terms of all three coordinates
      "(x*y+z^2-x+2)*(x^9*y^4*z^6-y^8*z^8)+y^3.",  // quotients in two coordinates
      "y^5*z^2 - 3*x + 0.25.",
  };
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(-1.2, 1.2), step(-0.3, 0.3), angle(-90, 90);
  for (const char* text : surfaces) {
    SCOPED_TRACE(text);
    SurfaceCoefficients surface = surface_coefficients(text);
    ModelTerms terms = sparse_model_terms(surface.coefficients, surface.order, max_ray_degree);
    for (int trial = 0; trial < 10; ++trial) {
      ViewFrame frame = view_frame(4 * angle(random), angle(random));
      ModelRay ray = {&terms, &frame, coordinate(random), coordinate(random)};
      double origin = coordinate(random), t = step(random);
      double coef[max_ray_degree + 1];
      expand_about(ray, origin, surface.order, coef);
      double value = 0, magnitude = magnitude_about(ray, origin, std::fabs(t));
      for (int k = surface.order; k >= 0; --k) value = value * t + coef[k];
      double x[3], want = 0, want_magnitude = 0;
      for (int a = 0; a < 3; ++a) x[a] = ray.u * frame.right[a] + ray.v * frame.up[a] + (origin + t) * frame.depth[a];
      for (int i = 0; i <= surface.order; ++i)
        for (int j = 0; i + j <= surface.order; ++j)
          for (int k = 0; i + j + k <= surface.order; ++k) {
            double term = surface.coefficients[static_cast<std::size_t>(coef_index(surface.order, i, j, k))] *
                          std::pow(x[0], i) * std::pow(x[1], j) * std::pow(x[2], k);
            want += term;
            want_magnitude += std::fabs(term);
          }
      EXPECT_NEAR(want, value, 1e-12 * (magnitude + 1));
      // The magnitudes bound the terms at the point, and not by far.
      EXPECT_GE(magnitude * (1 + 1e-12), want_magnitude);
      EXPECT_LE(magnitude, 1e6 * want_magnitude);
    }
  }
}

}  // namespace
