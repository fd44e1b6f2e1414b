// cancelling_difference_test.cpp: which P - P are proven to leave no term,
// and that the term-by-term list is indeed empty where it is cheap to run.
#include "algebra/cancelling_difference.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "algebra/term_list.h"
#include "support/parse_text.h"
#include "support/term_cells.h"

namespace {

// Checks a one-sided proof against real expansion. Each input is parsed and analysed,
// difference_cancels_exactly gives its verdict, and where the row says EXPAND the tree is then
// expanded to see that a certain cancellation really leaves no term. TOO_COSTLY rows have their
// verdict checked and nothing more.
enum Oracle { EXPAND, TOO_COSTLY };

struct DifferenceCase {
  std::string input;
  bool certain;
  Oracle oracle;
  const char* why;
};

// For the last row, (x+y+z+1)^1000 has C(1003, 3) = 167668501 monomials, and the two sides
// together twice that.
const std::vector<DifferenceCase> difference_cases = {
    {"(x+y+z+1)^40-(x+y+z+1)^40.", true, EXPAND, "wrapped binomials, each monomial once"},
    {"(x^2+y^2+z^2-1)^20-(x^2+y^2+z^2-1)^20.", true, EXPAND, "the sphere's four summands"},
    {"-((x+y+z)^50)+(x+y+z)^50.", true, EXPAND, "the negated side first"},
    {"(x+y+z)^50+-((x+y+z)^50).", true, EXPAND, "the negated side second"},
    {"(x*y+3*x+z^3)^30-(x*y+3*x+z^3)^30.", true, EXPAND, "products and powers of single terms"},
    {"-(x+y+z)^51+(x+y+z)^51.", false, EXPAND, "(-P)^51 is another tree, though -P^51 in value"},
    {"(x+2*x+y)^45-(x+2*x+y)^45.", true, EXPAND, "x + 2*x folds into one summand"},
    {"(0.00001*x+y)^45-(0.00001*x+y)^45.", true, EXPAND, "negligible summands on both sides"},
    {"(x+0.1)*(y+0.3)-(x+0.1)*(y+0.3).", false, EXPAND, "a product of sums is not followed"},
    {"(x+1+1)^40-(x+1+1)^40.", false, EXPAND, "1 + 1 stays two summands of one monomial"},
    {"(x+y-x)^40-(x+y-x)^40.", false, EXPAND, "x and -x share their exponents"},
    {"(x+y+x*y+x^2*y^2)^10-(x+y+x*y+x^2*y^2)^10.", false, EXPAND, "x^2*y^2 - 1 = 2 * (x*y - 1)"},
    {"(x+y+z+1)^40-(x+y+1+z)^40.", false, EXPAND, "the same polynomial, another tree"},
    {"(x+y+0.1)^40-(x+y+0.10000000000000002)^40.", false, EXPAND, "literals that differ in the last bit"},
    {"(x+y+z+1)^40+(x+y+z+1)^40.", false, EXPAND, "a sum, not a difference"},
    {"-(x+y)^40-(x+y)^40.", false, EXPAND, "both sides negated"},
    {"(1E300*x+y)^2-(1E300*x+y)^2.", false, TOO_COSTLY, "the square overflows"},
    {"(x+y+z+1)^1000-(x+y+z+1)^1000.", true, TOO_COSTLY, "335 million summands"},
};

TEST(CancellingDifference, Cases) {
  for (const DifferenceCase& c : difference_cases) {
    SCOPED_TRACE(c.input + "  (" + c.why + ")");
    Node* root = parse_text(c.input);
    TreeFacts facts = analyse_tree(root);
    // Has to come before normalize, which takes the tree over.
    bool certain = difference_cancels_exactly(root, facts);
    EXPECT_EQ(c.certain, certain);
    if (c.oracle == EXPAND) {
      TermCell* expanded = build_term_list(normalize(root, 0));
      // Marks the tree as handed on, so that the free_tree below runs just for rows that were not
      // expanded.
      root = nullptr;
      // A verdict of false means "not proven", not "terms remain": (x+y+z+1)^40-(x+y+1+z)^40 is
      // zero in value and still false. So nothing is asked of the list in that case.
      if (certain) {
        EXPECT_EQ("", describe_terms(expanded));
      }
      free_terms(expanded);
    }
    if (root != nullptr) free_tree(root);
  }
}

}  // namespace
