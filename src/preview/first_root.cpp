// first_root.cpp: root isolation by subdivision, with Descartes' rule of signs
// on the Bernstein coefficients of each sub-interval.
// The Bernstein coefficients of q on [a, b] enclose q there (convex hull), and
// the number of their sign changes exceeds the number of roots by an even
// number; so no change means no root and one change exactly one. A coefficient
// within rounding noise of zero may have either sign: such an interval is
// split until it is narrower than min_width, and then taken as a hit (or, when
// every coefficient is within noise, once it is a little wider).
// The halves of an interval come from its coefficients by de Casteljau's
// halving, whose convex combinations add little to the parent's noise. The
// parent's noise is that of q at its far end, so near 0 it can be far above
// what the half needs (at order 34 the terms at the rim of the ball are 3^34
// times those at its centre): a half that noise leaves undecided is expanded
// afresh from q about its endpoint nearer to 0, with its own noise bound.
#include "preview/first_root.h"

#include <cfloat>
#include <cmath>

namespace {

// FLAT: every coefficient within noise of zero, so q is too, all across.
enum RootCount { NO_ROOT, ONE_ROOT, UNSURE, FLAT };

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

// b becomes the Taylor coefficients at origin, by repeated synthetic
// division: round j sets b[k] += origin * b[k + 1] for k from m - 1 down to
// j. Within a round each step waits for the last; four rounds run a step
// apart, so their steps overlap, each element taking the same steps as one
// round at a time would give it. The values between the rounds stay in
// registers: through memory, a packed load of two of them would wait on
// two stores of the step before, which the processor cannot forward.
void taylor_shift(double b[], int m, double origin) {
  int j = 0;
  for (; j + 4 <= m; j += 4) {
    // The corner, rounds j to j + 2 at elements m - 1 to m - 3.
    double top = b[m];
    double first = b[m - 1] + origin * top;       // round j at m - 1
    double second = b[m - 2] + origin * first;    // round j at m - 2
    first += origin * top;                        // round j + 1 at m - 1
    double third = b[m - 3] + origin * second;    // round j at m - 3
    second += origin * first;                     // round j + 1 at m - 2
    first += origin * top;                        // round j + 2 at m - 1
    // c0 to c3: rounds j to j + 3 at elements k + 1 to k + 4.
    double c0 = third, c1 = second, c2 = first, c3 = top;
    for (int k = m - 4; k >= j; --k) {
      double n0 = b[k] + origin * c0;
      double n1 = c0 + origin * c1;
      double n2 = c1 + origin * c2;
      c3 = c2 + origin * c3;
      b[k + 3] = c3;  // its last round
      c0 = n0;
      c1 = n1;
      c2 = n2;
    }
    b[j] = c0;
    b[j + 1] = c1;
    b[j + 2] = c2;
  }
  for (; j < m; ++j)
    for (int k = m - 1; k >= j; --k) b[k] += origin * b[k + 1];
}

// One step of the sweep below at element i: lower takes b[i - 1], and each
// carry the round's sum, so that the carries to take next are lower, c0, c1
// and c2, and c3 is free. Called with the names rotated, five steps bring
// them back, and the sums move through registers without a copy.
inline void partial_sums_step(double b[], int i, double& c0, double& c1, double& c2, double c3, double& lower) {
  lower = b[i - 1];
  c0 += lower;
  c1 += c0;
  c2 += c1;
  b[i + 3] = c3 + c2;
}

// Rounds r to r + 3 of the partial sums b[i] += b[i - 1] (old values, i from
// m down to the round), in one sweep down: at step i, round r + d takes
// element i + d, whose two inputs round r + d - 1 has just left. Every
// element gets the same additions as one round at a time would give it, but
// the values between rounds stay in registers. Needs r + 3 <= m.
void partial_sums_four_rounds(double b[], int m, int r) {
  for (int i = m; i > m - 3; --i)
    for (int d = 0; d <= 3 && i + d <= m; ++d) b[i + d] += b[i + d - 1];
  // c0 to c3: what rounds r to r + 3 read next as the upper of their pairs.
  double c0 = b[m - 3], c1 = b[m - 2], c2 = b[m - 1], c3 = b[m], spare = 0;
  int i = m - 3;
  for (; i - 4 >= r; i -= 5) {
    partial_sums_step(b, i, c0, c1, c2, c3, spare);
    partial_sums_step(b, i - 1, spare, c0, c1, c2, c3);
    partial_sums_step(b, i - 2, c3, spare, c0, c1, c2);
    partial_sums_step(b, i - 3, c2, c3, spare, c0, c1);
    partial_sums_step(b, i - 4, c1, c2, c3, spare, c0);
  }
  for (; i >= r; --i) {
    partial_sums_step(b, i, c0, c1, c2, c3, spare);
    c3 = c2;
    c2 = c1;
    c1 = c0;
    c0 = spare;
  }
  b[r] = c1;
  b[r + 1] = c2;
  b[r + 2] = c3;
}

// Taylor coefficients b[0..m] about one end of an interval, origin + step
// its other end, become the Bernstein coefficients on the interval, in the
// order of the interval when reverse (the origin is its high end).
void taylor_to_bernstein(double b[], int m, double step, bool reverse) {
  // Scale to t in [0, 1], then b_i = sum over j <= i of C(i, j) / C(m, j) g_j,
  // formed as m rounds of partial sums.
  const double* reciprocal = reciprocal_binomials().value[m];
  double power = 1;
  for (int k = 0; k <= m; ++k) {
    b[k] *= power * reciprocal[k];
    power *= step;
  }
  int r = 1;
  for (; r + 3 <= m; r += 4) partial_sums_four_rounds(b, m, r);
  // One element at a time, the lower one carried over (see halve).
  for (; r <= m; ++r) {
    double upper = b[m];
    for (int i = m; i >= r; --i) {
      double lower = b[i - 1];
      b[i] = upper + lower;
      upper = lower;
    }
  }
  if (reverse)
    for (int i = 0, j = m; i < j; ++i, --j) std::swap(b[i], b[j]);
}

// The Bernstein coefficients of q on [low, high], b[0] = q(low), b[m] = q(high).
void bernstein_on(const RayPolynomial& ray, Interval interval, double b[]) {
  int m = ray.degree;
  bool from_low = std::fabs(interval.low) <= std::fabs(interval.high);
  double origin = from_low ? interval.low : interval.high;
  double step = from_low ? interval.high - interval.low : interval.low - interval.high;
  for (int k = 0; k <= m; ++k) b[k] = ray.coef[k];
  if (origin != 0) taylor_shift(b, m, origin);
  taylor_to_bernstein(b, m, step, !from_low);
}

int sign_beyond(double value, double noise) { return value > noise ? 1 : value < -noise ? -1 : 0; }

// Whether q keeps the sign of q(0) on the side of 0 that reach gives (its
// end, positive or negative): the terms of the other sign, at their largest
// there, do not outweigh q(0) and the noise. The sum against only grows,
// so once it outweighs them it stays so.
bool keeps_sign_to(const RayPolynomial& ray, double reach, double noise) {
  double centre = ray.coef[0], against = 0, power = 1;
  for (int k = 1; k <= ray.degree; ++k) {
    power *= reach;
    double term = ray.coef[k] * power;
    if ((term > 0) != (centre > 0)) {
      against += std::fabs(term);
      if (!(std::fabs(centre) - against > noise)) return false;
    }
  }
  return std::fabs(centre) - against > noise;
}

// keeps_sign_to for reach and -reach at once: at -reach the terms of odd
// degree change sign and keep their magnitudes, bit for bit, so the two
// sums share the powers and the products.
void keeps_sign_both_ways(const RayPolynomial& ray, double reach, double noise, bool& high, bool& low) {
  double centre = ray.coef[0], against_high = 0, against_low = 0, power = 1;
  bool positive = centre > 0;
  for (int k = 1; k <= ray.degree; ++k) {
    power *= reach;
    double term = ray.coef[k] * power, magnitude = std::fabs(term);
    bool odd = k % 2 == 1;
    against_high += (term > 0) != positive ? magnitude : 0;
    against_low += ((odd ? term < 0 : term > 0) != positive) ? magnitude : 0;
  }
  high = std::fabs(centre) - against_high > noise;
  low = std::fabs(centre) - against_low > noise;
}

// An interval with q's Bernstein coefficients on it and a bound on their
// rounding errors.
// How a piece's coefficients were found, from the least accurate; PENDING:
// not yet, since a side of 0 beyond the first root is never looked at.
enum Source { PENDING, HALVED, FROM_RAY, FROM_TERMS };

struct Piece {
  Interval interval;
  double noise;
  Source source;  // halved from a parent, expanded from q, or from P's terms
  double b[max_ray_degree + 1];
};

// About origin o with step d, the terms are those of q at |o| + |d|: the
// far end, or for an interval across 0 beyond it.
double fresh_noise(const RayPolynomial& ray, Interval interval) {
  double origin = std::fmin(std::fabs(interval.low), std::fabs(interval.high));
  return ray_noise(ray, origin + (interval.high - interval.low));
}

// A piece to be expanded from q once it is searched; b is not set.
void set_pending(Interval interval, double noise, Piece& piece) {
  piece.interval = interval;
  piece.noise = noise;
  piece.source = PENDING;
}

void expand_fresh(const RayPolynomial& ray, Interval interval, double noise, Piece& piece) {
  piece.interval = interval;
  bernstein_on(ray, interval, piece.b);
  piece.noise = noise;
  piece.source = FROM_RAY;
}

// The piece expanded from P's terms about its end nearer 0, with the noise of
// the terms' magnitudes over it; the coefficients above the ray's degree
// (exact zeros in q, rounding errors here) count as noise.
void expand_from_terms(const RayPolynomial& ray, const ModelRay& model, Interval interval, Piece& piece) {
  int m = ray.degree, n = ray.order;
  bool from_low = std::fabs(interval.low) <= std::fabs(interval.high);
  double origin = from_low ? interval.low : interval.high;
  double step = from_low ? interval.high - interval.low : interval.low - interval.high;
  double taylor[max_ray_degree + 1];
  expand_about(model, origin, n, taylor);
  // Mostly m == n, and the library's pow is a call for a sum never taken.
  double dropped = 0;
  if (m < n) {
    double power = std::pow(std::fabs(step), m + 1);
    for (int k = m + 1; k <= n; ++k, power *= std::fabs(step)) dropped += std::fabs(taylor[k]) * power;
  }
  for (int k = 0; k <= m; ++k) piece.b[k] = taylor[k];
  taylor_to_bernstein(piece.b, m, step, !from_low);
  piece.interval = interval;
  piece.noise = rounding_noise_factor(n) * magnitude_about(model, origin, std::fabs(step)) + 2 * dropped;
  piece.source = FROM_TERMS;
}

// One step of de Casteljau's halving, (a + b) / 2, or only a + b: rounds of
// sums give each point of level r times 2^r, the same bits where no value
// underflows (see halve).
template <bool sums_only>
inline double mean_or_sum(double a, double b) {
  return sums_only ? a + b : 0.5 * (a + b);
}

// Rounds r to r + 3 of de Casteljau's halving, work[i] = (work[i] + work[i +
// 1]) / 2 for i from 0 up to m - round, in one sweep up: at step i, round
// r + d takes element i - d, whose two inputs round r + d - 1 has just left.
// The same operations as one round at a time, the values between rounds kept
// in registers. Sets low[r..r+3] and high[m-r-3..m-r]. Needs r + 3 <= m.
// With sums_only the halving is left out: see halve.
template <bool sums_only>
void halving_four_rounds(double work[], int m, int r, double low[], double high[]) {
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d <= i; ++d) {
      work[i - d] = mean_or_sum<sums_only>(work[i - d], work[i - d + 1]);
      if (d == i) low[r + d] = work[0];
    }
  // carry[d]: what round r + d reads next as the left of its pair.
  double carry0 = work[3], carry1 = work[2], carry2 = work[1], carry3 = work[0];
  for (int i = 3; i <= m - r; ++i) {
    double right = work[i + 1];
    double round0 = mean_or_sum<sums_only>(carry0, right);
    carry0 = right;
    double round1 = mean_or_sum<sums_only>(carry1, round0);
    carry1 = round0;
    double round2 = mean_or_sum<sums_only>(carry2, round1);
    carry2 = round1;
    work[i - 3] = mean_or_sum<sums_only>(carry3, round2);
    carry3 = round2;
  }
  low[r + 3] = work[0];
  high[m - r] = carry1;
  high[m - r - 1] = carry2;
  high[m - r - 2] = carry3;
  high[m - r - 3] = work[m - r - 3];
}

