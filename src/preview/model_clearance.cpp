// model_clearance.cpp: along the half of the chord from s = 0 to s = end a
// coordinate is (1 - t) a + t b, a its value at 0 and b at end, and its n-th
// power has the Bernstein coefficients a^(n-i) b^i; P's are the terms' sums
// of those and the constant. The search over the view polynomial bounds the
// rounding errors of its first pieces by the absolute-value polynomial at
// the chord's end; the same sum, formed from the terms, bounds those errors
// and the few roundings here, and sets the margin.
#include "preview/model_clearance.h"

#include <cmath>

namespace {

constexpr int side = max_ray_degree + 1;

int axis_of(const ModelTerm& term) { return term.x > 0 ? 0 : term.y > 0 ? 1 : 2; }

// x^e by squaring.
double power_of(double x, int e) {
  double result = 1;
  for (; e > 0; e /= 2, x *= x)
    if (e % 2 == 1) result *= x;
  return result;
}

// The n-th powers of a point's coordinates: their magnitudes and P there,
// for terms that are each a power of one coordinate of degree n.
struct PointPowers {
  double magnitude[3];
  double value;
};

PointPowers powers_at(const ModelTerms& terms, int n, const double point[3]) {
  PointPowers out;
  double signed_power[3];
  for (int axis = 0; axis < 3; ++axis) {
    out.magnitude[axis] = power_of(std::fabs(point[axis]), n);
    signed_power[axis] = point[axis] < 0 && n % 2 == 1 ? -out.magnitude[axis] : out.magnitude[axis];
  }
  out.value = terms.constant;
  for (const ModelTerm& term : terms.terms) out.value += term.coefficient * signed_power[axis_of(term)];
  return out;
}

// falling[axis][i] = start[axis]^(n-i): the powers of the coordinates at s
// = 0 that both halves share.
struct FallingPowers {
  double value[3][side];
};

void fill_falling(const double start[3], int n, FallingPowers& out) {
  for (int axis = 0; axis < 3; ++axis) {
    out.value[axis][n] = 1;
    for (int i = n - 1; i >= 0; --i) out.value[axis][i] = out.value[axis][i + 1] * start[axis];
  }
}

// The Bernstein coefficients of degree n of P along the ray from s = 0 to
// s = end, where the coordinates are finish.
void bernstein_from_terms(const ModelTerms& terms, int n, const FallingPowers& falling, const double finish[3],
                          double b[side]) {
  double rising[3][side];  // finish^i
  for (int axis = 0; axis < 3; ++axis) {
    rising[axis][0] = 1;
    for (int i = 1; i <= n; ++i) rising[axis][i] = rising[axis][i - 1] * finish[axis];
  }
  double sum[side];
  for (int i = 0; i <= n; ++i) sum[i] = terms.constant;
  for (const ModelTerm& term : terms.terms) {
    const double* down = falling.value[axis_of(term)];
    const double* up = rising[axis_of(term)];
    double c = term.coefficient;
    for (int i = 0; i <= n; ++i) sum[i] += c * down[i] * up[i];
  }
  for (int i = 0; i <= n; ++i) b[i] = sum[i];
}

// Whether every Bernstein coefficient on the half from start to finish
// keeps the sign given beyond margin, judged from the coordinates' ends
// alone: a^(n-i) b^i lies between the smaller and the larger of |a|^n and
// |b|^n in magnitude, with the sign of a^n where a and b share theirs, and
// of either sign where they do not. Far cheaper than the coefficients, and
// enough where one coordinate stays beyond the surface all along the half.
bool bounds_keep_sign(const ModelTerms& terms, int n, const double start[3], const PointPowers& at_start,
                      const double finish[3], const PointPowers& at_finish, bool positive, double margin) {
  double low[3], high[3];  // the range of a^(n-i) b^i for each axis
  for (int axis = 0; axis < 3; ++axis) {
    double a = start[axis], b = finish[axis];
    double least = at_start.magnitude[axis], most = at_finish.magnitude[axis];
    if (most < least) {
      least = at_finish.magnitude[axis];
      most = at_start.magnitude[axis];
    }
    if (a * b > 0 && (a > 0 || n % 2 == 0)) {
      low[axis] = least;
      high[axis] = most;
    } else if (a * b > 0) {
      low[axis] = -most;
      high[axis] = -least;
    } else {
      low[axis] = -most;
      high[axis] = most;
    }
  }
  double lowest = terms.constant, highest = terms.constant;
  for (const ModelTerm& term : terms.terms) {
    int axis = axis_of(term);
    double c = term.coefficient;
    lowest += c > 0 ? c * low[axis] : c * high[axis];
    highest += c > 0 ? c * high[axis] : c * low[axis];
  }
  return positive ? lowest > margin : highest < -margin;
}

// The absolute-value polynomial of the view at (|u|, |v|, reach): each
// coordinate's form with its weights' magnitudes, each term's coefficient by
// its magnitude. A little above the view's own sum of the same terms, whose
// roundings of sums of magnitudes are relative errors far below the share
// added here.
double view_magnitude(const ModelRay& ray, int n, double reach) {
  const ViewFrame& frame = *ray.frame;
  double largest[3];
  for (int axis = 0; axis < 3; ++axis)
    largest[axis] = power_of(std::fabs(frame.right[axis]) * std::fabs(ray.u) +
                                 std::fabs(frame.up[axis]) * std::fabs(ray.v) + std::fabs(frame.depth[axis]) * reach,
                             n);
  double total = std::fabs(ray.terms->constant);
  for (const ModelTerm& term : ray.terms->terms) total += std::fabs(term.coefficient) * largest[axis_of(term)];
  return total * (1 + std::ldexp(1.0, -30));
}

bool clear_of(double value, bool positive, double margin) { return positive ? value > margin : value < -margin; }

// Whether b[0..n] all keep the sign given, beyond margin.
bool keeps_sign(const double b[side], int n, bool positive, double margin) {
  for (int i = 0; i <= n; ++i)
    if (!clear_of(b[i], positive, margin)) return false;
  return true;
}

}  // namespace

