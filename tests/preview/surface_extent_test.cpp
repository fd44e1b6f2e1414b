// surface_extent_test.cpp: whether the surface reaches into a ball, and the
// ball that holds it, for surfaces whose extent geometry gives.
#include "preview/surface_extent.h"

#include <gtest/gtest.h>

#include "support/surface_coefficients.h"

namespace {

TEST(SurfaceExtent, ConstantPolynomials) {
  const struct {
    const char* text;
    bool constant;
  } cases[] = {{"0.", true}, {"2.", true}, {"x - x + 3.", true}, {"x.", false}, {"x^2*y^2*z^2.", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SurfaceCoefficients surface = surface_coefficients(c.text);
    EXPECT_EQ(c.constant, is_constant_polynomial(surface.coefficients, surface.order));
  }
}

TEST(SurfaceExtent, SurfaceWithinTheBall) {
  const struct {
    const char* text;
    double radius;
    bool within;
  } cases[] = {
      {"x^2 + y^2 + z^2 - 25.", 3, false},
      {"x^2 + y^2 + z^2 - 25.", 5.01, true},
      {"x^2 + y^2 + z^2 + 1.", 3, false},           // no real point at all
      {"x^2 + y^2 + z^2 - 1.", 0.99, false},
      {"(x^2 + y^2 + z^2 - 1)^2.", 1.01, true},     // P only touches zero
      {"x - 2.9.", 3, true},                        // a cap 0.77 across
      {"(x + 2)^2 + (y - 1)^2 + z^2 - 0.04.", 3, true},  // a ball 0.4 across, off the axes
      {"(x - 1)*(y - 1)*(z - 1) - 1.", 3, true},  // through (0, 0, 2)
      {"(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2).", 0.99, false},  // the torus leaves its centre free
      {"x^34 + y^34 + z^34 - 1.", 1.0, true},
      {"x^34 + y^34 + z^34 - 1.", 0.9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " within " << c.radius);
    SurfaceCoefficients surface = surface_coefficients(c.text);
    EXPECT_EQ(c.within, surface_within(surface.coefficients, surface.order, c.radius));
  }
}

// farthest: the largest distance from the origin of a point of the surface;
// 0 for a surface that is not bounded or empty.
TEST(SurfaceExtent, HoldingRadiusJustHoldsABoundedSurface) {
  const struct {
    const char* text;
    double farthest;
  } cases[] = {
      {"x^2 + y^2 + z^2 - 1.", 1},
      {"0.25*x^2 + y^2 + z^2 - 1.", 2},
      {"(x - 1)^2 + y^2 + z^2 - 0.25.", 1.5},
      {"(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2).", 3},
      // The top terms only touch zero, at z = 0; farthest where z^2 = 1/2.
      {"x^2 + y^2 + z^4 - 1.", 1.11803},
      {"x^34 + y^34 + z^34 - 1.", 1.67702},     // the corners, sqrt(3) * 3^(-1/34)
      {"1000*(x^2 + y^2 + z^2) - 4000.", 2},    // scaled coefficients, same surface
      {"x^2 + y^2 + z^2 + 1.", 0},              // empty
      {"x - 1.", 0},                            // odd orders reach infinity
      {"x^3 - 0.125.", 0},
      {"x^2 + y^2 - z^2 - 1.", 0},              // the top terms change sign
      {"x^2 + y^2 - z^2.", 0},                  // a cone: q is zero along its lines
      {"x^2 + y^2 - z.", 0},                    // the top terms vanish along z, where -z rules
      {"5.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SurfaceCoefficients surface = surface_coefficients(c.text);
    double radius = holding_radius(surface.coefficients, surface.order);
    if (c.farthest == 0) {
      EXPECT_EQ(0, radius);
    } else {
      EXPECT_GE(radius, c.farthest);
      EXPECT_LE(radius, 1.1 * c.farthest);
    }
  }
}

}  // namespace
