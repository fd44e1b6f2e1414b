// surface_extent.cpp: the surface along rays from the origin. On the ray
// t * d, P is q(t) = sum over k of P_k(d) t^k, P_k the terms of degree k, so
// each ray costs one pass over the coefficients and one root search.
#include "preview/surface_extent.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

#include "output/primitive.h"
#include "preview/first_root.h"
#include "preview/model_gradient.h"
#include "preview/ray_polynomial.h"

namespace {

constexpr int lattice_points = 16384;
constexpr double largest_radius = 1e6;  // as --radius accepts

struct Direction {
  double x, y, z;
};

// The axes and diagonals, as signs: the highest terms of many surfaces
// vanish exactly there.
constexpr int special_directions[14][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},   {0, -1, 0},  {0, 0, 1},
                                           {0, 0, -1}, {1, 1, 1},  {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                                           {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
constexpr int direction_count = lattice_points + 14;

// Direction index of the set: the lattice's points evenly spread over the
// sphere first, then the axes and diagonals. Made one at a time, as asked
// for: the warnings' check mostly stops at the first ray, and the sines and
// cosines of the whole lattice would be most of its time.
Direction direction_at(int index) {
  if (index < lattice_points) {
    const double golden_angle = std::acos(-1.0) * (3 - std::sqrt(5.0));
    double z = 1 - (2.0 * index + 1) / lattice_points, across = std::sqrt(1 - z * z);
    return {across * std::cos(golden_angle * index), across * std::sin(golden_angle * index), z};
  }
  const int* signs = special_directions[index - lattice_points];
  double length = signs[0] != 0 && signs[1] != 0 ? 1 / std::sqrt(3.0) : 1;
  return {signs[0] * length, signs[1] * length, signs[2] * length};
}

// Only the terms other than zero: most coefficients of a high order are
// zero, and every ray would visit them. They are summed in the dense
// layout's order; a zero one would add +0 to a sum that is never -0, so
// leaving it out changes no bit.
RayPolynomial radial_polynomial(const std::vector<ModelTerm>& terms, int order, Direction d) {
  RayPolynomial ray;
  ray.order = order;
  for (int k = 0; k <= order; ++k) ray.coef[k] = ray.bound[k] = 0;
  double px[max_ray_degree + 1], py[max_ray_degree + 1], pz[max_ray_degree + 1];
  px[0] = py[0] = pz[0] = 1;
  for (int k = 1; k <= order; ++k) {
    px[k] = px[k - 1] * d.x;
    py[k] = py[k - 1] * d.y;
    pz[k] = pz[k - 1] * d.z;
  }
  for (const ModelTerm& t : terms) {
    double term = t.coefficient * px[t.x] * py[t.y] * pz[t.z];
    ray.coef[t.x + t.y + t.z] += term;
    ray.bound[t.x + t.y + t.z] += std::fabs(term);
  }
  ray.degree = order;
  while (ray.degree > 0 && ray.coef[ray.degree] == 0) --ray.degree;
  return ray;
}

RayPolynomial reversed(RayPolynomial ray) {
  for (int k = 1; k <= ray.degree; k += 2) ray.coef[k] = -ray.coef[k];
  return ray;
}

// The highest k whose coefficient is clear of rounding noise, or -1 when q
// is zero all along the ray.
int clear_top(const RayPolynomial& ray) {
  for (int k = ray.degree; k >= 0; --k)
    if (std::fabs(ray.coef[k]) > 16.0 * (ray.order + 2) * DBL_EPSILON * ray.bound[k]) return k;
  return -1;
}

// The largest root in [0, reach] of q with its terms above top dropped, or
// -1. Every root lies below 1 + max |coef[k] / coef[top]|.
double farthest_root(RayPolynomial ray, int top) {
  ray.degree = top;
  double reach = 0;
  for (int k = 0; k < top; ++k) reach = std::fmax(reach, std::fabs(ray.coef[k] / ray.coef[top]));
  reach = std::fmin(1 + reach, 2 * largest_radius);
  double root = 0;
  bool crosses = false;
  if (!first_root(reversed(ray), -reach, 0, std::ldexp(reach, -30), root, crosses)) return -1;
  return -root;
}

}  // namespace

bool is_constant_polynomial(const std::vector<double>& coefficients, int order) {
  for (std::size_t i = 0; i < coefficients.size(); ++i)
    if (coefficients[i] != 0 && i != static_cast<std::size_t>(coef_index(order, 0, 0, 0))) return false;
  return true;
}

bool surface_within(const std::vector<double>& coefficients, int order, double radius) {
  if (!holds_order(coefficients, order) || !(radius > 0)) return false;
  std::vector<ModelTerm> terms = nonzero_terms(scaled_to_one(coefficients), order);
  double root = 0;
  bool crosses = false;
  for (int index = 0; index < direction_count; ++index) {
    RayPolynomial ray = radial_polynomial(terms, order, direction_at(index));
    if (first_root(ray, 0, radius, std::ldexp(radius, -24), root, crosses)) return true;
  }
  return false;
}

double holding_radius(const std::vector<double>& coefficients, int order) {
  if (!holds_order(coefficients, order) || is_constant_polynomial(coefficients, order)) return 0;
  std::vector<double> scaled = scaled_to_one(coefficients);
  int top_degree = effective_order(scaled, order);
  std::vector<ModelTerm> terms = nonzero_terms(scaled, order);
  // The terms of the highest degree rule far out: where they take both signs
  // the surface goes on to infinity. Where they vanish, the ray's own highest
  // term decides: of the other sign, the roots of nearby rays grow without
  // bound (x^2 + y^2 - z along +z).
  bool signs[2][2] = {{false, false}, {false, false}};  // [highest degree?][positive?]
  double farthest = -1;
  for (int index = 0; index < direction_count; ++index) {
    RayPolynomial ray = radial_polynomial(terms, order, direction_at(index));
    int top = clear_top(ray);
    if (top < 0) continue;  // a line of the surface through the origin
    signs[top == top_degree][ray.coef[top] > 0] = true;
    farthest = std::fmax(farthest, farthest_root(ray, top));
  }
  bool positive = signs[1][1], negative = signs[1][0];
  if (positive == negative || signs[0][!positive]) return 0;
  if (farthest < 0 || 1.05 * farthest > largest_radius) return 0;
  return std::fmax(1.05 * farthest, 1e-6);
}

double auto_radius(const std::vector<double>& coefficients, int order, double fallback) {
  double holding = holding_radius(coefficients, order);
  return holding > 0 ? holding : fallback;
}
