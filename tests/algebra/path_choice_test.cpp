// path_choice_test.cpp: which inputs the analysis lets merge, and the term
// count it predicts for the term-by-term expansion.
#include "algebra/path_choice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "algebra/summand_count.h"
#include "support/parse_text.h"
#include "support/test_nodes.h"

namespace {

// Turns expression text into facts about its tree and checks the decisions drawn from them. The
// helpers parse, analyse and free a tree for each call, so the tests share no state. Two tables
// separate what the analysis proves from the path then taken, which also depends on the size of
// the expansion and on the set of allowed paths. The later tests check single flags, then the
// predicted summand count against a real expansion and against closed formulas.
TreeFacts facts_of(const std::string& input) {
  Node* root = parse_text(input);
  // A text that does not parse gives default facts, so that analyse_tree is not handed a null
  // root.
  if (root == nullptr) return TreeFacts{};
  TreeFacts facts = analyse_tree(root);
  free_tree(root);
  return facts;
}

// The product of n planes a*x + b*y + c*z + d with the given coefficient text for a.
std::string planes(int n, const std::string& first_coef) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += "*";
    // For n = 2 and "0.1" the text is (0.1*x + 1*y - z + 0)*(0.1*x + 2*y - z + 1). The constant 0
    // in every fourth factor still counts as a summand, so n factors give 4^n. The closing dot is
    // left to the rows, which lets the product stand inside a larger expression.
    text += "(" + first_coef + "*x + " + std::to_string(i % 3 + 1) + "*y - z + " + std::to_string(i % 4) + ")";
  }
  return text;
}

// n factors (0.3*x + 0.7*x + y - z): two terms of each fold into one.
std::string folding_factors(int n) {
  // Three summands remain in each factor, so n = 20 gives 3^20 = 3486784401, which is past
  // stream_limit. The input streams all the same, because terms that may cancel keep it off the
  // budget path.
  std::string text;
  for (int i = 0; i < n; ++i) text += std::string(i > 0 ? "*" : "") + "(0.3*x + 0.7*x + y - z)";
  return text;
}

// Comparing names makes a failed EXPECT_STREQ print words in place of enum numbers. With no
// default label, a compiler can warn when a new enumerator has no case here.
const char* path_name(ExpansionPath path) {
  switch (path) {
    case TREE_PATH: return "tree";
    case EXACT_MERGE_PATH: return "exact";
    case STREAM_PATH: return "stream";
    case BUDGET_MERGE_PATH: return "budget";
  }
  return "?";
}

// What the analysis proves: "exact" when merging gives the term-by-term
// bytes, "stream" when streaming does, otherwise "tree".
const char* verdict(const TreeFacts& facts) {
  // Exactness has to be asked first: an exact input can be faithful to stream as well, as
  // planes(10, "1") is, and would then read "stream".
  if (merge_is_exact(facts)) return "exact";
  return stream_is_faithful(facts) ? "stream" : "tree";
}

ExpansionPath path_for(const std::string& input, PathSet allowed) {
  Node* root = parse_text(input);
  // An unparsed text gives the same answer as an input left to the tree, so a row that wants
  // TREE_PATH relies on its text being well formed.
  if (root == nullptr) return TREE_PATH;
  ExpansionPath path = choose_expansion_path(analyse_tree(root), allowed);
  free_tree(root);
  return path;
}

struct PathCase {
  std::string input;
  ExpansionPath want;
  const char* why;
};

// A verdict is not yet a path: 0.1*x + 1 is proven "stream" here, while the path table sends it to
// the tree because there is nothing to multiply out.
struct VerdictCase {
  std::string input;
  const char* want;
  const char* why;
};

