// ray_polynomial.cpp: turns the polynomial into view coordinates by Horner's
// rule over linear forms, then evaluates it down to one ray per pixel.
// The turn costs O(order^6) once; a ray then costs O(order^2).
#include "preview/ray_polynomial.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "output/primitive.h"

namespace {

// A trivariate polynomial of degree at most `degree` in a cube of side n + 1;
// entries above the degree are stale and never read. Degree -1 is zero.
struct Cube {
  int n;
  int degree;
  std::vector<double> coef;
};

// n is at most max_ray_degree and i, j, k lie in 0..n, so the sizes and
// indices below are small and never negative.
Cube zero_cube(int n) {
  std::size_t side = static_cast<std::size_t>(n) + 1;
  return {n, -1, std::vector<double>(side * side * side)};
}

std::size_t cube_index(int n, int i, int j, int k) {
  return static_cast<std::size_t>((i * (n + 1) + j) * (n + 1) + k);
}

// Where a RowPolynomial keeps u^i s^k.
std::size_t row_index(int n, int i, int k) { return static_cast<std::size_t>(i * (n + 1) + k); }

std::size_t coefficient_index(int order, int i, int j, int k) {
  return static_cast<std::size_t>(coef_index(order, i, j, k));
}

// p *= form[0] u + form[1] v + form[2] s
void multiply_by_linear(Cube& p, Cube& scratch, const double form[3]) {
  int n = p.n, degree = p.degree + 1;
  assert(degree <= n);
  for (int i = 0; i <= degree; ++i)
    for (int j = 0; i + j <= degree; ++j)
      for (int k = 0; i + j + k <= degree; ++k) {
        // Each source has degree i + j + k - 1 <= p.degree, so none is stale.
        double sum = 0;
        if (i > 0) sum += form[0] * p.coef[cube_index(n, i - 1, j, k)];
        if (j > 0) sum += form[1] * p.coef[cube_index(n, i, j - 1, k)];
        if (k > 0) sum += form[2] * p.coef[cube_index(n, i, j, k - 1)];
        scratch.coef[cube_index(n, i, j, k)] = sum;
      }
  std::swap(p.coef, scratch.coef);
  p.degree = degree;
}

void raise_degree(Cube& p, int degree) {
  for (int i = 0; i <= degree; ++i)
    for (int j = 0; i + j <= degree; ++j)
      for (int k = 0; i + j + k <= degree; ++k)
        if (i + j + k > p.degree) p.coef[cube_index(p.n, i, j, k)] = 0;
  if (degree > p.degree) p.degree = degree;
}

void add_cube(Cube& sum, const Cube& term) {
  if (term.degree < 0) return;
  raise_degree(sum, term.degree);
  int n = sum.n;
  for (int i = 0; i <= term.degree; ++i)
    for (int j = 0; i + j <= term.degree; ++j)
      for (int k = 0; i + j + k <= term.degree; ++k)
        sum.coef[cube_index(n, i, j, k)] += term.coef[cube_index(n, i, j, k)];
}

void add_constant(Cube& sum, double value) {
  raise_degree(sum, 0);
  sum.coef[0] += value;
}

// P(x, y, z) with x, y, z replaced by the linear forms in u, v, s:
// P = sum_i X^i (sum_j Y^j (sum_k a_ijk Z^k)), each sum by Horner's rule.
Cube substitute(const std::vector<double>& coefficients, int order, int n, const double forms[3][3],
                bool absolute) {
  Cube outer = zero_cube(n), middle = zero_cube(n), inner = zero_cube(n), scratch = zero_cube(n);
  for (int i = n; i >= 0; --i) {
    if (outer.degree >= 0) multiply_by_linear(outer, scratch, forms[0]);
    middle.degree = -1;
    for (int j = n - i; j >= 0; --j) {
      if (middle.degree >= 0) multiply_by_linear(middle, scratch, forms[1]);
      inner.degree = -1;
      for (int k = n - i - j; k >= 0; --k) {
        if (inner.degree >= 0) multiply_by_linear(inner, scratch, forms[2]);
        // A zero term leaves a zero sum without degree, which spares the
        // products of a sparse polynomial's zeros.
        double a = coefficients[coefficient_index(order, i, j, k)];
        if (a != 0) add_constant(inner, absolute ? std::fabs(a) : a);
      }
      add_cube(middle, inner);
    }
    add_cube(outer, middle);
  }
  raise_degree(outer, n);
  return outer;
}

}  // namespace

