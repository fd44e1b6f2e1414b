// ray_polynomial_test.cpp: the polynomial restricted to a ray against P
// evaluated directly at the ray's points, monomial by monomial.
#include "preview/ray_polynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "output/primitive.h"
#include "support/surface_coefficients.h"

namespace {

// The sum of magnitudes sets the scale for the tolerance. Terms 5 and -5 give value 0 but absolute
// 10, and rounding error follows the 10.
struct Sums {
  double value, absolute, gradient[3];
};

// P and its gradient at p, and the sum of the monomials' magnitudes.
Sums direct(const std::vector<double>& coefficients, int order, const double p[3]) {
  Sums sums = {0, 0, {0, 0, 0}};
  for (int i = 0; i <= order; ++i)
    for (int j = 0; i + j <= order; ++j)
      for (int k = 0; i + j + k <= order; ++k) {
        double a = coefficients[static_cast<std::size_t>(coef_index(order, i, j, k))];
        double term = a * std::pow(p[0], i) * std::pow(p[1], j) * std::pow(p[2], k);
        sums.value += term;
        sums.absolute += std::fabs(term);
        // The guards skip exponents of zero, whose derivative is zero. Without them a zero
        // coordinate would give 0 * pow(0, -1), which is not a number.
        if (i > 0) sums.gradient[0] += a * i * std::pow(p[0], i - 1) * std::pow(p[1], j) * std::pow(p[2], k);
        if (j > 0) sums.gradient[1] += a * j * std::pow(p[0], i) * std::pow(p[1], j - 1) * std::pow(p[2], k);
        if (k > 0) sums.gradient[2] += a * k * std::pow(p[0], i) * std::pow(p[1], j) * std::pow(p[2], k - 1);
      }
  return sums;
}

std::vector<double> random_coefficients(int order, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coef(-2, 2);
  // One entry for each monomial with i + j + k <= order: 4 for order 1, 455 for order 12.
  std::vector<double> coefficients(static_cast<std::size_t>((order + 1) * (order + 2) * (order + 3) / 6));
  for (double& a : coefficients) a = coef(random);
  return coefficients;
}

TEST(RayPolynomial, MatchesDirectEvaluationAlongTheRay) {
  struct PolynomialCase {
    const char* name;
    int order;
    std::vector<double> coefficients;
  };
  SurfaceCoefficients cubic = surface_coefficients("x^3 - 2*x*y*z + y^2 - 0.5.");  // padded to order 4
  const PolynomialCase cases[] = {
      {"random order 1", 1, random_coefficients(1, 1)},
      {"random order 5", 5, random_coefficients(5, 2)},
      {"random order 12", 12, random_coefficients(12, 3)},
      {"cubic written as a quartic", cubic.order, cubic.coefficients},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-1.5, 1.5), angle(-90, 90);
  for (const PolynomialCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int trial = 0; trial < 20; ++trial) {
      // Azimuth spans -360 to 360 degrees and elevation -90 to 90, so views past a full turn are
      // covered too. The fixed seed repeats the same trials on every run.
      ViewFrame frame = view_frame(4 * angle(random), angle(random));
      ViewPolynomial view = to_view_coordinates(c.coefficients, c.order, frame);
      double u = coordinate(random), v = coordinate(random), s = coordinate(random);
      RowPolynomial row;
      RayPolynomial ray;
      // Each step fixes one screen coordinate: first v for the row, then u for the ray, which
      // leaves a polynomial in the depth s alone. The row must be filled before the ray is taken
      // from it.
      restrict_to_row(view, v, row);
      restrict_to_ray(row, u, ray);
      double p[3];
      for (int axis = 0; axis < 3; ++axis)
        p[axis] = u * frame.right[axis] + v * frame.up[axis] + s * frame.depth[axis];
      Sums want = direct(c.coefficients, c.order, p);
      // Relative to the magnitudes rather than the value, which may cancel to nearly zero. At
      // order 12 it is 1.3e-12 times their sum.
      double tolerance = 1e-13 * (c.order + 1) * want.absolute;
      EXPECT_NEAR(want.value, ray_value(ray, s), tolerance);
      // The noise bound covers the actual error.
      EXPECT_LE(std::fabs(ray_value(ray, s) - want.value), ray_noise(ray, std::fabs(s)));
      double gradient[3];
      view_gradient(row, ray, u, s, gradient);
      const double* axes[3] = {frame.right, frame.up, frame.depth};
      for (int a = 0; a < 3; ++a) {
        // By the chain rule, the derivative along a view axis is the dot product of the gradient
        // in x, y, z with that axis. The order of axes, right, up, depth, matches u, v, s in the
        // result.
        double along = want.gradient[0] * axes[a][0] + want.gradient[1] * axes[a][1] + want.gradient[2] * axes[a][2];
        // Differentiating multiplies a term by its exponent, at most the order, so the tolerance
        // is widened by order + 1.
        EXPECT_NEAR(along, gradient[a], (c.order + 1) * tolerance);
      }
    }
  }
}

}  // namespace
