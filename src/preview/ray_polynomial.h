// ray_polynomial.h: the surface's polynomial in view coordinates, restricted
// first to a row of rays and then to one ray: q(s) = P(u*right + v*up + s*depth).
// Each stage also carries the polynomial built from absolute values, whose
// value bounds the rounding error of anything computed from the coefficients.
#pragma once

#include <vector>

#include "model/limits.h"
#include "preview/camera.h"

// The primitive's largest order: every polynomial the preview meets.
constexpr int max_ray_degree = max_order;

// Dense in u, v, s: u^i v^j s^k at (i*(order+1) + j)*(order+1) + k, for
// i + j + k <= order; other entries are unused.
struct ViewPolynomial {
  int order = 0;
  std::vector<double> coef;
  std::vector<double> bound;
};

// The highest total degree with a coefficient other than zero in coefficients
// (laid out as below): a cubic comes padded to order 4, and the work grows
// fast with the degree.
int effective_order(const std::vector<double>& coefficients, int order);

// Scaled by a power of 2 so that the largest magnitude is below 1: exact, it
// changes neither the surface nor the gradient's direction, and keeps
// order-34 powers of large coefficients finite.
std::vector<double> scaled_to_one(const std::vector<double>& coefficients);

// True when order is one the rays can take (0 to max_ray_degree) and there
// are coef_count(order) coefficients, as every entry point requires.
bool holds_order(const std::vector<double>& coefficients, int order);

// coefficients: coef_count(order) entries, x^i y^j z^k at coef_index(order, i, j, k).
ViewPolynomial to_view_coordinates(const std::vector<double>& coefficients, int order,
                                   const ViewFrame& frame);

// The rays at height v: u^i s^k at i*(order+1) + k, so that the powers of s
// of one power of u lie side by side; dv is the derivative in v.
struct RowPolynomial {
  int order = 0;
  std::vector<double> coef;
  std::vector<double> bound;
  std::vector<double> dv;
};

void restrict_to_row(const ViewPolynomial& polynomial, double v, RowPolynomial& row);

// q(s) = sum of coef[k] s^k for k <= degree (trailing exact zeros dropped);
// bound[k] for k <= order bounds the terms' magnitudes at s = 1.
struct RayPolynomial {
  int degree;
  int order;
  double coef[max_ray_degree + 1];
  double bound[max_ray_degree + 1];
};

void restrict_to_ray(const RowPolynomial& row, double u, RayPolynomial& ray);

double ray_value(const RayPolynomial& ray, double s);

// The largest rounding error a value derived from q at |s| <= magnitude can carry:
// rounding_noise_factor(order) times the terms of bound at magnitude.
double ray_noise(const RayPolynomial& ray, double magnitude);
double rounding_noise_factor(int order);

// The gradient of P at (u, v, s) in view coordinates (right, up, depth).
void view_gradient(const RowPolynomial& row, const RayPolynomial& ray, double u, double s,
                   double gradient[3]);
