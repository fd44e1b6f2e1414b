// model_gradient.cpp: the sum of the terms' partial derivatives from tables
// of the coordinates' powers, then the chain rule for the view's axes.
#include "preview/model_gradient.h"

#include <algorithm>
#include <cstddef>

#include "model/limits.h"
#include "output/primitive.h"

namespace {

// Beyond this many terms the view polynomial's gradient (two sums of about
// order^2 / 2 products each) is as cheap; a term costs about eight products.
bool few_enough(std::size_t count, int view_order) {
  return count * 4 <= static_cast<std::size_t>(view_order) * static_cast<std::size_t>(view_order);
}

}  // namespace

std::vector<ModelTerm> nonzero_terms(const std::vector<double>& coefficients, int order) {
  std::vector<ModelTerm> terms;
  for (int i = 0; i <= order; ++i)
    for (int j = 0; i + j <= order; ++j)
      for (int k = 0; i + j + k <= order; ++k) {
        double a = coefficients[static_cast<std::size_t>(coef_index(order, i, j, k))];
        if (a != 0) terms.push_back({i, j, k, a});
      }
  return terms;
}

ModelTerms sparse_model_terms(const std::vector<double>& coefficients, int order, int view_order) {
  ModelTerms result;
  result.order = order;
  result.constant = coefficients[static_cast<std::size_t>(coef_index(order, 0, 0, 0))];
  for (const ModelTerm& term : nonzero_terms(coefficients, order))
    if (term.x + term.y + term.z > 0) result.terms.push_back(term);
  if (!few_enough(result.terms.size(), view_order)) result.terms.clear();
  result.groups = group_terms(result.terms);
  for (const ModelTerm& term : result.terms) {
    result.highest[0] = std::max(result.highest[0], term.x);
    result.highest[1] = std::max(result.highest[1], term.y);
    result.highest[2] = std::max(result.highest[2], term.z);
  }
  return result;
}

void model_gradient(const ModelTerms& terms, const ViewFrame& frame, double u, double v, double s,
                    double gradient[3]) {
  double point[3];
  for (int axis = 0; axis < 3; ++axis)
    point[axis] = u * frame.right[axis] + v * frame.up[axis] + s * frame.depth[axis];
  // powers[axis][e] = point[axis]^e, as far as the exponents reach
  double powers[3][max_order + 1];
  for (int axis = 0; axis < 3; ++axis) {
    powers[axis][0] = 1;
    for (int e = 1; e <= terms.highest[axis]; ++e) powers[axis][e] = powers[axis][e - 1] * point[axis];
  }
  double along_x = 0, along_y = 0, along_z = 0;
  for (const ModelTerm& term : terms.terms) {
    double px = powers[0][term.x], py = powers[1][term.y], pz = powers[2][term.z];
    if (term.x > 0) along_x += term.coefficient * term.x * powers[0][term.x - 1] * py * pz;
    if (term.y > 0) along_y += term.coefficient * term.y * px * powers[1][term.y - 1] * pz;
    if (term.z > 0) along_z += term.coefficient * term.z * px * py * powers[2][term.z - 1];
  }
  double model[3] = {along_x, along_y, along_z};
  const double* axes[3] = {frame.right, frame.up, frame.depth};
  for (int c = 0; c < 3; ++c)
    gradient[c] = model[0] * axes[c][0] + model[1] * axes[c][1] + model[2] * axes[c][2];
}