bool terms_are_full_powers(const ModelTerms& terms, int view_order) {
  if (terms.terms.empty() || view_order < 1) return false;
  for (const ModelTerm& term : terms.terms)
    if (term.x != view_order && term.y != view_order && term.z != view_order) return false;
  return true;
}

ClearHalves model_clear_halves(const ModelRay& ray, int view_order, double reach, ClearHalves known) {
  int n = view_order;
  const ModelTerms& terms = *ray.terms;
  const ViewFrame& frame = *ray.frame;
  double middle[3], far[3], near[3];
  for (int axis = 0; axis < 3; ++axis) {
    middle[axis] = ray.u * frame.right[axis] + ray.v * frame.up[axis];
    far[axis] = middle[axis] + reach * frame.depth[axis];
    near[axis] = middle[axis] - reach * frame.depth[axis];
  }
  // The search's noise and the errors here are each at most
  // rounding_noise_factor(n) times the view's absolute-value polynomial: a
  // coefficient beyond twice both leaves the search's beyond its noise.
  double margin = 4 * rounding_noise_factor(n) * view_magnitude(ray, n, reach);
  PointPowers at_middle = powers_at(terms, n, middle);
  bool positive = at_middle.value > 0;
  ClearHalves clear = known;
  if (!clear_of(at_middle.value, positive, margin)) return clear;
  // The first and last Bernstein coefficients are P at the half's ends: the
  // rays that meet the surface mostly change sign between them. True where
  // the half to end is left for its coefficients to settle.
  auto settle_by_ends = [&](bool known_clear, const double end[3], bool& cleared) {
    if (known_clear) return false;
    PointPowers at_end = powers_at(terms, n, end);
    if (!clear_of(at_end.value, positive, margin)) return false;
    if (!bounds_keep_sign(terms, n, middle, at_middle, end, at_end, positive, margin)) return true;
    cleared = true;
    return false;
  };
  bool try_after = settle_by_ends(known.after, far, clear.after);
  bool try_before = settle_by_ends(known.before, near, clear.before);
  if (!try_after && !try_before) return clear;
  FallingPowers falling;
  fill_falling(middle, n, falling);
  double b[side];
  if (try_after) {
    bernstein_from_terms(terms, n, falling, far, b);
    clear.after = keeps_sign(b, n, positive, margin);
  }
  if (try_before) {
    bernstein_from_terms(terms, n, falling, near, b);
    clear.before = keeps_sign(b, n, positive, margin);
  }
  return clear;
}