// The rounds of a halving for halve, with or without the division by 2.
template <bool sums_only>
void halving_rounds(double work[], int m, double low[], double high[]) {
  // One element at a time, the right one carried over as the next left: a
  // packed pair would be loaded across two stores of the round before,
  // which the processor cannot forward, and the rounds wait on it.
  int r = 1;
  for (; r + 3 <= m; r += 4) halving_four_rounds<sums_only>(work, m, r, low, high);
  for (; r <= m; ++r) {
    double left = work[0];
    for (int i = 0; i + r <= m; ++i) {
      double right = work[i + 1];
      work[i] = mean_or_sum<sums_only>(left, right);
      left = right;
    }
    low[r] = work[0];
    high[m - r] = work[m - r];
  }
}

// 2^-r for r <= max_ray_degree, exact.
struct InversePowersOfTwo {
  double value[max_ray_degree + 1];
  InversePowersOfTwo() {
    value[0] = 1;
    for (int r = 1; r <= max_ray_degree; ++r) value[r] = 0.5 * value[r - 1];
  }
};

const InversePowersOfTwo& inverse_powers_of_two() {
  static const InversePowersOfTwo table;
  return table;
}

// Coefficients in this range halve by sums alone, with a division by 2^r
// at the end: every value other than 0 is then a multiple of 2^-952 (the
// last place of 2^-900), and so are their sums; a point of level r is a
// multiple of 2^(-952 - r), at least 2^-986, where halving is exact, and at
// most the largest coefficient, so times 2^r it stays far below overflow.
// The points are then the same bits as halving at every round gives. A
// NaN fails the test and takes the halving rounds.
constexpr double smallest_for_sums = 0x1p-900, largest_for_sums = 0x1p900;

