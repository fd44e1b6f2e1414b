// model_gradient.h: the gradient of a sparse polynomial from its own terms in
// model coordinates, turned into view coordinates. Where the primitive has
// few terms (x^30 + y^30 + z^30 - 1 has four) this costs far less than the
// gradient of the view polynomial, whose terms are dense.
#pragma once

#include <vector>

#include "preview/camera.h"
#include "preview/term_groups.h"

// The terms other than zero; empty when there are too many of them for the
// terms to be the cheaper way (the caller then uses the view polynomial).
struct ModelTerms {
  int order = 0;
  std::vector<ModelTerm> terms;  // those of order 1 and above
  std::vector<TermGroup> groups;  // the same terms, gathered for a ray's expansion
  int highest[3] = {0, 0, 0};     // each coordinate's highest exponent among them
  double constant = 0;
};

// The coefficients other than zero, the constant's too, in the order of the
// primitive writer's layout (coef_count(order) entries).
std::vector<ModelTerm> nonzero_terms(const std::vector<double>& coefficients, int order);

// coefficients: coef_count(order) entries as the primitive writer lays them
// out; view_order: the view polynomial's order, whose gradient costs about
// view_order^2 products.
ModelTerms sparse_model_terms(const std::vector<double>& coefficients, int order, int view_order);

// The gradient of P at the view point (u, v, s), in view coordinates (right,
// up, depth). Needs terms that are not empty.
void model_gradient(const ModelTerms& terms, const ViewFrame& frame, double u, double v, double s,
                    double gradient[3]);
