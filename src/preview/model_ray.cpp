// model_ray.cpp: each coordinate along the ray is p + t d, and its e-th power
// has the coefficients C(e, k) p^(e-k) d^k; a term multiplies those of its
// three powers.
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

// One coordinate along the ray: the powers of p and of d and of their
// magnitudes.
struct Axis {
  double p[side], d[side], abs_p[side], abs_d[side];
};

void fill_axis(double p, double d, int n, Axis& axis) {
  axis.p[0] = axis.d[0] = axis.abs_p[0] = axis.abs_d[0] = 1;
  for (int e = 1; e <= n; ++e) {
    axis.p[e] = axis.p[e - 1] * p;
    axis.d[e] = axis.d[e - 1] * d;
    axis.abs_p[e] = std::fabs(axis.p[e]);
    axis.abs_d[e] = std::fabs(axis.d[e]);
  }
}

// A polynomial in t and its magnitudes' polynomial.
struct Pair {
  int degree;
  double value[side], magnitude[side];
};

// (p + t d)^e and (|p| + t |d|)^e.
void power_along(const Axis& axis, int e, Pair& out) {
  const double* c = binomials().value[e];
  out.degree = e;
  for (int k = 0; k <= e; ++k) {
    out.value[k] = c[k] * axis.p[e - k] * axis.d[k];
    out.magnitude[k] = c[k] * axis.abs_p[e - k] * axis.abs_d[k];
  }
}

void multiply(const Pair& a, const Pair& b, Pair& product) {
  product.degree = a.degree + b.degree;
  for (int k = 0; k <= product.degree; ++k) product.value[k] = product.magnitude[k] = 0;
  for (int i = 0; i <= a.degree; ++i)
    for (int j = 0; j <= b.degree; ++j) {
      product.value[i + j] += a.value[i] * b.value[j];
      product.magnitude[i + j] += a.magnitude[i] * b.magnitude[j];
    }
}

}  // namespace

void expand_about(const ModelRay& ray, double origin, int degree, double coef[], double bound[]) {
  const ViewFrame& frame = *ray.frame;
  int n = ray.terms->order < degree ? degree : ray.terms->order;
  Axis axes[3];
  for (int a = 0; a < 3; ++a)
    fill_axis(ray.u * frame.right[a] + ray.v * frame.up[a] + origin * frame.depth[a], frame.depth[a], n, axes[a]);
  for (int k = 0; k <= degree; ++k) coef[k] = bound[k] = 0;
  coef[0] = ray.terms->constant;
  bound[0] = std::fabs(ray.terms->constant);
  Pair product, factor, next;
  for (const ModelTerm& term : ray.terms->terms) {
    int exponents[3] = {term.x, term.y, term.z};
    product.degree = 0;
    product.value[0] = product.magnitude[0] = 1;
    for (int a = 0; a < 3; ++a) {
      if (exponents[a] == 0) continue;
      power_along(axes[a], exponents[a], factor);
      if (product.degree == 0) {
        product = factor;
      } else {
        multiply(product, factor, next);
        product = next;
      }
    }
    double a = term.coefficient, abs_a = std::fabs(a);
    for (int k = 0; k <= product.degree && k <= degree; ++k) {
      coef[k] += a * product.value[k];
      bound[k] += abs_a * product.magnitude[k];
    }
  }
}