// Below this degree the test and the scaling, about 3 m operations, cost
// about what the sums spare (the octic: 4% more instructions).
constexpr int sums_from_degree = 16;

// Splits piece at its middle into low and high halves (high may alias piece).
void halve(const Piece& piece, int m, Piece& low, Piece& high) {
  double middle = 0.5 * (piece.interval.low + piece.interval.high);
  double largest = 0;
  bool in_range = m >= sums_from_degree;
  if (in_range) {
    for (int i = 0; i <= m; ++i) {
      double magnitude = std::fabs(piece.b[i]);
      if (magnitude > largest) largest = magnitude;
      in_range = in_range && (magnitude == 0 || magnitude >= smallest_for_sums);  // false for a NaN
    }
    in_range = in_range && largest < largest_for_sums;
  } else {
    for (int i = 0; i <= m; ++i) {
      double magnitude = std::fabs(piece.b[i]);
      if (magnitude > largest) largest = magnitude;
    }
  }
  // Each of the m rounds rounds once more, relative to at most the largest.
  double noise = piece.noise + (m + 1) * DBL_EPSILON * largest;
  // Round r turns work[0..m-r] into the points of level r: its first is
  // the low half's b[r], its last the high half's b[m - r].
  double work[max_ray_degree + 1];
  for (int i = 0; i <= m; ++i) work[i] = piece.b[i];
  low.b[0] = piece.b[0];
  if (in_range) {
    // Sums alone spare a multiplication a step of the m (m + 1) / 2.
    halving_rounds<true>(work, m, low.b, high.b);
    const double* scale = inverse_powers_of_two().value;
    for (int r = 1; r <= m; ++r) {
      low.b[r] *= scale[r];
      high.b[m - r] *= scale[r];
    }
  } else {
    halving_rounds<false>(work, m, low.b, high.b);
  }
  high.b[m] = piece.b[m];
  low.interval = {piece.interval.low, middle};
  high.interval = {middle, piece.interval.high};
  low.noise = high.noise = noise;
  low.source = high.source = HALVED;
}

