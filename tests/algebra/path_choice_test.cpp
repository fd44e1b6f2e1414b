// path_choice_test.cpp: which inputs the analysis lets merge, and the term
// count it predicts for the term-by-term expansion.
#include "algebra/path_choice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "support/parse_text.h"
#include "support/test_nodes.h"

namespace {

TreeSummary summary_of(const std::string& input) {
  Node* root = parse_text(input);
  if (root == nullptr) return TreeSummary{};
  TreeSummary summary = summarize_tree(root);
  free_tree(root);
  return summary;
}

// The product of n planes a*x + b*y + c*z + d with the given coefficient text for a.
std::string planes(int n, const std::string& first_coef) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += "*";
    text += "(" + first_coef + "*x + " + std::to_string(i % 3 + 1) + "*y - z + " + std::to_string(i % 4) + ")";
  }
  return text;
}

const char* path_name(ExpansionPath path) {
  switch (path) {
    case TREE_PATH: return "tree";
    case EXACT_MERGE_PATH: return "exact";
    case BUDGET_MERGE_PATH: return "budget";
  }
  return "?";
}

// What the analysis proves: "exact" when merging gives the term-by-term
// bytes, otherwise the path the program falls back to.
const char* verdict(const TreeSummary& summary) {
  if (merge_is_exact(summary)) return "exact";
  return path_name(choose_expansion_path(summary));
}

struct PathCase {
  std::string input;
  ExpansionPath want;
  const char* why;
};

const std::vector<PathCase> kPathCases = {
    // rejected: not exact, and small enough for the tree
    {"0.1*x + 1.", TREE_PATH, "0.1 is no multiple of 2^-f"},
    {"(x+y+z+1)^34.", TREE_PATH, "4^34 = 2^68 is above 2^53"},
    {"(x+y+z+1)^27.", TREE_PATH, "4^27 = 2^54"},
    {"(x+1)^53.", TREE_PATH, "2^53 itself is not below 2^53"},
    {"2^53*x.", TREE_PATH, "a power of a single term bounded the same way"},
    {"0.5^34*x + 1.", TREE_PATH, "34 fractional bits: 2^-34 would be pruned as negligible"},
    {"(0.5*x + 0.25)^17.", TREE_PATH, "fractional bits multiply under a power: 34"},
    {"x/y + 1.", TREE_PATH, "a quotient"},
    {"(x+1)*(y/(1+z)).", TREE_PATH, "a quotient inside a product"},
    {"(x^200)^200.", TREE_PATH, "exponent bound 40000: the tree writes the message"},
    {"x^32767*x.", TREE_PATH, "exponent bound 32768"},
    {"((x^200)^200)^0 + 1.", TREE_PATH, "the base of a zeroth power is still expanded"},
    {"(1E300*x)^0.", TREE_PATH, "a bound under a zeroth power still counts"},
    {"(x+1)^35.", TREE_PATH, "binomial wraps from 35 on"},
    {"(x - x + 1)^40.", TREE_PATH, "x - x folds, but the base stays a sum"},
    {"(x+y+z+1)^2000.", TREE_PATH, "too big for any path, and binomial wraps"},
    // accepted
    {"(x+y+z+1)^26.", EXACT_MERGE_PATH, "4^26 = 2^52"},
    {"(x+1)^34.", EXACT_MERGE_PATH, "2^34, binomial still exact"},
    {"2^52*x.", EXACT_MERGE_PATH, "2^52"},
    {"0.5^33*x + 1.", EXACT_MERGE_PATH, "2^-33 > 1e-10"},
    {"(x*y)^40.", EXACT_MERGE_PATH, "a single term to any power: order message on both paths"},
    {"(x+x)^40.", EXACT_MERGE_PATH, "x + x folds into one term"},
    {"(x^2+y^2+z^2-1)*(2*x - 0.5*y + 0.25)^3 - 4.75*(x+y)^2.", EXACT_MERGE_PATH, "dyadic quadric by planes"},
    {"x^32767*1.", EXACT_MERGE_PATH, "exponent 32767 is allowed"},
    {"w*x + 1.", EXACT_MERGE_PATH, "an unknown identifier reads as 0"},
    {planes(20, "1") + ".", EXACT_MERGE_PATH, "20 planes: product of coefficient sums 2.7e14 < 2^53"},
    {planes(20, "2") + ".", BUDGET_MERGE_PATH, "the same with 2*x: 9.6e15 > 2^53, and 4^20 summands"},
    // too many summands for the tree, not provably exact
    {planes(13, "0.1") + ".", BUDGET_MERGE_PATH, "4^13 summands"},
    {planes(12, "0.1") + ".", TREE_PATH, "4^12 = 2^24 summands fit the budget"},
    {"(" + planes(13, "0.1") + ")/2.", TREE_PATH, "a quotient stays on the tree whatever its size"},
};

