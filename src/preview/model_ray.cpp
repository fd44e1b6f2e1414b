// model_ray.cpp: each coordinate along the ray is p + t d, and its e-th power
// has the coefficients C(e, k) p^(e-k) d^k; a term multiplies those of its
// powers.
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

// powers[e] = x^e for e <= n.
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

// a *= b, the product formed in a local array that the operands cannot alias,
// so that the inner sums can run side by side.
void multiply(Along& a, const Along& b) {
  int degree = a.degree + b.degree;
  double product[side] = {};
  for (int i = 0; i <= a.degree; ++i) {
    double scale = a.coef[i];
    for (int j = 0; j <= b.degree; ++j) product[i + j] += scale * b.coef[j];
  }
  for (int k = 0; k <= degree; ++k) a.coef[k] = product[k];
  a.degree = degree;
}

}  // namespace

void expand_about(const ModelRay& ray, double origin, int degree, double coef[]) {
  const ViewFrame& frame = *ray.frame;
  int n = ray.terms->order;
  double point[3], p_powers[3][side], d_powers[3][side];
  point_at(ray, origin, point);
  for (int a = 0; a < 3; ++a) {
    fill_powers(point[a], n, p_powers[a]);
    fill_powers(frame.depth[a], n, d_powers[a]);
  }
  for (int k = 0; k <= degree; ++k) coef[k] = 0;
  coef[0] = ray.terms->constant;
  Along product, factor;
  for (const ModelTerm& term : ray.terms->terms) {
    int exponents[3] = {term.x, term.y, term.z};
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
    for (int k = 0; k <= product.degree && k <= degree; ++k) coef[k] += term.coefficient * product.coef[k];
  }
}

double magnitude_about(const ModelRay& ray, double origin, double reach) {
  const ViewFrame& frame = *ray.frame;
  int n = ray.terms->order;
  double point[3], largest[3][side];
  point_at(ray, origin, point);
  for (int a = 0; a < 3; ++a) fill_powers(std::fabs(point[a]) + reach * std::fabs(frame.depth[a]), n, largest[a]);
  double total = std::fabs(ray.terms->constant);
  for (const ModelTerm& term : ray.terms->terms)
    total += std::fabs(term.coefficient) * largest[0][term.x] * largest[1][term.y] * largest[2][term.z];
  return total;
}