// Whether q's noise is a fair share of the piece's coefficients: halving
// then only narrows a band where q stays within its noise, and the model's
// terms pay. Below that share, halving resolves the piece from q alone.
constexpr double swamping_share = 1.0 / 16384;

// std::fmax(largest, magnitude) for a largest that is never NaN (it starts
// at +0 and takes only larger values) and a magnitude that is never -0: a
// NaN magnitude leaves largest as fmax does, and no signed zero can tell the
// two apart. std::fmax is a library call without fast-math, in loops that
// run on every undecided piece.
inline double larger_magnitude(double largest, double magnitude) { return magnitude > largest ? magnitude : largest; }

double largest_coefficient(const Piece& piece, int m) {
  double largest = 0;
  for (int i = 0; i <= m; ++i) largest = larger_magnitude(largest, std::fabs(piece.b[i]));
  return largest;
}

bool noise_swamps(const Piece& piece, int m) { return piece.noise >= swamping_share * largest_coefficient(piece, m); }

// Whether q's noise fresh about a halved piece would still swamp it: the
// fresh coefficients differ from the halved ones by at most the halved
// piece's noise, so the model's terms would be asked next in any case.
// The ends, the values of q there, mostly settle it without the loop.
bool fresh_would_swamp(const Piece& halved, int m, double fresh_noise) {
  double first = std::fabs(halved.b[0]), last = std::fabs(halved.b[m]);
  double ends = std::isnan(first) ? last : larger_magnitude(first, last);  // std::fmax(first, last)
  if (fresh_noise < swamping_share * (ends + halved.noise)) return false;
  return fresh_noise >= swamping_share * (largest_coefficient(halved, m) + halved.noise);
}

