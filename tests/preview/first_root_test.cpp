// first_root_test.cpp: the first root of polynomials built from their roots,
// including double and triple roots, close pairs and a near miss.
#include "preview/first_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// (s - r1)(s - r2)... times (s^2 + lift) repeated `lifts` times, times scale.
RayPolynomial from_roots(const std::vector<double>& roots, double lift, int lifts, double scale = 1) {
  std::vector<double> coef = {scale};
  auto multiply = [&coef](double c0, double c1, double c2) {
    std::vector<double> product(coef.size() + 2, 0);
    for (std::size_t k = 0; k < coef.size(); ++k) {
      product[k] += c0 * coef[k];
      product[k + 1] += c1 * coef[k];
      product[k + 2] += c2 * coef[k];
    }
    coef = product;
  };
  for (double r : roots) multiply(-r, 1, 0);
  for (int i = 0; i < lifts; ++i) multiply(lift, 0, 1);
  while (coef.size() > 1 && coef.back() == 0) coef.pop_back();  // a root adds one degree, not two
  RayPolynomial ray;
  ray.degree = ray.order = static_cast<int>(coef.size()) - 1;
  EXPECT_LE(ray.degree, max_ray_degree);
  for (std::size_t k = 0; k < coef.size(); ++k) {
    ray.coef[k] = coef[k];
    ray.bound[k] = std::fabs(coef[k]);
  }
  return ray;
}

struct RootCase {
  const char* name;
  RayPolynomial ray;
  double low, high;
  bool found;
  double root;
  double tolerance;
  int crosses;  // 1: q changes sign there, 0: q only touches zero, -1: either
};

TEST(FirstRoot, FindsTheSmallestRootInTheInterval) {
  const RootCase cases[] = {
      {"two simple roots", from_roots({0.3, -0.5}, 0, 0), -1, 1, true, -0.5, 1e-6, 1},
      {"double root: a grazing ray", from_roots({0.3, 0.3}, 0, 0), -1, 1, true, 0.3, 1e-6, 0},
      {"double root behind a simple one", from_roots({0.3, 0.3, 0.6}, 0, 0), -1, 1, true, 0.3, 1e-6, 0},
      {"simple root behind a double one", from_roots({0.3, -0.2, -0.2}, 0, 0), -1, 1, true, -0.2, 1e-6, 0},
      // q stays within noise of 0 for (noise)^(1/3), some 3e-5, about a triple root.
      {"triple root", from_roots({0.25, 0.25, 0.25}, 0, 0), -1, 1, true, 0.25, 1e-4, -1},
      // q is within noise of zero for about 0.003 on each side of a fifth-
      // order root: the first point of that zone is taken.
      {"fifth-order root", from_roots({0.3, 0.3, 0.3, 0.3, 0.3}, 0, 0), -1, 1, true, 0.3, 5e-3, 0},
      // Odd degree, both sides of 0 searched: the first root before 0, then
      // one past it with nothing before.
      {"odd degree, roots on both sides", from_roots({0.6, -0.5, 0.2}, 0, 0), -1, 1, true, -0.5, 1e-6, 1},
      {"odd degree, first root past 0", from_roots({0.4, -1.5, 1.7}, 0, 0), -1, 1, true, 0.4, 1e-6, 1},
      {"pair 1e-5 apart", from_roots({0.3 + 1e-5, 0.3}, 0, 0), -1, 1, true, 0.3, 1e-6, 1},
      {"no real root", from_roots({}, 1, 1), -1, 1, false, 0, 1e-6, 0},
      {"roots outside", from_roots({2, -3}, 0, 0), -1, 1, false, 0, 1e-6, 0},
      {"root at the far end", from_roots({1}, 0, 0), -1, 1, true, 1, 1e-6, -1},
      {"root at the near end", from_roots({-1, 5}, 0, 0), -1, 1, true, -1, 1e-6, -1},
      {"interval away from 0", from_roots({2.5, 3.5}, 0, 0), 2, 4, true, 2.5, 1e-6, 1},
      {"negative interval", from_roots({-2.5, -3.5}, 0, 0), -4, -2, true, -3.5, 1e-6, 1},
      {"roots 0.1 to 0.9", from_roots({0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 0, 0), 0.15, 1, true, 0.2,
       1e-6, 1},
      {"degree 34", from_roots({0.7, -2.9, 2.9, -2.95}, 0.5, 15), -2.8, 2.8, true, 0.7, 1e-6, 1},
      {"degree 34, scaled down", from_roots({0.7, -2.9, 2.9, -2.95}, 0.5, 15, 1e-200), -2.8, 2.8, true, 0.7,
       1e-6, 1},
      {"zero polynomial: everything", from_roots({}, 0, 0, 0), -1, 1, true, -1, 1e-6, 0},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.name);
    double root = 99;
    bool crosses = c.crosses != 1;
    EXPECT_EQ(c.found, first_root(c.ray, c.low, c.high, 1e-7, root, crosses));
    if (!c.found) continue;
    EXPECT_NEAR(c.root, root, c.tolerance);
    if (c.crosses >= 0) {
      EXPECT_EQ(c.crosses == 1, crosses);
    }
  }
}

