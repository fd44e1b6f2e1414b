// merge_expand_test.cpp: the merging expansion against the term-by-term one.
// Where the analysis proves the merging path exact, both term lists must hold
// the same cells with bit-identical coefficients, so the writer cannot tell
// them apart; elsewhere the merged coefficients must be close.
#include "algebra/merge_expand.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "algebra/path_choice.h"
#include "support/parse_text.h"
#include "support/random_expression.h"
#include "support/term_cells.h"

namespace {

// Small enough for the term-by-term expansion to take milliseconds.
constexpr std::uint64_t tree_limit = 20000;

struct BothLists {
  TermCell* tree;
  TermCell* merged;
};

BothLists expand_both_ways(Node* root) {
  Node* copy = copy_tree(root);
  return BothLists{build_term_list(normalize(copy, 0)), merged_term_list(root)};
}

// Thousands of random inputs that the analysis passes, from three seeds.
TEST(MergeExpand, ExactPathGivesTheTreeResultBitForBit) {
  int compared = 0;
  int with_cancellation = 0;
  for (unsigned seed : {1u, 2u, 3u}) {
    ExpressionMaker maker = dyadic_expressions(seed, false);
    for (int draw = 0; draw < 3000; ++draw) {
      std::string input = maker.input();
      Node* root = parse_text(input);
      ASSERT_NE(nullptr, root) << input;
      TreeFacts facts = analyse_tree(root);
      if (!merge_is_exact(facts) || facts.root.count > tree_limit) {
        free_tree(root);
        continue;
      }
      BothLists lists = expand_both_ways(root);
      ++compared;
      if (input.find(") - (") != std::string::npos) ++with_cancellation;
      EXPECT_TRUE(identical_terms(lists.tree, lists.merged))
          << input << "\n tree:   " << describe_terms(lists.tree) << "\n merged: " << describe_terms(lists.merged);
      free_terms(lists.tree);
      free_terms(lists.merged);
    }
  }
  // The generator must keep feeding the comparison, cancellations included.
  EXPECT_GT(compared, 5000);
  EXPECT_GT(with_cancellation, 500);
}

struct EquivalentCase {
  const char* input;
  const char* why;
};

// Hand-picked inputs at the edges of the proof.
const EquivalentCase edge_cases[] = {
    {"x - x.", "everything cancels: the empty list"},
    {"(x+1)*(x-1) - x^2 + 1.", "cancels to 0 exactly"},
    {"0.5^33*x + 1.", "the smallest kept coefficient"},
    {"-(0*x) + 0*y - 0.", "zeros of either sign are dropped"},
    {"(x*y)^40 - (x*y)^40 + z.", "an order above 34 cancels away"},
    {"(x*y)^40 + z.", "order 80"},
    {"(x+1)^34.", "the largest exact binomial row"},
    {"(x+y+z+1)^26.", "coefficients up to 4^26 = 2^52"},
    {"(-(x+y))^3 - -(x-y)^2.", "signs through powers and negations"},
    {"((x+y)^0)*((x+y)^1)^2.", "zeroth and first powers"},
    {"(2*x-3*y+0.25*z-1)^2*(x^2+y^2+z^2-1)^3.", "dyadic plane by a quadric"},
    {"1*1*1*1*x*2*0.5.", "a chain of products"},
};

TEST(MergeExpand, EdgesOfTheExactPath) {
  for (const EquivalentCase& c : edge_cases) {
    SCOPED_TRACE(std::string(c.input) + "  (" + c.why + ")");
    Node* root = parse_text(c.input);
    ASSERT_NE(nullptr, root);
    ASSERT_TRUE(merge_is_exact(analyse_tree(root)));
    BothLists lists = expand_both_ways(root);
    EXPECT_TRUE(identical_terms(lists.tree, lists.merged))
        << "tree:   " << describe_terms(lists.tree) << "\nmerged: " << describe_terms(lists.merged);
    free_terms(lists.tree);
    free_terms(lists.merged);
  }
}

// Where merging is not exact (non-dyadic literals), its plain double
// arithmetic must still agree with the tree to rounding.
TEST(MergeExpand, InexactMergingAgreesToRounding) {
  const char* inputs[] = {
      "(0.1*x + 0.2*y - 0.3*z + 0.7)^5*(1.1*x - 2.3)^3.",
      "(x^2 + y^2 + z^2 + 0.5^2 - 0.2^2)^2 - 4*0.5^2*(x^2 + y^2).",
      "(3.7*x*y - 1.9*z + 0.01)*(0.3*x - y)^6.",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    Node* root = parse_text(input);
    ASSERT_NE(nullptr, root);
    ASSERT_FALSE(analyse_tree(root).exact);
    BothLists lists = expand_both_ways(root);
    const TermCell* a = lists.tree;
    const TermCell* b = lists.merged;
    int cells = 0;
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next, ++cells) {
      EXPECT_EQ(a->term->xexp, b->term->xexp);
      EXPECT_EQ(a->term->yexp, b->term->yexp);
      EXPECT_EQ(a->term->zexp, b->term->zexp);
      EXPECT_NEAR(a->term->coef, b->term->coef, 1e-12 * std::fabs(a->term->coef));
    }
    EXPECT_TRUE(a == nullptr && b == nullptr) << "lists differ in length";
    EXPECT_GT(cells, 5);
    free_terms(lists.tree);
    free_terms(lists.merged);
  }
}

}  // namespace
