// model_ray.cpp: each coordinate along the ray is p + t d, and its e-th power
// has the coefficients C(e, k) p^(e-k) d^k; a group of terms multiplies those
// of its shared factor's powers once, then by the sum of its quotients.
#include "preview/model_ray.h"

#include <cmath>

namespace {

constexpr int side = max_ray_degree + 1;

// C(e, k) for e, k <= max_ray_degree, exact (C(34, 17) is far below 2^53).
struct Binomials {
  double value[side][side];
  Binomials() {
    for (int e = 0; e < side; ++e) {
      value[e][0] = 1;
      for (int k = 1; k <= e; ++k) value[e][k] = value[e - 1][k - 1] + (k < e ? value[e - 1][k] : 0);
    }
  }
};

const Binomials& binomials() {
  static const Binomials table;
  return table;
}

// The point of the ray at origin.
void point_at(const ModelRay& ray, double origin, double point[3]) {
  const ViewFrame& frame = *ray.frame;
  for (int a = 0; a < 3; ++a) point[a] = ray.u * frame.right[a] + ray.v * frame.up[a] + origin * frame.depth[a];
}

// powers[e] = x^e for e <= n: the powers a coordinate's exponents reach.
void fill_powers(double x, int n, double powers[side]) {
  powers[0] = 1;
  for (int e = 1; e <= n; ++e) powers[e] = powers[e - 1] * x;
}

// A polynomial in t.
struct Along {
  int degree;
  double coef[side];
};

// (p + t d)^e from the powers of p and of d.
void power_along(const double p_powers[side], const double d_powers[side], int e, Along& out) {
  const double* c = binomials().value[e];
  out.degree = e;
  for (int k = 0; k <= e; ++k) out.coef[k] = c[k] * p_powers[e - k] * d_powers[k];
}

// a *= b. Each coefficient of the product is summed on its own, from +0 and
// in the order of a's powers: the same additions as adding a's rows of
// products one after another, but with no row's sums reloaded from the
// stores of the row before, one element over, which the processor cannot
// forward when the stores are packed in pairs.
void multiply(Along& a, const Along& b) {
  int degree = a.degree + b.degree;
  // Two coefficients at a time, k and k + 1, whose terms for one power of a
  // lie side by side in b: k may have a first term that k + 1 lacks, and
  // k + 1 a last term that k lacks.
  double product[side];
  int k = 0;
  for (; k + 1 <= degree; k += 2) {
    int first = k + 1 > b.degree ? k + 1 - b.degree : 0, last = k < a.degree ? k : a.degree;
    double sum = 0, next = 0;
    if (k >= b.degree) sum += a.coef[k - b.degree] * b.coef[b.degree];
    for (int i = first; i <= last; ++i) {
      sum += a.coef[i] * b.coef[k - i];
      next += a.coef[i] * b.coef[k + 1 - i];
    }
    if (k + 1 <= a.degree) next += a.coef[k + 1] * b.coef[0];
    product[k] = sum;
    product[k + 1] = next;
  }
  for (; k <= degree; ++k) {
    int first = k > b.degree ? k - b.degree : 0, last = k < a.degree ? k : a.degree;
    double sum = 0;
    for (int i = first; i <= last; ++i) sum += a.coef[i] * b.coef[k - i];
    product[k] = sum;
  }
  for (int i = 0; i <= degree; ++i) a.coef[i] = product[i];
  a.degree = degree;
}

// The product of the coordinates' powers along the ray, in axis order; the
// constant 1 where every exponent is 0.
void powers_along(const double p_powers[3][side], const double d_powers[3][side], const int exponents[3],
                  Along& product) {
  Along factor;
  product.degree = -1;
  for (int a = 0; a < 3; ++a) {
    if (exponents[a] == 0) continue;
    if (product.degree < 0) {
      power_along(p_powers[a], d_powers[a], exponents[a], product);
    } else {
      power_along(p_powers[a], d_powers[a], exponents[a], factor);
      multiply(product, factor);
    }
  }
  if (product.degree < 0) {
    product.degree = 0;
    product.coef[0] = 1;
  }
}

// The sum of a group's quotients along the ray, each times its coefficient.
// Where they cancel (near x^2 + y^2 + z^2 = 1), the rounding errors stay
// relative to the quotients' magnitudes, so, times the factor, to the
// terms' magnitudes, which magnitude_about sums for the noise bound.
void quotient_along(const double p_powers[3][side], const double d_powers[3][side], const TermGroup& group,
                    Along& sum) {
  sum.degree = 0;
  for (int k = 0; k < side; ++k) sum.coef[k] = 0;
  Along monomial;
  for (const ModelTerm& quotient : group.quotients) {
    int exponents[3] = {quotient.x, quotient.y, quotient.z};
    powers_along(p_powers, d_powers, exponents, monomial);
    for (int k = 0; k <= monomial.degree; ++k) sum.coef[k] += quotient.coefficient * monomial.coef[k];
    if (monomial.degree > sum.degree) sum.degree = monomial.degree;
  }
}

// A group of one term and a constant quotient: the term's coefficient times
// its product, as for a term taken alone.
bool is_single_term(const TermGroup& group) {
  if (group.quotients.size() != 1) return false;
  const ModelTerm& quotient = group.quotients.front();
  return quotient.x == 0 && quotient.y == 0 && quotient.z == 0;
}

}  // namespace

void expand_about(const ModelRay& ray, double origin, int degree, double coef[]) {
  const ViewFrame& frame = *ray.frame;
  const int* highest = ray.terms->highest;
  double point[3], p_powers[3][side], d_powers[3][side];
  point_at(ray, origin, point);
  for (int a = 0; a < 3; ++a) {
    fill_powers(point[a], highest[a], p_powers[a]);
    fill_powers(frame.depth[a], highest[a], d_powers[a]);
  }
  for (int k = 0; k <= degree; ++k) coef[k] = 0;
  coef[0] = ray.terms->constant;
  Along product, quotient;
  for (const TermGroup& group : ray.terms->groups) {
    int exponents[3] = {group.x, group.y, group.z};
    powers_along(p_powers, d_powers, exponents, product);
    double scale = 1;
    if (is_single_term(group)) {
      scale = group.quotients.front().coefficient;
    } else {
      quotient_along(p_powers, d_powers, group, quotient);
      multiply(product, quotient);
    }
    for (int k = 0; k <= product.degree && k <= degree; ++k) coef[k] += scale * product.coef[k];
  }
}

double magnitude_about(const ModelRay& ray, double origin, double reach) {
  const ViewFrame& frame = *ray.frame;
  const int* highest = ray.terms->highest;
  double point[3], largest[3][side];
  point_at(ray, origin, point);
  for (int a = 0; a < 3; ++a)
    fill_powers(std::fabs(point[a]) + reach * std::fabs(frame.depth[a]), highest[a], largest[a]);
  double total = std::fabs(ray.terms->constant);
  for (const ModelTerm& term : ray.terms->terms)
    total += std::fabs(term.coefficient) * largest[0][term.x] * largest[1][term.y] * largest[2][term.z];
  return total;
}