// Many rows sit on either side of a limit, so that moving the limit fails one of them.
// (x+y+z+1)^26 sums to 2^52 and is exact, while power 27 gives 2^54, past 2^53. 0.5^33 is about
// 1.16e-10 and is kept, while 0.5^34 is about 5.8e-11, under the 1e-10 where terms are dropped.
const std::vector<VerdictCase> verdict_cases = {
    // not exact, but nothing can overflow: streaming is faithful
    {"0.1*x + 1.", "stream", "0.1 is no multiple of 2^-f"},
    {"(x+y+z+1)^34.", "stream", "4^34 = 2^68 is above 2^53"},
    {"(x+y+z+1)^27.", "stream", "4^27 = 2^54"},
    {"2^53*x.", "stream", "a power of a single term bounded the same way"},
    {"0.5^34*x + 1.", "stream", "34 fractional bits: 2^-34 would be pruned as negligible"},
    {"(0.5*x + 0.25)^17.", "stream", "fractional bits multiply under a power: 34"},
    {"(1E300*x)^0.", "stream", "1E300 stays below 2^1000"},
    {"(1E30*x + 1)^30.", "tree", "30 * 101 bits is too many"},
    {"(1E9*x + 1)^30.", "stream", "30 * 31 = 930 bits"},
    {"((0.1*x + 0.3*y - 0.7*z + 1.1)^2)^28.", "stream", "28 * 2 * 3 bits: no slack lost at each power"},
    {"1E200*x*1E200*y.", "tree", "the product overflows: the tree traps"},
    {"(2*x)^5000.", "tree", "pow overflows and reports it"},
    {"(1E10*x + y)^30.", "stream", "30 * 35 = 1050 bits, but the sum of magnitudes is below 2^997"},
    {"(1E10*x + y)^31.", "tree", "(1E10 + 1)^31 is above 2^1023"},
    {"(1E150*x+1)*(1E150*y+1)*(1E150*z+1)*(x+1E150).", "tree", "a bound of 2^1000 is passed"},
    // rejected whatever the magnitudes
    {"x/y + 1.", "tree", "a quotient"},
    {"(x+1)*(y/(1+z)).", "tree", "a quotient inside a product"},
    // regression: a power of a base of quotients alone counted its summands by dividing by 0
    {"(1/x + 1/y)^2*(x+1).", "tree", "a power of quotients alone: no TERM to count"},
    {"(x^200)^200.", "tree", "exponent bound 40000: the tree writes the message"},
    {"x^32767*x.", "tree", "exponent bound 32768"},
    {"((x^200)^200)^0 + 1.", "tree", "the base of a zeroth power is still expanded"},
    // powers of sums above 34: binomial wraps, and the walk splits each sum as the tree does
    {"(x+1)^35.", "stream", "the first wrapped binomial"},
    {"(x - x + 1)^40.", "stream", "x - x folds, but the base stays a sum"},
    {"(x+y+z+1)^2000.", "stream", "4^2000 summed, but each summand below 2^96"},
    {"(2*x + 2)^600.", "stream", "each summand below 2^32 * 2^600 with wrapped binomials"},
    {"(2*x + 2)^1100.", "tree", "2^1100 overflows: pow reports it"},
    {"(1E100*x + 1)^35.", "tree", "1E100^35 overflows"},
    {"(x+y)^35*(1E300*x + 1).", "tree", "2^32 * 2^35 * 1E300 overflows"},
    {"(x+y)^35 + 1/x.", "tree", "a quotient"},
    {"(x+1)^32767.", "stream", "the largest exponent"},
    {"(x+1)^32767*x.", "tree", "exponent bound 32768"},
    // exact
    {"(x+y+z+1)^26.", "exact", "4^26 = 2^52"},
    {"(x+1)^34.", "exact", "2^34, binomial still exact"},
    {"2^52*x.", "exact", "2^52"},
    {"0.5^33*x + 1.", "exact", "2^-33 > 1e-10"},
    {"(x*y)^40.", "exact", "a single term to any power: order message on both paths"},
    {"(x+x)^40.", "exact", "x + x folds into one term"},
    {"(x^2+y^2+z^2-1)*(2*x - 0.5*y + 0.25)^3 - 4.75*(x+y)^2.", "exact", "dyadic quadric by planes"},
    {"x^32767*1.", "exact", "exponent 32767 is allowed"},
    {"w*x + 1.", "exact", "an unknown identifier reads as 0"},
    {planes(20, "1") + ".", "exact", "20 planes: product of coefficient sums 2.7e14 < 2^53"},
    {planes(20, "2") + ".", "stream", "the same with 2*x: 9.6e15 > 2^53"},
    {planes(13, "0.1") + ".", "stream", "decimal planes"},
    {"(" + planes(13, "0.1") + ")/2.", "tree", "a quotient stays on the tree whatever its size"},
};

