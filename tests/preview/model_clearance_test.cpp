// model_clearance_test.cpp: leaving out the halves that P's terms rule out
// changes nothing the ray's search finds, and those terms rule out most
// rays that pass well clear of the surface.
#include "preview/model_clearance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "preview/camera.h"
#include "preview/first_root.h"
#include "preview/trace.h"
#include "support/surface_coefficients.h"

namespace {

constexpr double radius = 3;

struct TermsCase {
  const char* text;
  double reach;  // no point of the surface within the ball lies farther from the origin
};
const TermsCase terms_cases[] = {
    {"x^30 + y^30 + z^30 - 1.", 1.8},
    {"1 - x^30 - y^30 - z^30.", 1.8},  // negative outside
    {"x^30 + 2*y^30 + 0.5*z^30 - 1.", 1.9},
    {"x^30 - 0.5.", 10},  // two planes
    // Odd powers: unbounded, and a coordinate's power changes sign with it.
    {"x^31 + y^31 - z^31 - 0.5.", 10},
};

struct Views {
  double azimuth, elevation;
};
const Views views[] = {{60, 20}, {0, 0}, {200, 35}};

// Whether the Bernstein coefficients of the ray's polynomial on [0, end]
// all keep one sign beyond the search's noise there: what a half ruled out
// must show the search, and more than that it holds no root.
bool clear_for_search(const RayPolynomial& ray, double end) {
  int n = ray.degree;
  double b[max_ray_degree + 1], binomial = 1, power = 1;
  for (int k = 0; k <= n; ++k) {
    b[k] = ray.coef[k] * power / binomial;
    power *= end;
    binomial = binomial * (n - k) / (k + 1);
  }
  for (int r = 1; r <= n; ++r)
    for (int i = n; i >= r; --i) b[i] += b[i - 1];
  double noise = ray_noise(ray, std::fabs(end));
  for (int k = 0; k <= n; ++k)
    if (!(b[0] > 0 ? b[k] > noise : b[k] < -noise)) return false;
  return true;
}

struct Counts {
  int unclear;    // halves ruled out that the search would not find clear
  int changed;    // rays whose hit, depth or crossing differs once the halves are left out
  int far;        // rays off the axis by more than the surface's reach + 0.5
  int far_clear;  // of those, both halves ruled out
};

Counts count_rays(const TermsCase& c, Views view) {
  SurfaceCoefficients surface = surface_coefficients(c.text);
  std::vector<double> scaled = scaled_to_one(surface.coefficients);
  ViewFrame frame = view_frame(view.azimuth, view.elevation);
  ViewPolynomial polynomial = to_view_coordinates(scaled, surface.order, frame);
  ModelTerms terms = sparse_model_terms(scaled, surface.order, polynomial.order);
  EXPECT_TRUE(rays_cleared_by_terms(polynomial, terms));
  Counts counts = {0, 0, 0, 0};
  RowPolynomial row;
  RayPolynomial ray;
  double min_width = std::ldexp(2 * radius, -24);
  for (double v = -2.95; v < radius; v += 0.1) {
    restrict_to_row(polynomial, v, row);
    for (double u = -2.975; u < radius; u += 0.05) {
      double off_axis = u * u + v * v;
      if (off_axis >= radius * radius) continue;
      double half_chord = std::sqrt(radius * radius - off_axis);
      ModelRay model = {&terms, &frame, u, v};
      ClearHalves clear = model_clear_halves(model, polynomial.order, half_chord, {false, false});
      restrict_to_ray(row, u, ray);
      double root = 0, kept_root = 0;
      bool crosses = false, kept_crosses = false;
      bool hit = first_root(ray, -half_chord, half_chord, min_width, root, crosses, &model);
      bool kept_hit = !(clear.before && clear.after) &&
                      first_root(ray, clear.before ? 0 : -half_chord, clear.after ? 0 : half_chord, min_width,
                                 kept_root, kept_crosses, &model);
      counts.unclear += (clear.before && !clear_for_search(ray, -half_chord)) +
                        (clear.after && !clear_for_search(ray, half_chord));
      counts.changed += hit != kept_hit || (hit && (root != kept_root || crosses != kept_crosses));
      bool far = std::sqrt(off_axis) > c.reach + 0.5;
      counts.far += far;
      counts.far_clear += far && clear.before && clear.after;
    }
  }
  return counts;
}

TEST(ModelClearance, LeavingOutTheHalvesRuledOutChangesNoHitAndSparesMostRaysFarFromTheSurface) {
  for (const TermsCase& c : terms_cases)
    for (Views view : views) {
      SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(view.azimuth) + "," +
                   std::to_string(view.elevation));
      Counts counts = count_rays(c, view);
      EXPECT_EQ(counts.unclear, 0);
      EXPECT_EQ(counts.changed, 0);
      if (c.reach < radius) {
        ASSERT_GT(counts.far, 100);
        EXPECT_GT(counts.far_clear, counts.far * 9 / 10) << counts.far_clear << " of " << counts.far;
      }
    }
}

TEST(ModelClearance, TakesOnlyPowersOfOneCoordinateOfTheFullOrder) {
  struct Case {
    const char* text;
    bool taken;
  };
  const Case cases[] = {
      {"x^30 + y^30 + z^30 - 1.", true},
      {"3*z^30 - 2.", true},
      // Low orders search each ray more cheaply than the terms test it.
      {"x^20 + y^20 + z^20 - 1.", false},
      {"x^30 + y^30 + z^30 + x*y - 1.", false},
      {"x^30 + y^30 + z^29 - 1.", false},
      {"x^2*y^2 + z^4 - 1.", false},
      // Too many terms for its order: the terms are not kept.
      {"x^2 + y^2 + z^2 - 1.", false},
      {"(x^2 + y^2 + z^2 - 1)*(x^32 - y^16*z^16) - 0.01.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SurfaceCoefficients surface = surface_coefficients(c.text);
    ViewPolynomial polynomial = to_view_coordinates(surface.coefficients, surface.order, view_frame(60, 20));
    ModelTerms terms = sparse_model_terms(surface.coefficients, surface.order, polynomial.order);
    EXPECT_EQ(rays_cleared_by_terms(polynomial, terms), c.taken);
  }
  // Seen along the x axis, y^30 + z^30 - 2 has no s^30 term on any ray.
  SurfaceCoefficients flat = surface_coefficients("y^30 + z^30 - 2.");
  ViewPolynomial polynomial = to_view_coordinates(flat.coefficients, flat.order, view_frame(0, 0));
  EXPECT_FALSE(rays_cleared_by_terms(polynomial, sparse_model_terms(flat.coefficients, flat.order, polynomial.order)));
}

}  // namespace
