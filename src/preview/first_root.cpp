// first_root.cpp: root isolation by subdivision, with Descartes' rule of signs
// on the Bernstein coefficients of each sub-interval.
// The Bernstein coefficients of q on [a, b] enclose q there (convex hull), and
// the number of their sign changes exceeds the number of roots by an even
// number; so no change means no root and one change exactly one. A coefficient
// within rounding noise of zero may have either sign: such an interval is
// split until it is narrower than min_width, and then taken as a hit.
// Each interval is expanded afresh from q around its endpoint nearer to 0, so
// its noise bound is that of q at the interval's far end, not at the ray's.
#include "preview/first_root.h"

#include <cmath>

namespace {

enum RootCount { NO_ROOT, ONE_ROOT, UNSURE };

struct Interval {
  double low;
  double high;
};

// 1 / C(n, k) for n <= max_ray_degree, built on first use.
struct ReciprocalBinomials {
  double value[max_ray_degree + 1][max_ray_degree + 1];
  ReciprocalBinomials() {
    for (int n = 0; n <= max_ray_degree; ++n) {
      double c = 1;  // C(n, k), exact: C(34, 17) is far below 2^53
      for (int k = 0; k <= n; ++k) {
        value[n][k] = 1 / c;
        c = c * (n - k) / (k + 1);
      }
    }
  }
};

const ReciprocalBinomials& reciprocal_binomials() {
  static const ReciprocalBinomials table;
  return table;
}

// The Bernstein coefficients of q on [low, high], b[0] = q(low), b[m] = q(high).
void bernstein_on(const RayPolynomial& ray, Interval interval, double b[]) {
  int m = ray.degree;
  bool from_low = std::fabs(interval.low) <= std::fabs(interval.high);
  double origin = from_low ? interval.low : interval.high;
  double step = from_low ? interval.high - interval.low : interval.low - interval.high;
  // Taylor coefficients at origin by repeated synthetic division.
  for (int k = 0; k <= m; ++k) b[k] = ray.coef[k];
  for (int j = 0; j < m; ++j)
    for (int k = m - 1; k >= j; --k) b[k] += origin * b[k + 1];
  // Scale to t in [0, 1], then b_i = sum over j <= i of C(i, j) / C(m, j) g_j,
  // formed as m rounds of partial sums.
  const double* reciprocal = reciprocal_binomials().value[m];
  double power = 1;
  for (int k = 0; k <= m; ++k) {
    b[k] *= power * reciprocal[k];
    power *= step;
  }
  for (int r = 1; r <= m; ++r)
    for (int i = m; i >= r; --i) b[i] += b[i - 1];
  if (!from_low)
    for (int i = 0, j = m; i < j; ++i, --j) std::swap(b[i], b[j]);
}

int sign_beyond(double value, double noise) { return value > noise ? 1 : value < -noise ? -1 : 0; }

RootCount count_roots(const RayPolynomial& ray, Interval interval, int& sign_at_low) {
  double b[max_ray_degree + 1];
  bernstein_on(ray, interval, b);
  double noise = ray_noise(ray, std::fmax(std::fabs(interval.low), std::fabs(interval.high)));
  int changes = 0, previous = 0;
  for (int i = 0; i <= ray.degree; ++i) {
    int sign = sign_beyond(b[i], noise);
    if (sign == 0) return UNSURE;
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  sign_at_low = sign_beyond(b[0], noise);
  return changes == 0 ? NO_ROOT : changes == 1 ? ONE_ROOT : UNSURE;
}

// The one root in the interval, where q has sign sign_at_low at the low end.
double bisect(const RayPolynomial& ray, Interval interval, int sign_at_low, double min_width) {
  while (interval.high - interval.low > min_width) {
    double middle = 0.5 * (interval.low + interval.high);
    double value = ray_value(ray, middle);
    if (value != 0 && (value > 0) == (sign_at_low > 0))
      interval.low = middle;
    else
      interval.high = middle;
  }
  return 0.5 * (interval.low + interval.high);
}

}  // namespace

bool first_root(const RayPolynomial& ray, double low, double high, double min_width, double& root,
                bool& crosses) {
  // Halving from 2^40 min_width takes 40 levels; one more for the split at 0.
  // Depth-first, each level leaves at most one sibling waiting.
  Interval stack[48];
  int top = 0;
  stack[top++] = {low, high};
  while (top > 0) {
    Interval interval = stack[--top];
    // An interval that holds 0 is split there first: every part then grows
    // away from 0, where the expansion is most accurate.
    if (interval.low < 0 && interval.high > 0) {
      stack[top++] = {0, interval.high};
      stack[top++] = {interval.low, 0};
      continue;
    }
    int sign_at_low = 0;
    switch (count_roots(ray, interval, sign_at_low)) {
      case NO_ROOT:
        break;
      case ONE_ROOT:
        root = bisect(ray, interval, sign_at_low, min_width);
        crosses = true;
        return true;
      case UNSURE: {
        double middle = 0.5 * (interval.low + interval.high);
        // The stack test only guards a caller that broke the width ratio.
        if (interval.high - interval.low <= min_width || top + 2 > 48) {
          root = middle;
          crosses = false;
          return true;
        }
        stack[top++] = {middle, interval.high};
        stack[top++] = {interval.low, middle};
        break;
      }
    }
  }
  return false;
}