TEST(PathChoice, WhatTheAnalysisProves) {
  for (const VerdictCase& c : verdict_cases) {
    // The generated products run to hundreds of characters, so the trace shows only their start.
    SCOPED_TRACE(c.input.substr(0, 80) + "  (" + c.why + ")");
    EXPECT_STREQ(c.want, verdict(facts_of(c.input)));
  }
}

// The path taken, with every path allowed and with some held back.
const std::vector<PathCase> path_cases = {
    {planes(12, "0.1") + ".", STREAM_PATH, "4^12 summands, faithful"},
    {planes(13, "0.1") + ".", STREAM_PATH, "4^13 summands: well within the stream limit"},
    {planes(16, "0.3") + ".", BUDGET_MERGE_PATH, "2^32 summands, each 0 or at least 0.3^16 > 1e-10"},
    {planes(16, "0.1") + ".", STREAM_PATH, "2^32 summands, down to 0.1^16, which the term list drops"},
    {folding_factors(20) + ".", STREAM_PATH, "3^20 summands, of terms that fold and may cancel"},
    {"0*" + planes(16, "0.1") + ".", BUDGET_MERGE_PATH, "2^32 summands, every one of them 0"},
    {planes(16, "0.3") + "*(0.00000000001*x + y)^0.", BUDGET_MERGE_PATH,
     "a zeroth power is 1, however small its base's summands"},
    {planes(16, "0.3") + "*(0.00000000001*x + y)^1.", STREAM_PATH, "a first power keeps its base's 1e-11"},
    {planes(20, "2") + ".", BUDGET_MERGE_PATH, "4^20 summands"},
    {planes(20, "1") + ".", EXACT_MERGE_PATH, "exact comes first"},
    {"(" + planes(16, "0.1") + ")/2.", TREE_PATH, "not faithful: the tree, whatever its size"},
    {"1E200*x*1E200*y*(x+1)*(y+1)." , TREE_PATH, "traps term by term: the tree, which traps"},
    {"0.1*x + 1.", TREE_PATH, "no more summands than nodes"},
    {"(x+y+z+1)^2000.", STREAM_PATH, "2^30 summands and more: the budget path would not wrap binomials"},
    {"(x+y+z+1)^300.", STREAM_PATH, "a power of a sum above 34 streams"},
};

// Size and smallest summand decide together. planes(12, "0.1") has 4^12 = 16777216 summands and
// streams. planes(16, "0.3") has 4^16 = 2^32 and takes the budget path, since 0.3^16 is about
// 4.3e-9, above 1e-10. With 0.1 the smallest is 1e-16, so the same count streams.
TEST(PathChoice, TakesTheFastestFaithfulPath) {
  for (const PathCase& c : path_cases) {
    SCOPED_TRACE(c.input.substr(0, 80) + "  (" + c.why + ")");
    EXPECT_STREQ(path_name(c.want), path_name(path_for(c.input, every_path)));
  }
}

TEST(PathChoice, KeepsToTheAllowedPaths) {
  const std::string decimal = planes(12, "0.1") + ".";
  const std::string huge = planes(16, "0.3") + ".";
  const std::string exact = planes(10, "1") + ".";
  EXPECT_STREQ("tree", path_name(path_for(decimal, tree_path_only)));
  EXPECT_STREQ("tree", path_name(path_for(exact, tree_path_only)));
  // With merging held back, an exact input falls to the stream and not straight to the tree.
  EXPECT_STREQ("stream", path_name(path_for(exact, path_bit(TREE_PATH) | path_bit(STREAM_PATH))));
  // Beyond the stream limit, without the budget path the tree is all that is left.
  EXPECT_STREQ("tree", path_name(path_for(huge, path_bit(TREE_PATH) | path_bit(STREAM_PATH))));
  // The same two paths are allowed as for huge, but 2^24 summands lie within the stream limit
  // where 2^32 do not.
  EXPECT_STREQ("stream", path_name(path_for(decimal, path_bit(TREE_PATH) | path_bit(STREAM_PATH))));
}

