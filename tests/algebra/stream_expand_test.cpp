// stream_expand_test.cpp: the streaming expansion against the term-by-term
// one, in process: wherever the analysis lets it stream, both term lists
// must hold the same cells with bit-identical coefficients.
#include "algebra/stream_expand.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "algebra/path_choice.h"
#include "algebra/stream_threads.h"
#include "support/parse_text.h"
#include "support/random_expression.h"
#include "support/term_cells.h"

namespace {

// Small enough for the term-by-term expansion to take milliseconds.
constexpr std::uint64_t tree_limit = 20000;

// Both lists from one parse, the streamed one on `threads` threads (0: as
// many as the program would take); false when the analysis keeps it on the
// tree.
bool compare_paths(const std::string& input, std::uint64_t limit, unsigned threads = 0) {
  Node* root = parse_text(input);
  EXPECT_NE(nullptr, root) << input;
  if (root == nullptr) return false;
  TreeFacts facts = analyse_tree(root);
  if (!stream_is_faithful(facts) || facts.root.count > limit) {
    free_tree(root);
    return false;
  }
  TermCell* tree = build_term_list(normalize(copy_tree(root), 0));
  TermCell* streamed = threads == 0 ? streamed_term_list(root, facts) : streamed_term_list(root, facts, threads);
  EXPECT_TRUE(identical_terms(tree, streamed)) << input << " on " << threads << " threads\n tree:     "
                                               << describe_terms(tree)
                                               << "\n streamed: " << describe_terms(streamed);
  free_terms(tree);
  free_terms(streamed);
  return true;
}

TEST(StreamExpand, GivesTheTreeResultBitForBit) {
  int compared = 0;
  int nested_powers = 0;
  int tiny = 0;
  for (unsigned seed : {11u, 12u, 13u}) {
    ExpressionMaker maker = decimal_expressions(seed);
    for (int draw = 0; draw < 2500; ++draw) {
      std::string input = maker.input();
      if (!compare_paths(input, tree_limit)) continue;
      ++compared;
      if (input.find(")^") != input.rfind(")^")) ++nested_powers;
      if (input.find("0.00000000") != std::string::npos) ++tiny;
    }
  }
  // The generator must keep feeding the comparison with every feature.
  std::printf("compared %d inputs, %d with several powers, %d with tiny literals\n", compared, nested_powers, tiny);
  EXPECT_GT(compared, 5000);
  EXPECT_GT(nested_powers, 1000);
  EXPECT_GT(tiny, 1000);
}

struct EdgeCase {
  const char* input;
  const char* why;
};

// Hand-picked inputs where the order of the summands shows in the bytes.
const EdgeCase edge_cases[] = {
    {"x - x.", "everything cancels: the empty list"},
    {"0.00000000004*z + y + z.", "a negligible summand dropped before merging"},
    {"z + y + 0.00000000004*z.", "the last summand is taken first and kept"},
    {"(0.00000000004*z + y)*(1 + 0.00000000001) + 0.00000000005*z.", "a negligible first summand absorbs later ones"},
    {"(0.1*x + 0.2)*(0.3*x + 0.7)*(1.1*x - 2.3)*(0.9*x + 0.01).", "rounding of sums in summand order"},
    {"((0.1*x + 0.7*y + 1.3)^2)^3.", "a power of a power of a sum"},
    {"(-(0.3*x - 1.1*y))^3 - -(x - 0.7*y)^2.", "signs through powers and negations"},
    {"((x+y)^0)*((0.2*x+y)^1)^2.", "zeroth and first powers"},
    {"(0.5*x)^7*(0.3*y + 1)^2 + (1.7*x)^0.", "powers of single terms"},
    {"(x + y + 1)*(x + 1)^2*(y - 0.1)*((x+y)*(x-y) + 0.3).", "products nested both ways"},
    {"2*(x + 0.1)*3*(0.7*y + 1)^2*0.3.", "constants scale materialized operands"},
    {"(x + 0.00000000001)^9 - (x + 0.00000000001)^9.", "cancels exactly"},
    {"(x*y)^40*(0.1*x + 1) + z.", "order above 34"},
    {"((0.1*x + 0.2*y)^2 + (0.3*z - 1)^3)^4.", "a series over sums of series"},
    {"(x^100 + 0.3*y^100 + z^50)^3*(0.1*x + 1.3) - (0.7*x^300*y + 2)^2.", "exponents too wide for an array"},
    {"(0.3*x + y - 1.1*z + 0.7)^40.", "binomials wrap: each sum split as the tree splits it"},
    {"(x+y+z+1)^36 - (x+y+z+1)^36.", "a wrapped power less itself: every sum ends at 0, the empty list"},
    {"(x + 1 + 1)^130 - (x + 1 + 1)^130.", "a long power of a sum of three"},
    {"((0.1*x + 0.7*y)^2)^37.", "a wrapped power of a power"},
    {"-(0.2*x - y)^41*(x + 0.5*z)^36 + (x - x + 0.3)^300.", "wrapped powers under a sign, a product and a fold"},
    {"(1 + 0.00001*x)^20^2 + 0*(x + z).", "a view of zeros taken first, then a negligible summand"},
    {"(0.00001*x + 1)^90^2*(y + 1) - (x - x)*(y + z)^3.", "underflowed summands make views of zeros"},
    {"(1 + 0.00001*x)^40^3.", "chains of 1s, which are left out"},
};

TEST(StreamExpand, EdgesOfTheStreamingPath) {
  for (const EdgeCase& c : edge_cases) {
    SCOPED_TRACE(std::string(c.input) + "  (" + c.why + ")");
    // Several threads split even small expansions into shares of codes: the
    // first summand, taken untested, may then lie in any share but the first.
    for (unsigned threads : {0u, 2u, 3u, 8u})
      EXPECT_TRUE(compare_paths(c.input, tree_limit, threads)) << "kept on the tree";
  }
}

// Shares of codes cut through every kind of walk the generator makes.
TEST(StreamExpand, SeveralThreadsGiveTheTreeResultBitForBit) {
  ExpressionMaker maker = decimal_expressions(14);
  int compared = 0;
  for (int draw = 0; draw < 3000; ++draw) {
    std::string input = maker.input();
    if (compare_paths(input, tree_limit, 2 + static_cast<unsigned>(draw % 7))) ++compared;
  }
  EXPECT_GT(compared, 2000);
}

// Powers of sums above 34, whose binomials wrap, in random sums, products
// and differences, on one to eight threads.
TEST(StreamExpand, WrappedPowersGiveTheTreeResultBitForBit) {
  ExpressionMaker maker = wrapped_expressions(15);
  int compared = 0;
  for (int draw = 0; draw < 700; ++draw) {
    std::string input = maker.input();
    if (compare_paths(input, tree_limit, static_cast<unsigned>(draw % 9))) ++compared;
  }
  std::printf("compared %d inputs\n", compared);
  EXPECT_GT(compared, 350);
}

// Large enough that the walk leaves materialized operands unexpanded.
TEST(StreamExpand, LargeProductsAndPowers) {
  const char* inputs[] = {
      "(0.1*x+0.3*y-1.3*z+0.4)*(0.7*x-0.2*y+1.1*z-0.9)*(1.3*x+0.1*y+0.3*z+0.6)*(0.2*x-1.7*y-0.4*z+0.1)*"
      "(0.5*x+0.3*y+0.3*z-0.3)*(1.1*x-0.1*y+0.7*z+0.2)*(0.3*x+0.9*y-0.3*z+1.4)*(0.8*x+0.2*y-0.6*z+0.3)*"
      "(0.1*x-0.2*y+0.3*z-0.4).",
      "((x+0.3*y+z+1.1)^2)^7.",
      "(x+y+z+0.1)^3*((0.2*x-y+1)^3)^2*(x-z+0.7)^4.",
      // powers of two terms too many to keep, each term one summand, under
      // a sign and times constants (-(a)^N is the power of -(a))
      "1 - (0.3*x - 0.7 + 1.1)^1100.",
      "(1.3 - 0.1*y + x)^1100*0.7 + (0.9*x + 1.1)^600.",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_TRUE(compare_paths(input, 1u << 20)) << "kept on the tree";
  }
}

// The streamed list of a large expansion on `threads` threads.
TermCell* streamed_on(const std::string& input, unsigned threads) {
  Node* root = parse_text(input);
  EXPECT_NE(nullptr, root) << input;
  if (root == nullptr) return nullptr;
  TreeFacts facts = analyse_tree(root);
  EXPECT_TRUE(stream_is_faithful(facts)) << input;
  return streamed_term_list(root, facts, threads);
}

// Expansions too large for the tree, whose materialized operands are large
// enough to be read through their code index: one thread reading them by
// index, and every count of threads, must give the list of one thread
// reading them as they lie, bit for bit.
TEST(StreamExpand, ThreadCountsAgreeOnLargeExpansions) {
  const char* inputs[] = {
      "(0.1*x+0.3*y-1.3*z+0.4)*(0.7*x-0.2*y+1.1*z-0.9)*(1.3*x+0.1*y+0.3*z+0.6)*(0.2*x-1.7*y-0.4*z+0.1)*"
      "(0.5*x+0.3*y+0.3*z-0.3)*(1.1*x-0.1*y+0.7*z+0.2)*(0.3*x+0.9*y-0.3*z+1.4)*(0.8*x+0.2*y-0.6*z+0.3)*"
      "(0.1*x-0.2*y+0.3*z-0.4)*(0.9*x+0.4*y-0.2*z+1.7)*(1.2*x-0.8*y+0.5*z-0.6)*(0.3*x-0.6*y+0.2*z+0.9)*0.3.",
      "0.00000000002*(x+0.00001*y+1)*(0.9*x-0.3*y+z+0.7)*(1.3*x+0.1*y+0.3*z+0.6)*(0.2*x-1.7*y-0.4*z+0.1)*"
      "(0.5*x+0.3*y+0.3*z-0.3)*(1.1*x-0.1*y+0.7*z+0.2)*(0.3*x+0.9*y-0.3*z+1.4)*(0.8*x+0.2*y-0.6*z+0.3)*"
      "(0.1*x-0.2*y+0.3*z-0.4)*(0.9*x+0.4*y-0.2*z+1.7)*(1.2*x-0.8*y+0.5*z-0.00004)*(0.3*x-0.6*y+0.2*z+0.9).",
      "((x+0.3*y+z+1.1)^2)^12.",
      // Order 30: some blocks of the index span too many codes for a
      // directory of where each code starts, so the walks search them.
      "(0.1*x+0.3*y-1.3*z+0.4)^10*(0.7*x-0.2*y+1.1*z-0.9)^10*(1.3*x+y+0.3*z+0.6)^10.",
      "(0.3*x+y-1.1*z+0.7)^120*(0.9*x-0.2*y+1.3)^2 - (0.3*x+y-1.1*z+0.7)^120.",
      "(0.1*x + 1)^20000*0.7 - (0.1*x + 1)^20000.",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    index_single_walk = false;
    TermCell* one = streamed_on(input, 1);
    index_single_walk = true;
    for (unsigned threads : {1u, 2u, 5u, 16u}) {
      TermCell* several = streamed_on(input, threads);
      EXPECT_TRUE(identical_terms(one, several)) << threads << " threads";
      free_terms(several);
    }
    free_terms(one);
  }
}

// A power of a sum at the root streams on threads by degree: its codes run
// by total degree, its base's powers are formed once ahead of the shares,
// and a share walks a pair it owns whole as the one walk does. Bases of
// several shapes (a square of a sum, a sum of powers, a product, a long
// sum, negligible summands, a first summand that is negligible, a
// negated power), each on several counts of threads, must give the list of
// one thread, whose codes run by x, bit for bit.
TEST(StreamExpand, PowersOfSumsByDegreeAgreeWithOneThread) {
  const char* inputs[] = {
      "((0.3*x+y-0.7*z+1.1)^2)^9.",
      "((x+0.5*y)^3 + (z-0.2)^2 - 0.1*x*y)^7.",
      "((0.2*x+y+1)*(x-0.3*z+0.5))^8.",
      "(0.1*x+0.2*y+0.3*z+0.4+0.5*x*y+0.6*y*z+0.7*x*z+0.8*z^2)^9.",
      "((0.00001*x+0.00002*y+z+1)^2)^10.",
      "((x+y+z+0.000001)^2)^10.",
      "-((0.9*x-y+0.3*z+0.2)^2)^8.",
      "((0.7*x+1.3)^2)^30.",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    TermCell* one = streamed_on(input, 1);
    for (unsigned threads : {2u, 3u, 4u, 7u}) {
      TermCell* several = streamed_on(input, threads);
      EXPECT_TRUE(identical_terms(one, several)) << threads << " threads";
      free_terms(several);
    }
    free_terms(one);
  }
}

// A large product times thousands of constants, one product node each:
// the views of nested products must not lean on the call stack, and the
// chain of constants must keep every one, in order.
TEST(StreamExpand, LongChainOfConstants) {
  std::string input = "(0.1*x+0.3*y-1.3*z+0.4)*(0.7*x-0.2*y+1.1*z-0.9)*(1.3*x+0.1*y+0.3*z+0.6)*"
                      "(0.2*x-1.7*y-0.4*z+0.1)*(0.5*x+0.3*y+0.3*z-0.3)*(1.1*x-0.1*y+0.7*z+0.2)";
  for (int i = 0; i < 600; ++i) input += i % 3 == 0 ? "*0.99" : i % 3 == 1 ? "*0.9" : "*0.999";
  EXPECT_TRUE(compare_paths(input + ".", 1u << 20)) << "kept on the tree";
}

}  // namespace
