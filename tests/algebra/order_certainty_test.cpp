// order_certainty_test.cpp: which inputs are proven to end with the order
// message before any expansion, and with which order. Where the expansion is
// cheap, each row is also checked against the expansion itself: a proven
// order must be the order the term list has.
#include "algebra/order_certainty.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "algebra/term_list.h"
#include "output/primitive.h"
#include "support/parse_text.h"

namespace {

int proven_order(const std::string& input) {
  Node* root = parse_text(input);
  if (root == nullptr) return -1;
  int order = certain_refused_order(analyse_tree(root));
  free_tree(root);
  return order;
}

// The order the term-by-term expansion and the term list give.
int expanded_order(const std::string& input) {
  TermCell* list = build_term_list(normalize(parse_text(input), 0));
  int order = max_degree(list);
  free_terms(list);
  return order;
}

enum Oracle { EXPAND, TOO_COSTLY };  // whether the row is checked by expanding

struct OrderCase {
  std::string input;
  int want;  // 0: not proven, the expansion must run
  Oracle oracle;
  const char* why;
};

const std::vector<OrderCase> order_cases = {
    // proven
    {"(x^2+y^2+z^2-1)^400.", 800, TOO_COSTLY, "x^2 leads; 2^119 bounds the wrapped coefficients"},
    {"(y+1)^200^3.", 600, TOO_COSTLY, "a power of a power of a sum"},
    {"(x+y+z+1)^2000.", 2000, TOO_COSTLY, "three binomial factors below 2^32 each, not 4^2000"},
    {"(x+1+1)^4342.", 4342, TOO_COSTLY, "x + 1 is a sum, so the constants do not fold"},
    // regression: the merges' rounding was bounded through the count of summands, 2^62 here
    {"(x+y+z)^10000^3.", 30000, TOO_COSTLY, "merges are bounded by 3 times the sum, whatever the count"},
    {"(x+1)^40.", 40, EXPAND, "binomial wraps from 35 on, but C(40, 40) is 1"},
    {"(y+x)^40.", 40, EXPAND, "the lead in the right part of the sum"},
    {"(x+(x+1))^40.", 40, EXPAND, "the lead in both parts, of one sign"},
    {"(-x+1)^41.", 41, EXPAND, "negative leading summand, odd power"},
    {"-(x-1)^42.", 42, EXPAND, "a negated power"},
    {"x^40 + x^40.", 40, EXPAND, "equal terms of one sign fold"},
    {"(x*y+z)^20*(x+1)^30.", 70, EXPAND, "leads multiply"},
    {"x^35 + 1/y.", 35, EXPAND, "a quotient beside the sum is a summand of its own"},
    {"x^40/y + y^36.", 36, EXPAND, "the quotient's x^40 is no TERM"},
    // the quotient found below, not from the ancestors: signs and differences pass it up
    {"y^36 - -(1/y - x^40).", 40, EXPAND, "a quotient under a sign and two differences"},
    {"w*x^40 + y^36.", 36, EXPAND, "an unknown identifier reads as 0, so w*x^40 is proven 0"},
    {"0*(x+1)^50 + (y+1)^36.", 36, EXPAND, "a power of a sum times 0"},
    {"x^40*0.00000000011 + 1.", 40, EXPAND, "1.1e-10 is not negligible"},
    {"(0.001*x)^40*1E200.", 40, EXPAND, "a small factor, then a large one"},
    {"(1.5*x)^1500.", 1500, EXPAND, "1.5^1500 is 2^877, in range"},
    {"x^32767*y^32767*z^32767.", 98301, EXPAND, "three largest exponents, their sum in int"},
    // leads in other orders of the variables
    {"(x+y-x)^40.", 40, EXPAND, "x leads with both signs; with y first, y^40 leads alone"},
    {"(x+y+z-x-y)^35+1.", 35, EXPAND, "only the orders with z first have a lead of one sign"},
    {"-(x+y-x)^41*(x+1).", 42, EXPAND, "x^41*y^41 of one sign once y comes first, negated"},
    {"(x+y-x)^4342.", 4342, TOO_COSTLY, "the family whose graded-lex lead has both signs"},
    {"-(x+y-x)^2000+(x*y+z)^35.", 2000, TOO_COSTLY, "y^2000 leads, negated, above order 70"},
    {"(x^2+y^2+z^2-1)^4*(x+y-x)^1000.", 1008, TOO_COSTLY, "y^8*y^1000 with y first"},
    {"(x*y+x*z-x*y)^36.", 72, EXPAND, "x*y leads with both signs until z comes first"},
    {"(2*x-x+y)^40.", 40, EXPAND, "2x - x folds to exactly x, of one sign"},
    // summands proven 0 by their exact double
    {"(x - x)^40 + y^36.", 36, EXPAND, "x - x folds to exactly 0, and so is its power"},
    {"(x-x+y)^40.", 40, EXPAND, "the 0*x beside y multiplies every other series term to 0"},
    {"(0.00001*x)^40*(0.00001*x)^40 + y^36.", 36, EXPAND, "1e-200 * 1e-200 underflows to exactly 0"},
    {"(2*x-x-x+y)^36.", 36, EXPAND, "2x - x - x folds twice, to exactly 0"},
    // not proven
    {"(x+1)^34.", 0, EXPAND, "order 34 is written"},
    {"(x+1)^40-(x+1)^40+1.", 0, EXPAND, "leading terms of both signs: they cancel"},
    {"(x+1)^40-x^40.", 0, EXPAND, "the top term cancels, order 39 is left"},
    {"(x+y-x-y)^40+z^2.", 0, EXPAND, "x and y lead with both signs in every order"},
    {"(x+y-x)^40-(y+x-x)^40.", 0, EXPAND, "the leads cancel in every order"},
    {"(x+0.5-x)^40+y^36.", 0, EXPAND, "x + 0.5 - x does not fold, so x^40 leads with both signs"},
    {"(x-x+0.00001)^40*x^40+y^36.", 0, EXPAND, "1e-200 is not 0 but negligible"},
    {"x^40*0.00000000001+y^2.", 0, EXPAND, "1e-11 is negligible"},
    {"(0.00001*x)^40+y.", 0, EXPAND, "1e-200 is negligible"},
    {"x^40*0.0000000001 + 1.", 0, EXPAND, "1e-10 itself is kept, but no margin for rounding is left"},
    {"(0.00001*x)^64*1E300.", 0, EXPAND, "a subnormal power has no relative error bound"},
    {"(x+y)^40*0.", 0, EXPAND, "every summand is 0"},
    {"x^40*(1/y) + y^36.", 0, EXPAND, "a quotient inside a product"},
    {"(x + 1/y)^40.", 0, EXPAND, "a quotient under a power"},
    {"(x^40 + 1)/y.", 0, EXPAND, "a quotient alone: no TERM at all"},
    {"(1/x)/y + x^40.", 0, EXPAND, "a quotient inside a quotient"},
    {"(1/y)^0*x^40 + 1.", 0, EXPAND, "a quotient under a zeroth power is not analysed either"},
    {"(1E300*x)^40.", 0, TOO_COSTLY, "pow overflows, and its line comes first"},
    {"1E200*x^20*1E200*x^20.", 0, TOO_COSTLY, "the product overflows: a trapped fault first"},
    {"(2*x)^1023.", 0, EXPAND, "2^1023 is too close to the largest double"},
    {"(1E300*x+1)^3.", 0, EXPAND, "the bound of the cube is out of range"},
    {"(x^200)^200.", 0, TOO_COSTLY, "an exponent above 32767: its message first"},
    {"x^32767*x.", 0, TOO_COSTLY, "exponent 32768"},
    {"((x^200)^200)^0 + x^40.", 0, TOO_COSTLY, "the base of a zeroth power is still expanded"},
    {"(x+y+z+1)^2000-(x+y+z+1)^2000.", 0, TOO_COSTLY, "the powers cancel"},
};

TEST(OrderCertainty, ProvenOrders) {
  for (const OrderCase& c : order_cases) {
    SCOPED_TRACE(c.input + "  (" + c.why + ")");
    EXPECT_EQ(c.want, proven_order(c.input));
  }
}

// A proven order is the expansion's; one not proven may be anything.
TEST(OrderCertainty, ProvenOrdersAreTheExpansions) {
  for (const OrderCase& c : order_cases) {
    if (c.oracle != EXPAND) continue;
    SCOPED_TRACE(c.input + "  (" + c.why + ")");
    if (c.want != 0) {
      EXPECT_EQ(c.want, expanded_order(c.input));
    }
  }
}

// Long chains are walked on an explicit stack: a million sums, and a product
// of 90,000 factors.
TEST(OrderCertainty, LongChainsNeedNoRecursion) {
  std::string sum = "x^40";
  for (int i = 0; i < 1000000; ++i) sum += "+y";
  EXPECT_EQ(40, proven_order(sum + "."));
  std::string product = "(x+1)";
  for (int i = 0; i < 30000; ++i) product += "*x*y*z";
  EXPECT_EQ(90001, proven_order(product + "."));
}

}  // namespace