// Proven exact, yet merged only where the expansion outgrows the input.
TEST(PathChoice, MergesOnlyWhereProductsMultiplySummands) {
  // The summand count is weighed against the node count. (x + 1)*(y + 1) has four leaves, two sums
  // and a product, seven nodes for 2 * 2 = 4 summands. (x+y+z+1)^2 has four leaves, three sums and
  // a power, eight nodes for C(5, 3) = 10 summands, so it merges.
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
    TreeFacts facts = facts_of(c.input);
    // Without this, a TREE_PATH answer could come from a refused proof and would say nothing about
    // the size rule.
    ASSERT_TRUE(merge_is_exact(facts));
    EXPECT_STREQ(path_name(c.want), path_name(path_for(c.input, every_path)));
  }
}

// The verdict "tree" does not tell which fact caused it, so the flags are read here one by one.
TEST(PathChoice, TreeFlags) {
  TreeFacts quotient = facts_of("x/y.");
  EXPECT_TRUE(quotient.has_quotient);
  TreeFacts wrapped = facts_of("(x+1)^35.");
  // C(34, 17) = 2333606220 is below 2^32 and C(35, 17) = 4537567650 is above it, so 35 is the
  // first power whose binomials wrap.
  EXPECT_TRUE(wrapped.has_large_power_of_sum);
  EXPECT_TRUE(wrapped.exact);  // 2^35, but the wrap alone rules it out
  TreeFacts exponent = facts_of("(x^200)^200.");
  EXPECT_FALSE(exponent.exponents_in_range);
  TreeFacts tenth = facts_of("0.1*x.");
  EXPECT_FALSE(tenth.exact);
  EXPECT_FALSE(tenth.has_quotient);
}

std::uint64_t summands_after_expansion(const std::string& input) {
  // The root that normalize returns is the one counted and freed, not the one parsed.
  Node* root = normalize(parse_text(input), 0);
  std::uint64_t count = summands(root).size();
  free_tree(root);
  return count;
}

// With no like terms meeting in a single PLUS, the count is exact; checked
// against the expansion itself.
TEST(PathChoice, TermCountMatchesTheExpansion) {
  // Powers, products and differences each have their own rule. (x+y)^2*(z+1)^3 - (x+z)^4 gives 3 *
  // 4 summands on the left and 5 on the right, 17 in all.
  const char* inputs[] = {
      "(x+y+z+1)^5.", "((x+1)*(y+2))^3.", "(x+y)^2*(z+1)^3 - (x+z)^4.", "-(x+y)^0 + (x+y)^1.",
      "((x+y)^1)^3.", "((x+y+z+1)^2)^3.", "(x*y + 2*z + x - 1)^2*(x-y)^3.", "2*(x+1)*3*(y+1)^2.",
      "(x+y+z+1)^40.", "((x+y)^2 - z)^37*(x - 1)^2.",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_EQ(summands_after_expansion(input), facts_of(input).root.count);
  }
}

struct CountCase {
  std::string input;
  std::uint64_t want;
};

// A base of k summands to the power n gives C(n+k-1, k-1). For (x+y+z+1)^34, k is 4 and the count
// C(37, 3). A nested power applies the rule twice: the square has C(5, 3) = 10 summands, and its
// 17th power C(26, 9).
TEST(PathChoice, TermCountOfLargeInputs) {
  const CountCase cases[] = {
      {"(x+y+z+1)^34.", 7770},            // C(37, 3)
      {"((x+y+z+1)^2)^17.", 3124550},     // C(26, 9): ten summands, 17 picked
      {planes(10, "1") + ".", 1048576},         // 4^10
      {"x+x.", 1},                        // folded
      {planes(16, "1") + ".", std::uint64_t{1} << 32},
      {"(x+1)^32767.", 32768},
      {"(x+y+z)^4342.", 9432996},         // C(4344, 2)
      {"((x+y+z+1)^2)^16000.", count_limit},  // C(16009, 9), saturated
  };
  // The true count of the last row is about 1.9e32, far beyond 64 bits. It has to stop at
  // count_limit, since a wrapped count could look small and cheap.
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 60));
    EXPECT_EQ(c.want, facts_of(c.input).root.count);
  }
  // The count is C(2003, 3) = 1337337001. The path table still streams this input, so passing
  // stream_limit does not by itself rule streaming out.
  EXPECT_GT(facts_of("(x+y+z+1)^2000.").root.count, stream_limit);
}

}  // namespace