int effective_order(const std::vector<double>& coefficients, int order) {
  int highest = 0;
  for (int i = 0; i <= order; ++i)
    for (int j = 0; i + j <= order; ++j)
      for (int k = 0; i + j + k <= order; ++k)
        if (coefficients[coefficient_index(order, i, j, k)] != 0 && i + j + k > highest)
          highest = i + j + k;
  return highest;
}

std::vector<double> scaled_to_one(const std::vector<double>& coefficients) {
  double largest = 0;
  for (double a : coefficients) largest = std::fmax(largest, std::fabs(a));
  int exponent = 0;
  if (largest > 0 && std::isfinite(largest)) std::frexp(largest, &exponent);
  std::vector<double> scaled(coefficients);
  for (double& a : scaled) a = std::ldexp(a, -exponent);
  return scaled;
}

bool holds_order(const std::vector<double>& coefficients, int order) {
  return order >= 0 && order <= max_ray_degree && coefficients.size() == static_cast<std::size_t>(coef_count(order));
}

ViewPolynomial to_view_coordinates(const std::vector<double>& coefficients, int order,
                                   const ViewFrame& frame) {
  assert(order >= 0 && order <= max_ray_degree);
  int n = effective_order(coefficients, order);
  // x = right_x u + up_x v + depth_x s, and so on.
  double forms[3][3], absolute_forms[3][3];
  for (int axis = 0; axis < 3; ++axis) {
    double form[3] = {frame.right[axis], frame.up[axis], frame.depth[axis]};
    for (int c = 0; c < 3; ++c) {
      forms[axis][c] = form[c];
      absolute_forms[axis][c] = std::fabs(form[c]);
    }
  }
  ViewPolynomial result;
  result.order = n;
  result.coef = substitute(coefficients, order, n, forms, false).coef;
  result.bound = substitute(coefficients, order, n, absolute_forms, true).coef;
  return result;
}

void restrict_to_row(const ViewPolynomial& polynomial, double v, RowPolynomial& row) {
  int n = polynomial.order;
  row.order = n;
  std::size_t size = static_cast<std::size_t>((n + 1) * (n + 1));
  row.coef.assign(size, 0);
  row.bound.assign(size, 0);
  row.dv.assign(size, 0);
  double magnitude = std::fabs(v);
  // Horner's rule in v for every power of s at once: for one power of u the
  // powers of s lie side by side in the cube, and their sums do not wait on
  // one another. The sum for s^k starts once v's power reaches n - i - k,
  // from the same zeros as when taken alone, so each takes the same steps.
  for (int i = 0; i <= n; ++i) {
    double value[max_ray_degree + 1] = {}, bound[max_ray_degree + 1] = {}, derivative[max_ray_degree + 1] = {};
    for (int j = n - i; j >= 0; --j) {
      const double* coef = &polynomial.coef[cube_index(n, i, j, 0)];
      const double* coef_bound = &polynomial.bound[cube_index(n, i, j, 0)];
      for (int k = 0; k <= n - i - j; ++k) {
        derivative[k] = derivative[k] * v + value[k];
        value[k] = value[k] * v + coef[k];
        bound[k] = bound[k] * magnitude + coef_bound[k];
      }
    }
    for (int k = 0; i + k <= n; ++k) {
      row.coef[row_index(n, i, k)] = value[k];
      row.bound[row_index(n, i, k)] = bound[k];
      row.dv[row_index(n, i, k)] = derivative[k];
    }
  }
}