TEST(PathChoice, AcceptsAndRejects) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.input.substr(0, 80) + "  (" + c.why + ")");
    EXPECT_STREQ(path_name(c.want), verdict(summary_of(c.input)));
  }
}

// Proven exact, yet merged only where the expansion outgrows the input.
TEST(PathChoice, MergesOnlyWhereProductsMultiplySummands) {
  const PathCase cases[] = {
      {"x + y + z + 1.", TREE_PATH, "a plain sum: one summand per leaf"},
      {"x - x.", TREE_PATH, "cancels, but nothing to multiply out"},
      {"2*x*y*z + 3*x - 7.", TREE_PATH, "products of single terms stay single"},
      {"(x + 1)*(y + 1).", TREE_PATH, "four summands from seven nodes"},
      {"(x+y+z+1)^2.", EXACT_MERGE_PATH, "ten summands from eight nodes"},
      {"(x+1)^34.", EXACT_MERGE_PATH, "a power of a sum"},
      {planes(10, "1") + ".", EXACT_MERGE_PATH, "4^10 summands"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 80) + "  (" + c.why + ")");
    TreeSummary summary = summary_of(c.input);
    ASSERT_TRUE(merge_is_exact(summary));
    EXPECT_STREQ(path_name(c.want), path_name(choose_expansion_path(summary)));
  }
}

TEST(PathChoice, SummaryFlags) {
  TreeSummary quotient = summary_of("x/y.");
  EXPECT_TRUE(quotient.has_quotient);
  TreeSummary wrapped = summary_of("(x+1)^35.");
  EXPECT_TRUE(wrapped.has_large_power_of_sum);
  EXPECT_TRUE(wrapped.exact);  // 2^35, but the wrap alone rules it out
  TreeSummary exponent = summary_of("(x^200)^200.");
  EXPECT_FALSE(exponent.exponents_in_range);
  TreeSummary tenth = summary_of("0.1*x.");
  EXPECT_FALSE(tenth.exact);
  EXPECT_FALSE(tenth.has_quotient);
}

std::uint64_t summands_after_expansion(const std::string& input) {
  Node* root = normalize(parse_text(input), 0);
  std::uint64_t count = summands(root).size();
  free_tree(root);
  return count;
}

// With no like terms meeting in a single PLUS, the count is exact; checked
// against the expansion itself.
TEST(PathChoice, TermCountMatchesTheExpansion) {
  const char* inputs[] = {
      "(x+y+z+1)^5.", "((x+1)*(y+2))^3.", "(x+y)^2*(z+1)^3 - (x+z)^4.", "-(x+y)^0 + (x+y)^1.",
      "((x+y)^1)^3.", "((x+y+z+1)^2)^3.", "(x*y + 2*z + x - 1)^2*(x-y)^3.", "2*(x+1)*3*(y+1)^2.",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_EQ(summands_after_expansion(input), summary_of(input).term_count);
  }
}

struct CountCase {
  std::string input;
  std::uint64_t want;
};

TEST(PathChoice, TermCountOfLargeInputs) {
  const CountCase cases[] = {
      {"(x+y+z+1)^34.", 7770},            // C(37, 3)
      {"((x+y+z+1)^2)^17.", 3124550},     // C(26, 9): ten summands, 17 picked
      {planes(10, "1") + ".", 1048576},         // 4^10
      {"x+x.", 1},                        // folded
      {planes(16, "1") + ".", std::uint64_t{1} << 32},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 60));
    EXPECT_EQ(c.want, summary_of(c.input).term_count);
  }
  EXPECT_GT(summary_of("(x+y+z+1)^2000.").term_count, term_budget);
}

}  // namespace
