// run_clearance_test.cpp: a half of a ray's chord is ruled out only where the
// ray's own search finds no root there, and most rays that pass well clear
// of a bounded surface are ruled out.
#include "preview/run_clearance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "preview/camera.h"
#include "preview/first_root.h"
#include "support/surface_coefficients.h"

namespace {

constexpr double radius = 3;

struct ClearanceCase {
  const char* text;
  double reach;  // no point of the surface lies farther from the origin
};
const ClearanceCase clearance_cases[] = {
    {"x^2 + y^2 + z^2 - 1.", 1.0},
    // A squared factor: every root is double, found only within noise.
    {"(x^2 + y^2 + z^2 - 1)^2.", 1.0},
    {"x^20 + y^20 + z^20 - 1.", 1.8},
    {"2*(2*(2*x^2 - 1)^2 - 1)^2 - 1 + 2*(2*(2*y^2 - 1)^2 - 1)^2 - 1 + 2*(2*(2*z^2 - 1)^2 - 1)^2 - 1 + 1.", 1.8},
    // Unbounded, through the origin: only rays that miss the ball count.
    {"x + 0.5*y - z.", 10},
    // Order 34 where rounding noise swamps the polynomial over wide stretches.
    {"(x^2 + y^2 + z^2 - 1)*(x^32 - y^16*z^16) - 0.01.", 10},
};

struct Counts {
  int unsound;   // halves marked clear where the ray's search finds a root
  int far;       // rays off the axis by more than the surface's reach + 0.5
  int far_clear; // of those, both halves marked clear
};

Counts count_rows(const ClearanceCase& c) {
  SurfaceCoefficients surface = surface_coefficients(c.text);
  ViewPolynomial polynomial =
      to_view_coordinates(scaled_to_one(surface.coefficients), surface.order, view_frame(60, 20));
  Counts counts = {0, 0, 0};
  RowPolynomial row;
  RayPolynomial ray;
  std::vector<double> u;
  std::vector<ClearHalves> clear;
  for (int r = 0; r < 24; ++r) {
    double v = -2.9 + r * 0.25;
    restrict_to_row(polynomial, v, row);
    u.clear();
    for (int i = 0; i < 200; ++i) u.push_back(-3 + (i + 0.5) * 0.03);
    clear_halves_of_row(row, v, radius, u, clear);
    for (std::size_t i = 0; i < u.size(); ++i) {
      double off_axis = u[i] * u[i] + v * v;
      if (off_axis >= radius * radius) continue;
      double half_chord = std::sqrt(radius * radius - off_axis), root = 0;
      bool crosses = false, far = std::sqrt(off_axis) > c.reach + 0.5;
      restrict_to_ray(row, u[i], ray);
      double min_width = std::ldexp(2 * radius, -24);
      if (clear[i].before && first_root(ray, -half_chord, 0, min_width, root, crosses)) ++counts.unsound;
      if (clear[i].after && first_root(ray, 0, half_chord, min_width, root, crosses)) ++counts.unsound;
      counts.far += far;
      counts.far_clear += far && clear[i].before && clear[i].after;
    }
  }
  return counts;
}

TEST(RunClearance, RulesOutOnlyHalvesWithoutRootAndMostRaysFarFromTheSurface) {
  for (const ClearanceCase& c : clearance_cases) {
    SCOPED_TRACE(c.text);
    Counts counts = count_rows(c);
    EXPECT_EQ(counts.unsound, 0);
    if (c.reach < radius) {
      ASSERT_GT(counts.far, 100);
      EXPECT_GT(counts.far_clear, counts.far / 2) << counts.far_clear << " of " << counts.far;
    }
  }
}

TEST(RunClearance, AConstantOrAnEmptyRowRulesOutNothing) {
  RowPolynomial row;
  restrict_to_row(to_view_coordinates({2.0}, 0, view_frame(60, 20)), 0, row);
  std::vector<ClearHalves> clear;
  clear_halves_of_row(row, 0, radius, {-1, 0, 1}, clear);
  ASSERT_EQ(clear.size(), 3u);
  for (const ClearHalves& halves : clear) EXPECT_FALSE(halves.before || halves.after);
  clear_halves_of_row(row, 0, radius, {}, clear);
  EXPECT_TRUE(clear.empty());
}

}  // namespace