RootCount count_roots(const Piece& piece, int m, bool& within_noise) {
  int changes = 0, previous = 0, flat = 0;
  for (int i = 0; i <= m; ++i) {
    int sign = sign_beyond(piece.b[i], piece.noise);
    if (sign == 0) {
      ++flat;
      continue;
    }
    if (previous != 0 && sign != previous) ++changes;
    previous = sign;
  }
  within_noise = flat > 0;
  if (flat == m + 1) return FLAT;
  return flat > 0 ? UNSURE : changes == 0 ? NO_ROOT : changes == 1 ? ONE_ROOT : UNSURE;
}

// q and q' at x by Horner's rule, the two sums side by side.
void value_and_slope(const RayPolynomial& ray, double x, double& value, double& slope) {
  value = 0;
  slope = 0;
  for (int k = ray.degree; k >= 0; --k) {
    slope = slope * x + value;
    value = value * x + ray.coef[k];
  }
}

// q at two points, the two sums side by side.
void values_at(const RayPolynomial& ray, double x, double y, double& at_x, double& at_y) {
  at_x = 0;
  at_y = 0;
  for (int k = ray.degree; k >= 0; --k) {
    at_x = at_x * x + ray.coef[k];
    at_y = at_y * y + ray.coef[k];
  }
}

// The bracket [a, b] keeps q's sign sign_at_low at a and the other at b.
struct Bracket {
  double a, b;
  int sign_at_low;
  // False when q is exactly 0 at x, which is then the root.
  bool narrow(double x, double value) {
    if (value == 0) return false;
    if ((value > 0) == (sign_at_low > 0)) a = x;
    else b = x;
    return true;
  }
};

// The one root in the interval, where q has sign sign_at_low at the low end:
// Newton's method kept inside the bracket of signs, from guess where it lies
// inside (else the middle), with a bisection where a step would leave it or
// fails to halve the step before; once a step is below half of min_width, q
// at min_width / 2 to either side of where it lands confirms the bracket, so
// the root stays bracketed to min_width.
double refine(const RayPolynomial& ray, Interval interval, int sign_at_low, double min_width, double guess) {
  Bracket bracket = {interval.low, interval.high, sign_at_low};
  bool inside = guess > bracket.a && guess < bracket.b;
  double x = inside ? guess : 0.5 * (bracket.a + bracket.b), last_step = bracket.b - bracket.a;
  while (bracket.b - bracket.a > min_width) {
    double value = 0, slope = 0;
    value_and_slope(ray, x, value, slope);
    if (!bracket.narrow(x, value)) return x;
    if (bracket.b - bracket.a <= min_width) break;
    double next = x - value / slope;
    bool newton = next > bracket.a && next < bracket.b && std::fabs(next - x) <= 0.5 * last_step;
    if (!newton) next = 0.5 * (bracket.a + bracket.b);
    last_step = std::fabs(next - x);
    if (newton && last_step < 0.5 * min_width) {
      double low = std::fmax(bracket.a, next - 0.5 * min_width), high = std::fmin(bracket.b, next + 0.5 * min_width);
      double at_low = 0, at_high = 0;
      values_at(ray, low, high, at_low, at_high);
      if (!bracket.narrow(low, at_low)) return low;
      if (!bracket.narrow(high, at_high)) return high;
      next = 0.5 * (bracket.a + bracket.b);
    }
    x = next;
  }
  return 0.5 * (bracket.a + bracket.b);
}

}  // namespace

