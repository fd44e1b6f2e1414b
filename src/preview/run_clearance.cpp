// run_clearance.cpp: the Bernstein coefficients of the row's polynomial on a
// box [u0, u1] x [0, +-S] in (u, s); all of one sign, clear of their noise,
// mean no root there (convex hull), so no ray of the run meets the surface
// on that side of s = 0. A run that fails is split in two, down to runs of
// four times the order (8 at least): a box costs about order^3, a ray's
// search order^2, and shorter runs cost more than they save. Across a
// surface's silhouette most boxes fail; their first ray alone, at order^2,
// usually shows it first.
#include "preview/run_clearance.h"

#include <cmath>
#include <cstddef>

namespace {

struct Run {
  int first;
  int count;
};

// n is at most max_ray_degree: the box's coefficients fit on the stack.
constexpr int side = max_ray_degree + 1;

// The largest half chord among rays at u in [u0, u1] and height v.
double widest_half_chord(double u0, double u1, double v, double radius) {
  double nearest = u0 > 0 ? u0 : u1 < 0 ? -u1 : 0;
  double off_axis = nearest * nearest + v * v;
  return off_axis >= radius * radius ? 0 : std::sqrt(radius * radius - off_axis);
}

// C(n, k), exact for n <= 34.
double binomial(int n, int k) {
  double c = 1;
  for (int j = 0; j < k; ++j) c = c * (n - j) / (j + 1);
  return c;
}

// The sum of bound's terms at |u| = u_reach, |s| = s_reach: what the
// rounding errors of the box's coefficients are relative to.
double bound_at(const RowPolynomial& row, double u_reach, double s_reach) {
  int n = row.order;
  double total = 0;
  for (int k = n; k >= 0; --k) {
    double inner = 0;
    for (int i = n - k; i >= 0; --i) inner = inner * u_reach + row.bound[static_cast<std::size_t>(i * (n + 1) + k)];
    total = total * s_reach + inner;
  }
  return total;
}

// b[i][k]: the coefficient of B_i(t) s^k for u = u0 + (u1 - u0) t, t in
// [0, 1], of degree n in t; shared by both sides of s = 0. Before the sums
// that raise every column to degree n in t, the entries above the total
// degree are 0 and stay so: the loops pass over them.
void bernstein_in_u(const RowPolynomial& row, const double binomials[side], double u0, double u1,
                    double b[side][side]) {
  int n = row.order;
  for (int i = 0; i <= n; ++i)
    for (int k = 0; k <= n; ++k)
      b[i][k] = i + k <= n ? row.coef[static_cast<std::size_t>(i * (n + 1) + k)] : 0;
  // Taylor coefficients in u at u0, by repeated synthetic division. Two
  // rounds go in one sweep down, round j + 1 a row behind round j: at row
  // i, round j reads row i + 1 before round j + 1 moves it on, which then
  // reads row i + 2, finished by round j + 1 a step before. The same steps.
  if (u0 != 0) {
    int j = 0;
    for (; j + 1 < n; j += 2) {
      b[n - 1][0] += u0 * b[n][0];
      for (int i = n - 2; i >= j; --i) {
        for (int k = 0; k < n - i - 1; ++k) {
          b[i][k] += u0 * b[i + 1][k];
          b[i + 1][k] += u0 * b[i + 2][k];
        }
        b[i][n - i - 1] += u0 * b[i + 1][n - i - 1];
      }
    }
    for (; j < n; ++j)
      for (int i = n - 1; i >= j; --i)
        for (int k = 0; k < n - i; ++k) b[i][k] += u0 * b[i + 1][k];
  }
  double power = 1;
  for (int i = 0; i <= n; ++i) {
    double scale = power / binomials[i];
    for (int k = 0; k <= n - i; ++k) b[i][k] *= scale;
    power *= u1 - u0;
  }
  // b_i = sum over j <= i of C(i, j) g_j, as n rounds of partial sums.
  // Before round r, row i - 1 is 0 beyond s^(n - i + r): that is where the
  // round can stop adding it in. Two rounds go in one sweep down, round
  // r + 1 a row behind round r, whose rows i and i + 1 it has just left:
  // each row is loaded once for both, and takes the same additions.
  int r = 1;
  for (; r + 1 <= n; r += 2) {
    for (int k = 0; k <= r; ++k) b[n][k] += b[n - 1][k];
    for (int i = n - 1; i >= r; --i)
      for (int k = 0; k <= n - i + r; ++k) {
        b[i][k] += b[i - 1][k];
        b[i + 1][k] += b[i][k];
      }
  }
  for (; r <= n; ++r)
    for (int i = n; i >= r; --i)
      for (int k = 0; k <= n - i + r; ++k) b[i][k] += b[i - 1][k];
}

// first[k] = b[0][k] of bernstein_in_u, the coefficient of s^k on the ray at
// u0: the same Horner steps as that row's share of the synthetic division,
// whose scale is 1 and which the partial sums leave alone, so the bits agree.
void first_row_in_u(const RowPolynomial& row, double u0, double first[side]) {
  int n = row.order;
  for (int k = 0; k <= n; ++k) {
    double value = row.coef[static_cast<std::size_t>(k)];
    if (u0 != 0) {
      value = row.coef[static_cast<std::size_t>((n - k) * (n + 1) + k)];
      for (int i = n - k - 1; i >= 0; --i) value = row.coef[static_cast<std::size_t>(i * (n + 1) + k)] + u0 * value;
    }
    first[k] = value;
  }
}

// scale[k] turns the coefficient of s^k into that of B_k over
// [0, direction * reach].
void bernstein_scale_in_s(const double binomials[side], int n, double direction, double reach,
                          double scale[side]) {
  double power = 1;
  for (int k = 0; k <= n; ++k) {
    scale[k] = power / binomials[k];
    power *= direction * reach;
  }
}

// side_keeps_sign for the box's first row only, by the same operations: when
// it fails, the whole box fails on that side.
bool first_row_keeps_sign(const double first[side], int n, const double scale[side], double noise) {
  double c[side];
  for (int k = 0; k <= n; ++k) c[k] = first[k] * scale[k];
  for (int r = 1; r <= n; ++r)
    for (int k = n; k >= r; --k) c[k] += c[k - 1];
  bool positive = first[0] > 0;
  for (int k = 0; k <= n; ++k)
    if (positive ? !(c[k] > noise) : !(c[k] < -noise)) return false;
  return true;
}

// Whether the Bernstein coefficients in s (scale from bernstein_scale_in_s)
// of every row of b keep one sign, clear of noise.
// Rows go a few at a time, side by side, so that the compiler can do their
// sums together; a block past the last row repeats the last. Wider blocks
// pay at high orders, narrower ones waste fewer rows at low orders.
template <std::size_t lanes>
bool rows_keep_sign(const double b[side][side], int n, const double scale[side], double noise) {
  constexpr int rows_at_once = static_cast<int>(lanes);
  bool positive = b[0][0] > 0;
  for (int first = 0; first <= n; first += rows_at_once) {
    double c[side][lanes];
    for (int k = 0; k <= n; ++k)
      for (int lane = 0; lane < rows_at_once; ++lane) {
        int i = first + lane < n ? first + lane : n;
        c[k][lane] = b[i][k] * scale[k];
      }
    for (int r = 1; r <= n; ++r)
      for (int k = n; k >= r; --k)
        for (int lane = 0; lane < rows_at_once; ++lane) c[k][lane] += c[k - 1][lane];
    for (int k = 0; k <= n; ++k)
      for (int lane = 0; lane < rows_at_once; ++lane)
        if (positive ? !(c[k][lane] > noise) : !(c[k][lane] < -noise)) return false;
  }
  return true;
}

bool side_keeps_sign(const double b[side][side], int n, const double scale[side], double noise) {
  constexpr int wide_from_order = 16;
  return n >= wide_from_order ? rows_keep_sign<8>(b, n, scale, noise) : rows_keep_sign<4>(b, n, scale, noise);
}

}  // namespace