void restrict_to_ray(const RowPolynomial& row, double u, RayPolynomial& ray) {
  int n = row.order;
  double magnitude = std::fabs(u);
  ray.order = n;
  // Horner's rule in u for every power of s at once, the highest power of u
  // first: the sums for different k do not wait on one another. They run in
  // local arrays that the row cannot alias, so that the compiler packs them
  // without checks, each sum taking the same steps. Four powers of u go in
  // one pass, so a sum is loaded and stored once for four steps; a power of
  // s above the highest of the pass's first power of u starts on the row's
  // zeros there, and 0 * u + 0 is +0, where its own sum starts anyway.
  double coef[max_ray_degree + 1], bound[max_ray_degree + 1];
  for (int k = 0; k <= n; ++k) coef[k] = bound[k] = 0;
  // The rows left over from the passes of four are the highest powers of
  // u, which hold the fewest powers of s.
  int i = n;
  for (; (i + 1) % 4 != 0; --i) {
    const double* row_coef = &row.coef[row_index(n, i, 0)];
    const double* row_bound = &row.bound[row_index(n, i, 0)];
    for (int k = 0; k <= n - i; ++k) {
      coef[k] = coef[k] * u + row_coef[k];
      bound[k] = bound[k] * magnitude + row_bound[k];
    }
  }
  for (; i >= 3; i -= 4) {
    const double* coef_0 = &row.coef[row_index(n, i, 0)];
    const double* coef_1 = &row.coef[row_index(n, i - 1, 0)];
    const double* coef_2 = &row.coef[row_index(n, i - 2, 0)];
    const double* coef_3 = &row.coef[row_index(n, i - 3, 0)];
    const double* bound_0 = &row.bound[row_index(n, i, 0)];
    const double* bound_1 = &row.bound[row_index(n, i - 1, 0)];
    const double* bound_2 = &row.bound[row_index(n, i - 2, 0)];
    const double* bound_3 = &row.bound[row_index(n, i - 3, 0)];
    for (int k = 0; k <= n - i + 3; ++k) {
      coef[k] = (((coef[k] * u + coef_0[k]) * u + coef_1[k]) * u + coef_2[k]) * u + coef_3[k];
      bound[k] = (((bound[k] * magnitude + bound_0[k]) * magnitude + bound_1[k]) * magnitude + bound_2[k]) *
                     magnitude +
                 bound_3[k];
    }
  }
  for (int k = 0; k <= n; ++k) {
    ray.coef[k] = coef[k];
    ray.bound[k] = bound[k];
  }
  ray.degree = n;
  while (ray.degree > 0 && ray.coef[ray.degree] == 0) --ray.degree;
}

double ray_value(const RayPolynomial& ray, double s) {
  double value = 0;
  for (int k = ray.degree; k >= 0; --k) value = value * s + ray.coef[k];
  return value;
}

double ray_noise(const RayPolynomial& ray, double magnitude) {
  double total = 0;
  for (int k = ray.order; k >= 0; --k) total = total * magnitude + ray.bound[k];
  return rounding_noise_factor(ray.order) * total;
}

// Every stage from the model coefficients to a Bernstein coefficient is a
// chain of at most a few times (order + 2) roundings, each relative to the
// absolute-value polynomial; 16 covers them with room to spare.
double rounding_noise_factor(int order) { return 16.0 * (order + 2) * DBL_EPSILON; }

void view_gradient(const RowPolynomial& row, const RayPolynomial& ray, double u, double s,
                   double gradient[3]) {
  int n = row.order;
  // The derivatives' coefficients of s^k, by Horner's rule in u for every k
  // at once (as in restrict_to_ray), then Horner's rule in s.
  double du[max_ray_degree + 1], dv[max_ray_degree + 1];
  for (int k = 0; k <= n; ++k) du[k] = dv[k] = 0;
  for (int i = n; i >= 0; --i)
    for (int k = 0; k <= n - i; ++k) {
      if (i > 0) du[k] = du[k] * u + i * row.coef[row_index(n, i, k)];
      dv[k] = dv[k] * u + row.dv[row_index(n, i, k)];
    }
  double along_u = 0, along_v = 0, along_s = 0;
  for (int k = n; k >= 0; --k) {
    along_u = along_u * s + du[k];
    along_v = along_v * s + dv[k];
  }
  for (int k = ray.degree; k >= 1; --k) along_s = along_s * s + k * ray.coef[k];
  gradient[0] = along_u;
  gradient[1] = along_v;
  gradient[2] = along_s;
}
