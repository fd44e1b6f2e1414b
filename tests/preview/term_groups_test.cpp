// term_groups_test.cpp: which terms share a factor. Terms that share none
// must stay alone, each summed as it comes, so that surfaces like x^30 +
// y^30 + z^30 - 1 and the octic keep every bit of their expansions.
#include "preview/term_groups.h"

#include <gtest/gtest.h>

#include <string>

#include "preview/model_gradient.h"
#include "preview/ray_polynomial.h"
#include "support/surface_coefficients.h"

namespace {

// The groups as text: "x^a y^b z^c * [quotients]", one a line.
std::string groups_text(const std::vector<TermGroup>& groups) {
  std::string text;
  for (const TermGroup& group : groups) {
    text += std::to_string(group.x) + "," + std::to_string(group.y) + "," + std::to_string(group.z) + " *";
    for (const ModelTerm& q : group.quotients)
      text += " " + std::to_string(q.x) + std::to_string(q.y) + std::to_string(q.z) + ":" +
              std::to_string(static_cast<int>(q.coefficient));
    text += "\n";
  }
  return text;
}

TEST(TermGroups, SharedFactorsAreMultipliedOutOnce) {
  struct Case {
    const char* surface;
    const char* groups;
  } const cases[] = {
      // The terms come in the order of their exponents, x's slowest.
      {"(x^2+y^2+z^2-1)*(x^32-y^16*z^16).",
       "0,16,16 * 000:1 002:-1 020:-1 200:-1\n32,0,0 * 000:-1 002:1 020:1 200:1\n"},
      // Powers of one coordinate need no product: grouping them costs more.
      {"x^30+y^30+z^30-1.", "0,0,30 * 000:1\n0,30,0 * 000:1\n30,0,0 * 000:1\n"},
      {"x^8-x^6+y^8-y^6.", "0,6,0 * 000:-1\n0,8,0 * 000:1\n6,0,0 * 000:-1\n8,0,0 * 000:1\n"},
      // A product of three powers shared by two terms; x*y*z stays alone.
      {"x^9*y^9*z^9+x^10*y^10*z^9+x*y*z.", "1,1,1 * 000:1\n9,9,9 * 000:1 110:1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    SurfaceCoefficients surface = surface_coefficients(c.surface);
    ModelTerms terms = sparse_model_terms(surface.coefficients, surface.order, max_ray_degree);
    EXPECT_EQ(c.groups, groups_text(terms.groups));
  }
}

}  // namespace
