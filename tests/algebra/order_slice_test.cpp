// order_slice_test.cpp: the order proven from a few rows of monomials
// against the greatest degree of the whole streamed list, which is the
// term-by-term list (stream_expand_test.cpp), on inputs long enough to slice.
#include "algebra/order_slice.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/path_choice.h"
#include "algebra/stream_expand.h"
#include "support/parse_text.h"

namespace {

int greatest_degree(const TermCell* list) {
  int degree = -1;
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next)
    degree = std::max(degree, cell->term->xexp + cell->term->yexp + cell->term->zexp);
  return degree;
}

struct SliceCase {
  const char* name;
  std::string input;
  int want;  // the order proven, 0 for none
  const char* why;
};

const std::vector<SliceCase> slice_cases = {
    {"cancelling_tops", "(x+1+1)^6000-(x+1+1)^6000.", 5994, "x^6000 to x^5995 cancel exactly"},
    {"lead_degree_everywhere", "(x+y-x)^4342-(x+y-x)^4342.", 4342, "every monomial has the lead's degree"},
    {"bottom_rows_hold_the_lead", "(x+y-x)^6000+(z+1)^40.", 6000, "the bottom rows hold the lead's degree"},
    {"order_proof_first", "(x+y+z+1)^300.", 0, "the order proof answers first; slices ask only for what the stream would do"},
    {"negligible_top_rows", "(0.00001*x+1)^150^4.", 0, "every cell of the top rows is negligible"},
    {"bottom_rows_lack_the_lead", "(y+1+1)^6000-(y+1+1)^6000+x^40.", 0, "the bottom rows lack the lead's degree"},
};

// The test's name in ctest's list shows the input instead of its bytes.
void PrintTo(const SliceCase& c, std::ostream* out) { *out << c.input; }

// One test a case: each streams a whole list, long under the sanitizers,
// so they run side by side.
class OrderSlice : public testing::TestWithParam<SliceCase> {};

TEST_P(OrderSlice, ProvesTheOrderOfTheWholeList) {
  const SliceCase& c = GetParam();
  SCOPED_TRACE(c.input + "  (" + c.why + ")");
  Node* root = parse_text(c.input);
  TreeFacts facts = analyse_tree(root);
  ASSERT_TRUE(stream_is_faithful(facts));
  int order = order_from_slices(root, facts);
  EXPECT_EQ(c.want, order);
  TermCell* streamed = streamed_term_list(root, facts);
  int degree = greatest_degree(streamed);
  if (order != 0) {
    EXPECT_EQ(degree, order);
  }
  free_terms(streamed);
}

INSTANTIATE_TEST_SUITE_P(Slices, OrderSlice, testing::ValuesIn(slice_cases),
                         [](const testing::TestParamInfo<SliceCase>& row) { return std::string(row.param.name); });

}  // namespace