// Every degree from 2 to 34, so that each count of rounds the Bernstein
// conversion and the halving go through in blocks, and each remainder, is
// met: two close roots need several halvings to part, and intervals that
// do not hold 0 symmetrically are expanded apart (and away from 0).
TEST(FirstRoot, ClosePairIsPartedAtEveryDegree) {
  struct Span {
    double low, high;
  };
  const Span spans[] = {{-0.9, 1}, {0.2, 1.1}};
  for (int degree = 2; degree <= max_ray_degree; ++degree) {
    // (s - 0.37)(s - 0.41), (s - 2.5) for an odd degree, (s^2 - 9) for the rest:
    // the other roots lie outside, where the factors stay well away from 0.
    std::vector<double> roots = {0.37, 0.41};
    if (degree % 2 == 1) roots.push_back(2.5);
    RayPolynomial ray = from_roots(roots, -9, (degree - 2) / 2);
    ASSERT_EQ(degree, ray.degree);
    for (const Span& span : spans) {
      SCOPED_TRACE(testing::Message() << "degree " << degree << " on [" << span.low << ", " << span.high << "]");
      double root = 0;
      bool crosses = false;
      EXPECT_TRUE(first_root(ray, span.low, span.high, 1e-7, root, crosses));
      EXPECT_NEAR(0.37, root, 1e-6);
      EXPECT_TRUE(crosses);
    }
  }
}

// (s - 0.3)^2 + lift: a root for lift <= 0, a near miss above the noise.
TEST(FirstRoot, NearMissIsNoHitAndATouchIsOne) {
  struct MissCase {
    double lift;
    bool found;
  };
  const MissCase cases[] = {{1e-9, false}, {1e-12, false}, {0, true}, {-1e-12, true}};
  for (const MissCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "lift " << c.lift);
    RayPolynomial ray = from_roots({0.3, 0.3}, 0, 0);
    ray.coef[0] += c.lift;
    ray.bound[0] = std::fabs(ray.coef[0]);
    double root = 0;
    bool crosses = false;
    EXPECT_EQ(c.found, first_root(ray, -1, 1, 1e-7, root, crosses));
    if (c.found) {
      EXPECT_NEAR(0.3, root, 1e-5);
    }
  }
}

// Times a power of 2, every coefficient, noise bound and value of q scales
// exactly, so the search takes the same steps to the same bits. From degree
// 16 a piece whose coefficients all lie between 2^-900 and 2^900 is halved
// by sums alone and scaled at the end, any other by halving every round:
// at 2^-930 and 2^930 every piece takes the second way, at 1 the first.
TEST(FirstRoot, HalvingBySumsGivesTheBitsOfHalvingEveryRound) {
  struct Case {
    const char* name;
    std::vector<double> roots;
    double lift;
    int lifts;
    double low, high;
  };
  const Case cases[] = {
      {"degree 34, thin sheet in front", {0.61, 0.62, 1.9, -2.9}, 0.5, 15, -2.8, 2.8},
      {"degree 20, close pair", {0.37, 0.41}, -9, 9, -0.9, 1},
      {"degree 17, close pair away from 0", {0.37, 0.41, 2.5}, -9, 7, 0.2, 1.1},
      {"degree 24, triple root", {0.25, 0.25, 0.25}, 0.3, 10, -1, 1.5},
      {"degree 34, no root", {}, 0.2, 17, -1.5, 1.5},
  };
  for (const Case& c : cases) {
    RayPolynomial plain = from_roots(c.roots, c.lift, c.lifts);
    double plain_root = -99;
    bool plain_crosses = false;
    bool plain_found = first_root(plain, c.low, c.high, 1e-7, plain_root, plain_crosses);
    for (double scale : {0x1p-930, 0x1p930}) {
      SCOPED_TRACE(testing::Message() << c.name << ", times " << scale);
      RayPolynomial scaled = from_roots(c.roots, c.lift, c.lifts, scale);
      ASSERT_GE(scaled.degree, 16);
      double root = -99;
      bool crosses = false;
      EXPECT_EQ(plain_found, first_root(scaled, c.low, c.high, 1e-7, root, crosses));
      EXPECT_EQ(plain_root, root);
      EXPECT_EQ(plain_crosses, crosses);
    }
  }
}

}  // namespace

// A guess only moves where the refinement starts: wherever it lies (on a
// root behind the first, as a neighbouring ray that met a far sheet would
// give it, beyond the interval, at the first root itself), the root found
// is the first, within min_width of the one found without a guess.
TEST(FirstRoot, AGuessNeverChoosesTheRoot) {
  struct GuessCase {
    const char* name;
    RayPolynomial ray;
    double low, high, root;
  };
  const GuessCase cases[] = {
      {"thin sheet in front", from_roots({0.3, 0.3002, 0.8}, 0, 0), -1, 1, 0.3},
      {"one root", from_roots({-0.45}, 0, 0), -1, 1, -0.45},
      {"degree 34", from_roots({0.7, -2.9, 2.9, -2.95}, 0.5, 15), -2.8, 2.8, 0.7},
      {"degree 34, thin sheet in front", from_roots({0.61, 0.62, 1.9, -2.9}, 0.5, 15), -2.8, 2.8, 0.61},
  };
  const double min_width = 1e-7;
  const double guesses[] = {-5,   -2.7, -0.45, -0.1,   0.29, 0.3, 0.30005, 0.31, 0.61,
                            0.615, 0.62, 0.6999, 0.7, 0.75, 0.8, 1.9,     5};
  for (const GuessCase& c : cases) {
    double unguided = 0;
    bool crosses = false;
    ASSERT_TRUE(first_root(c.ray, c.low, c.high, min_width, unguided, crosses)) << c.name;
    for (double guess : guesses) {
      SCOPED_TRACE(testing::Message() << c.name << ", guess " << guess);
      double root = 99;
      EXPECT_TRUE(first_root(c.ray, c.low, c.high, min_width, root, crosses, nullptr, guess));
      EXPECT_TRUE(crosses);
      EXPECT_NEAR(unguided, root, min_width);
      EXPECT_NEAR(c.root, root, 1e-6);
    }
  }
}