bool first_root(const RayPolynomial& ray, double low, double high, double min_width, double& root,
                bool& crosses, const ModelRay* model, double guess) {
  // Halving from 2^40 min_width takes 40 levels; one more for the split at 0.
  // Depth-first, each level leaves at most one sibling waiting.
  constexpr int room = 48;
  // A flat piece this many times min_width across ends the search: a depth
  // within 2^-16 of the ball's diameter is as good as one within 2^-24.
  constexpr double flat_width = 256;
  Piece stack[room];
  int top = 0, m = ray.degree;
  // An interval that holds 0 is split there first: every part then grows
  // away from 0, where the expansion is most accurate, and needs no shift;
  // a part where q plainly keeps its sign needs no expansion, and the far
  // part none where the near one holds a root.
  if (low <= 0 && high >= 0 && low < high) {
    // A side of no width is never searched: its noise, a chain of order
    // dependent steps, is not needed.
    double high_noise = high > 0 ? ray_noise(ray, high) : 0;
    double low_noise = -low == high ? high_noise : low < 0 ? ray_noise(ray, -low) : 0;
    bool high_keeps = true, low_keeps = true;
    if (-low == high) {
      keeps_sign_both_ways(ray, high, high_noise, high_keeps, low_keeps);
    } else {
      high_keeps = high <= 0 || keeps_sign_to(ray, high, high_noise);
      low_keeps = low >= 0 || keeps_sign_to(ray, low, low_noise);
    }
    if (!high_keeps) set_pending({0, high}, high_noise, stack[top++]);
    if (!low_keeps) set_pending({low, 0}, low_noise, stack[top++]);
  } else {
    set_pending({low, high}, fresh_noise(ray, {low, high}), stack[top++]);
  }
  while (top > 0) {
    Piece& piece = stack[top - 1];
    if (piece.source == PENDING) expand_fresh(ray, piece.interval, piece.noise, piece);
    bool within_noise = false;
    RootCount count = count_roots(piece, m, within_noise);
    if (count != NO_ROOT && within_noise && piece.source == HALVED) {
      Interval interval = piece.interval;
      double noise = fresh_noise(ray, interval);
      if (model != nullptr && fresh_would_swamp(piece, m, noise)) expand_from_terms(ray, *model, interval, piece);
      else expand_fresh(ray, interval, noise, piece);
      count = count_roots(piece, m, within_noise);
    }
    if (count != NO_ROOT && within_noise && piece.source == FROM_RAY && model != nullptr &&
        noise_swamps(piece, m)) {
      expand_from_terms(ray, *model, piece.interval, piece);
      count = count_roots(piece, m, within_noise);
    }
    Interval interval = piece.interval;
    switch (count) {
      case NO_ROOT:
        --top;
        break;
      case ONE_ROOT:
        root = refine(ray, interval, sign_beyond(piece.b[0], piece.noise), min_width, guess);
        crosses = true;
        return true;
      case FLAT:
        // Any point is a root to within noise: the first is the one seen,
        // once it is close enough to where q leaves the noise.
        if (interval.high - interval.low <= flat_width * min_width) {
          root = interval.low;
          crosses = false;
          return true;
        }
        [[fallthrough]];
      case UNSURE:
        // The stack test only guards a caller that broke the width ratio.
        if (interval.high - interval.low <= min_width || top + 1 > room) {
          root = 0.5 * (interval.low + interval.high);
          crosses = false;
          return true;
        }
        // The high half replaces the piece, the low half goes on top.
        halve(piece, m, stack[top], piece);
        ++top;
        break;
    }
  }
  return false;
}