void clear_halves_of_row(const RowPolynomial& row, double v, double radius, const std::vector<double>& u,
                         std::vector<ClearHalves>& clear) {
  // A first run's test costs about what a few of its rays would.
  constexpr int longest = 64;
  int count = static_cast<int>(u.size()), n = row.order, shortest = 4 * n > 8 ? 4 * n : 8;
  clear.assign(u.size(), ClearHalves{false, false});
  if (n < 1) return;
  // Depth-first; a run halves each time, so the stack stays short.
  std::vector<Run> pending;
  double b[side][side], first_ray[side], binomials[side], before_scale[side], after_scale[side];
  for (int k = 0; k <= n; ++k) binomials[k] = binomial(n, k);
  for (int first = count - count % longest; first >= 0; first -= longest)
    if (first < count) pending.push_back({first, count - first < longest ? count - first : longest});
  while (!pending.empty()) {
    Run run = pending.back();
    pending.pop_back();
    double u0 = u[static_cast<std::size_t>(run.first)];
    double u1 = u[static_cast<std::size_t>(run.first + run.count - 1)];
    double reach = widest_half_chord(u0, u1, v, radius);
    if (reach == 0) continue;
    // Twice a ray's noise: the expansion in u rounds as many times again.
    double noise = 2 * rounding_noise_factor(n) * bound_at(row, std::fabs(u0) + (u1 - u0), reach);
    bernstein_scale_in_s(binomials, n, -1, reach, before_scale);
    bernstein_scale_in_s(binomials, n, 1, reach, after_scale);
    first_row_in_u(row, u0, first_ray);
    bool before = first_row_keeps_sign(first_ray, n, before_scale, noise);
    bool after = first_row_keeps_sign(first_ray, n, after_scale, noise);
    if (before || after) {
      bernstein_in_u(row, binomials, u0, u1, b);
      before = before && side_keeps_sign(b, n, before_scale, noise);
      after = after && side_keeps_sign(b, n, after_scale, noise);
    }
    // A part of a run keeps what the whole was found to be clear of.
    if (before || after)
      for (int i = run.first; i < run.first + run.count; ++i) {
        ClearHalves& halves = clear[static_cast<std::size_t>(i)];
        halves.before = halves.before || before;
        halves.after = halves.after || after;
      }
    if ((before && after) || run.count / 2 < shortest) continue;
    int low = run.count / 2;
    pending.push_back({run.first + low, run.count - low});
    pending.push_back({run.first, low});
  }
}
