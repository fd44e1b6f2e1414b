// model_gradient_test.cpp: the gradient from the model's own terms against the
// view polynomial's, which the ray polynomial's tests check directly, and the
// choice between the two.
#include "preview/model_gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "preview/ray_polynomial.h"
#include "support/surface_coefficients.h"

namespace {

TEST(ModelGradient, AgreesWithTheViewPolynomialsGradient) {
  const char* const surfaces[] = {
      "x^30 + y^30 + z^30 - 1.",
      "(x^2 + 2.25*y^2 + z^2 - 1)^3 - x^2*z^3 - 0.1125*y^2*z^3.",  // the heart: odd powers, mixed terms
      "x^3 - 2*x*y*z + y^2 - 0.5.",                                 // a cubic, written as a quartic
      "y^5*z^2 - 3*x.",                                             // a linear term and one of order 7
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-1.1, 1.1), angle(-90, 90);
  for (const char* text : surfaces) {
    SCOPED_TRACE(text);
    SurfaceCoefficients surface = surface_coefficients(text);
    for (int trial = 0; trial < 10; ++trial) {
      ViewFrame frame = view_frame(4 * angle(random), angle(random));
      ViewPolynomial view = to_view_coordinates(surface.coefficients, surface.order, frame);
      // The highest view order keeps the terms of every case.
      ModelTerms terms = sparse_model_terms(surface.coefficients, surface.order, max_ray_degree);
      ASSERT_FALSE(terms.terms.empty());
      double u = coordinate(random), v = coordinate(random), s = coordinate(random);
      RowPolynomial row;
      RayPolynomial ray;
      restrict_to_row(view, v, row);
      restrict_to_ray(row, u, ray);
      double want[3], got[3];
      view_gradient(row, ray, u, s, want);
      model_gradient(terms, frame, u, v, s, got);
      double scale = std::fabs(want[0]) + std::fabs(want[1]) + std::fabs(want[2]) + 1;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(want[c], got[c], 1e-9 * scale) << c;
    }
  }
}

// A dense polynomial's terms cost more than the view polynomial's gradient;
// so do a few terms at a low order.
TEST(ModelGradient, LeftToTheViewPolynomialWhereTermsAreMany) {
  SurfaceCoefficients dense = surface_coefficients("(x + 2*y - z + 1)^12 - 1.");
  EXPECT_TRUE(sparse_model_terms(dense.coefficients, dense.order, dense.order).terms.empty());
  SurfaceCoefficients torus = surface_coefficients("(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2).");
  EXPECT_TRUE(sparse_model_terms(torus.coefficients, torus.order, torus.order).terms.empty());
  SurfaceCoefficients cube = surface_coefficients("x^30 + y^30 + z^30 - 1.");
  EXPECT_EQ(3u, sparse_model_terms(cube.coefficients, cube.order, cube.order).terms.size());
}

}  // namespace
