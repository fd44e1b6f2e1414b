// zero_summands_test.cpp: which inputs are proven to leave one summand that
// is not 0, and whether the list taken from the facts is the term-by-term
// list, bit for bit, where the expansion is cheap enough to run.
#include "algebra/zero_summands.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "support/parse_text.h"
#include "support/term_cells.h"

namespace {

// Runs a table of expressions through the analysis, checking first whether it claims that at most
// one summand is not 0, then the list that claim yields. Each input is parsed to a tree and the
// tree reduced to facts, from which both the verdict and the list are taken. Where the row allows
// it, the same tree is then expanded in full as a second check.
enum Oracle { EXPAND, TOO_COSTLY };

struct LoneCase {
  std::string input;
  bool certain;
  // Compared only where certain is true: empty there means that no term is left, in the other rows
  // it is filler.
  const char* want;  // the list, as describe_terms writes it
  Oracle oracle;
  const char* why;
};

// In the row with 4342, x-x folds to one summand, so the base has 2, its power 4343, and the cube
// of that 4345*4344*4343/6 = 13,662,122,540.
const std::vector<LoneCase> lone_cases = {
    {"(x-x+1)^100^2.", true, "1x0y0z0 ", EXPAND, "a power of the series' one summand that is not 0"},
    {"(x-x+1)^4342^3.", true, "1x0y0z0 ", TOO_COSTLY, "13,662,122,540 summands, all 0 but one"},
    {"(1+(x-x))^30^2.", true, "1x0y0z0 ", EXPAND, "the summand in the left part of the sum"},
    {"-(x-x+0.5*y)^3^3.", true, "-0.001953125x0y9z0 ", EXPAND, "negated, and pow of 0.5"},
    {"(x-x-1.5)^7^3.", true, "-4987.8850951194763x0y0z0 ", EXPAND, "pow(-1.5, 7) cubed by pow, not 1.5^21"},
    {"(y-y+x)^3*(z-z-2)^3*(x*y-y*x+3).", true, "-24x3y0z0 ", EXPAND, "products of lone summands"},
    {"(x-x+0.3)^2+(y-y)*(z+1)^4.", true, "0.089999999999999997x0y0z0 ", EXPAND, "a product with a sum of zeros"},
    {"(x-x+0.00001*y)^3^2.", true, "", EXPAND, "1e-30 is negligible: nothing is left"},
    {"(x-x)^3*(y+1)^5.", true, "", EXPAND, "every summand is 0"},
    {"(x-x+y)^2^0.", true, "1x0y0z0 ", EXPAND, "a zeroth power is 1"},
    {"(x-x+1)^3+y.", false, "", EXPAND, "two summands are not 0"},
    {"(x+1-x)^40.", false, "", EXPAND, "x + 1 - x does not fold"},
    {"(x-x+1)^2/y.", false, "", EXPAND, "a quotient"},
    {"(x-x+1E300*y)^4.", false, "", EXPAND, "the bound of the power is out of range"},
    {"(x^200-x^200+1)^200.", false, "", TOO_COSTLY, "a summand that is 0 still forms x^40000"},
};

TEST(ZeroSummands, LoneSummandCases) {
  for (const LoneCase& c : lone_cases) {
    SCOPED_TRACE(c.input + "  (" + c.why + ")");
    Node* root = parse_text(c.input);
    TreeFacts facts = analyse_tree(root);
    bool certain = lone_summand_is_certain(facts);
    EXPECT_EQ(c.certain, certain);
    if (certain) {
      TermCell* lone = lone_summand_list(facts);
      EXPECT_EQ(c.want, describe_terms(lone));
      if (c.oracle == EXPAND) {
        // normalize takes over the tree, so root is cleared to keep free_tree below from releasing
        // it again; rows that skip the expansion still own it there.
        TermCell* expanded = build_term_list(normalize(root, 0));
        root = nullptr;
        EXPECT_TRUE(identical_terms(lone, expanded)) << describe_terms(expanded);
        free_terms(expanded);
      }
      free_terms(lone);
    }
    if (root != nullptr) free_tree(root);
  }
}

}  // namespace
