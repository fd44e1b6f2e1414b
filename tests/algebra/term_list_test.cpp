// term_list_test.cpp: collecting, merging, ordering and pruning summands.
// Lists are shown as text: a TERM as coef[xexp,yexp,zexp] ("%g"), anything else
// in infix form; where "%g" hides a difference the coefficient is compared exactly.
#include "algebra/term_list.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "algebra/term_list_reference.h"
#include "model/node.h"
#include "support/test_nodes.h"

namespace {

// A summand the expansion leaves alone: (id/x), told apart by its id.
Node* quotient(double id) { return make_node(DIVIDE, make_value(id), make_node(XVAR, nullptr, nullptr)); }

// Summands from left to right, joined as the parser joins a + b + c: leaning left.
Node* sum(const std::vector<Node*>& summands) {
  Node* tree = summands.front();
  for (std::size_t i = 1; i < summands.size(); ++i) tree = make_node(PLUS, tree, summands[i]);
  return tree;
}

std::string cell_text(const Node* node) {
  if (!is_term(node)) {
    testing::internal::CaptureStdout();
    print_tree(node);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  char text[80];
  std::snprintf(text, sizeof text, "%g[%d,%d,%d]", node->coef, node->xexp, node->yexp, node->zexp);
  return text;
}

std::string list_text(const TermCell* list) {
  std::string text;
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next) {
    if (!text.empty()) text += " ";
    text += cell_text(cell->term);
  }
  return text;
}

std::vector<const Node*> terms_of(const TermCell* list) {
  std::vector<const Node*> terms;
  for (const TermCell* cell = list; cell != nullptr; cell = cell->next) terms.push_back(cell->term);
  return terms;
}

TEST(CollectTerms, TakesSummandsLeftToRightOntoTheFront) {
  // PLUS(PLUS(a, b), c) onto a list already holding d gives c, b, a, d.
  TermCell* list = new_cell(make_term(4, 0, 0, 0));
  Node* tree = make_node(PLUS, make_node(PLUS, make_term(1, 1, 0, 0), make_term(2, 0, 1, 0)), make_term(3, 0, 0, 1));
  collect_terms(tree, list);
  EXPECT_EQ("3[0,0,1] 2[0,1,0] 1[1,0,0] 4[0,0,0]", list_text(list));
  free_terms(list);
}

TEST(CollectTerms, KeepsOperandsOfOtherKindsWhole) {
  // x + (y + 2)*z + (1/x): only the PLUS nodes are dissolved, the right-leaning
  // PLUS inside the product stays.
  Node* product = make_node(TIMES, make_node(PLUS, make_term(1, 0, 1, 0), make_term(2, 0, 0, 0)), make_term(1, 0, 0, 1));
  Node* tree = make_node(PLUS, make_node(PLUS, make_term(1, 1, 0, 0), product), quotient(1));
  TermCell* list = nullptr;
  collect_terms(tree, list);
  EXPECT_EQ("(1/x) ((y+2)*z) 1[1,0,0]", list_text(list));
  free_terms(list);
}

struct BuildCase {
  const char* name;
  std::vector<Node*> summands;  // left to right
  const char* want;
};

TEST(BuildTermList, Cases) {
  const BuildCase cases[] = {
      {"worked example",
       {make_term(3, 1, 1, 0), make_term(2, 2, 0, 0), make_term(5, 0, 0, 0), quotient(1), make_term(1, 2, 0, 0), make_term(4e-11, 0, 0, 1),
        make_term(7, 0, 0, 1)},
       "(1/x) 3[2,0,0] 3[1,1,0] 7[0,0,1] 5[0,0,0]"},
      {"single TERM", {make_term(2, 1, 0, 0)}, "2[1,0,0]"},
      {"single quotient", {quotient(1)}, "(1/x)"},
      {"single negligible TERM is pruned", {make_term(4e-11, 1, 0, 0)}, ""},
      {"x and -x cancel", {make_term(1, 1, 0, 0), make_term(1, 0, 1, 0), make_term(-1, 1, 0, 0)}, "1[0,1,0]"},
      {"1e-10 stays", {make_term(1e-10, 1, 0, 0)}, "1e-10[1,0,0]"},
      {"-1e-10 stays", {make_term(-1e-10, 1, 0, 0)}, "-1e-10[1,0,0]"},
      {"9.9e-11 goes", {make_term(1, 0, 0, 0), make_term(9.9e-11, 1, 0, 0)}, "1[0,0,0]"},
      {"-9.9e-11 goes", {make_term(-9.9e-11, 1, 0, 0), make_term(1, 0, 0, 0)}, "1[0,0,0]"},
      {"zero coefficient goes", {make_term(0.0, 1, 0, 0), make_term(-0.0, 0, 1, 0), make_term(1, 0, 0, 0)}, "1[0,0,0]"},
      {"rightmost negligible enters, absorbs, then is pruned",
       {make_term(4e-11, 0, 0, 1), make_term(1, 0, 1, 0), make_term(5e-11, 0, 0, 1)},
       "1[0,1,0]"},
      {"order of degree two",
       {make_term(10, 0, 0, 0), make_term(9, 0, 0, 1), make_term(8, 0, 0, 2), make_term(7, 0, 1, 0), make_term(6, 0, 1, 1), make_term(5, 0, 2, 0),
        make_term(4, 1, 0, 0), make_term(3, 1, 0, 1), make_term(2, 1, 1, 0), make_term(1, 2, 0, 0)},
       "1[2,0,0] 2[1,1,0] 3[1,0,1] 4[1,0,0] 5[0,2,0] 6[0,1,1] 7[0,1,0] 8[0,0,2] 9[0,0,1] 10[0,0,0]"},
      {"non-TERMs first, left to right, the rightmost entering first",
       {quotient(1), make_term(1, 1, 0, 0), quotient(2), make_term(1, 0, 1, 0), make_term(1, 2, 0, 0), quotient(3)},
       "(1/x) (2/x) (3/x) 1[2,0,0] 1[1,0,0] 1[0,1,0]"},
      // Sorting the packed key without the offset would put x^-1 above x.
      {"exponents compare signed",
       {make_term(1, -1, 0, 0), make_term(2, 0, 0, 0), make_term(3, 1, 0, 0), make_term(4, 0, -2, 5), make_term(5, 0, -1, 0)},
       "3[1,0,0] 2[0,0,0] 5[0,-1,0] 4[0,-2,5] 1[-1,0,0]"},
      // Summed from the right: 1 + (1e16 + -1e16) is 1, while (1 + 1e16) - 1e16 is 0.
      {"sums run from the rightmost summand", {make_term(1, 1, 0, 0), make_term(1e16, 1, 0, 0), make_term(-1e16, 1, 0, 0)},
       "1[1,0,0]"},
      {"and not from the leftmost", {make_term(-1e16, 1, 0, 0), make_term(1e16, 1, 0, 0), make_term(1, 1, 0, 0)}, ""},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    TermCell* list = build_term_list(sum(c.summands));
    EXPECT_EQ(c.want, list_text(list));
    free_terms(list);
  }
}

TEST(BuildTermList, NegligibleTermMergesOnlyWhenRightmost) {
  // z, y, 4e-11*z: the negligible term enters first and z adds to it.
  TermCell* list = build_term_list(sum({make_term(1, 0, 0, 1), make_term(1, 0, 1, 0), make_term(4e-11, 0, 0, 1)}));
  std::vector<const Node*> terms = terms_of(list);
  ASSERT_EQ(2u, terms.size());
  EXPECT_EQ(1, terms[0]->yexp);
  EXPECT_EQ(1, terms[1]->zexp);
  EXPECT_EQ(1.0 + 4e-11, terms[1]->coef);
  free_terms(list);

  // 4e-11*z, y, z: the negligible term is dropped before any merging.
  list = build_term_list(sum({make_term(4e-11, 0, 0, 1), make_term(1, 0, 1, 0), make_term(1, 0, 0, 1)}));
  terms = terms_of(list);
  ASSERT_EQ(2u, terms.size());
  EXPECT_EQ(1, terms[1]->zexp);
  EXPECT_EQ(1.0, terms[1]->coef);
  free_terms(list);
}

TEST(BuildTermList, MillionLevelChains) {
  // Left-leaning, as the parser builds a long sum, and right-leaning: both must
  // be walked without recursion. Summands cycle through x, y, z and the constant.
  const int count = 1000000;
  Node* left = make_term(1, 0, 0, 0);
  Node* right = make_term(1, 0, 0, 0);
  for (int i = 1; i < count; ++i) {
    int x = i % 4 == 1, y = i % 4 == 2, z = i % 4 == 3;
    left = make_node(PLUS, left, make_term(1, x, y, z));
    right = make_node(PLUS, make_term(1, x, y, z), right);
  }
  for (Node* tree : {left, right}) {
    TermCell* list = build_term_list(tree);
    EXPECT_EQ("250000[1,0,0] 250000[0,1,0] 250000[0,0,1] 250000[0,0,0]", list_text(list));
    free_terms(list);
  }
}

TEST(BuildTermList, EmptyResultIsNull) {
  EXPECT_EQ(nullptr, build_term_list(make_term(-4e-11, 2, 0, 0)));
  free_terms(nullptr);
  EXPECT_EQ(nullptr, merge_terms(nullptr));
}

// Coefficients drawn so that negligible values, both sides of the threshold,
// exact cancellations and order-dependent rounding (0.1 + 0.2 - 0.3) all occur.
const double coef_pool[] = {1,      -1,      2.5,   0.1,     0.2,    -0.3,    3,       1e16,  -1e16,
                            4e-11, -4e-11,  1e-10, -1e-10,  9.9e-11, -9.9e-11, 5e-11, 0.0,    -0.0,
                            1e-300, 7e-11,  -6e-11};

// A random list of cells: few distinct exponents (some negative) so that keys
// repeat, and now and then a quotient; the first cell is of any kind.
std::vector<Node*> random_summands(std::mt19937& random, int length) {
  std::uniform_int_distribution<int> exponent(-1, 2);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof coef_pool / sizeof coef_pool[0] - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> real(-2, 2);
  std::vector<Node*> summands;
  for (int i = 0; i < length; ++i) {
    int roll = kind(random);
    if (roll == 0) {
      summands.push_back(quotient(i));
    } else {
      double coef = roll == 1 ? real(random) : coef_pool[pick(random)];
      summands.push_back(make_term(coef, exponent(random), exponent(random), exponent(random)));
    }
  }
  return summands;
}

// Each merge takes over a list of its own.
TermCell* list_of_copies(const std::vector<Node*>& originals) {
  std::vector<Node*> copies;
  for (Node* node : originals) copies.push_back(copy_tree(node));
  return list_of(copies);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_lists(const TermCell* want, const TermCell* got) {
  int position = 0;
  for (; want != nullptr && got != nullptr; want = want->next, got = got->next, ++position) {
    SCOPED_TRACE(testing::Message() << "cell " << position);
    const Node* w = want->term;
    const Node* g = got->term;
    ASSERT_EQ(w->kind, g->kind);
    if (!is_term(w)) {
      EXPECT_EQ(w->left->coef, g->left->coef);  // the quotient's id
      continue;
    }
    EXPECT_EQ(w->xexp, g->xexp);
    EXPECT_EQ(w->yexp, g->yexp);
    EXPECT_EQ(w->zexp, g->zexp);
    EXPECT_TRUE(same_bits(w->coef, g->coef)) << w->coef << " against " << g->coef;
  }
  EXPECT_EQ(want == nullptr, got == nullptr) << "lists differ in length after cell " << position;
}

TEST(MergeTerms, MatchesLiteralPassesOnRandomLists) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> length(1, 60);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<Node*> summands = random_summands(random, round < 2990 ? length(random) : 3000);
    TermCell* want = reference::merge_terms(list_of_copies(summands));
    TermCell* got = merge_terms(list_of_copies(summands));
    expect_same_lists(want, got);
    free_terms(want);
    free_terms(got);
    for (Node* node : summands) free_tree(node);
    if (testing::Test::HasFailure()) break;
  }
}

// Allocation failures: the process gets an address-space limit a little above
// what it uses, then allocates until memory runs out. Address sanitizer reserves
// far more address space than any such limit allows, so these run without it.
#if defined(__SANITIZE_ADDRESS__)
#define POLYPRIM_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POLYPRIM_NO_ADDRESS_LIMIT 1
#endif
#endif

void limit_address_space(long headroom) {
  long pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::abort();
  std::fclose(statm);
  rlim_t limit = static_cast<rlim_t>(pages) * 4096 + static_cast<rlim_t>(headroom);
  rlimit bounds{limit, limit};
  if (setrlimit(RLIMIT_AS, &bounds) != 0) std::abort();
}

// Writes what the statement prints to stdout onto stderr, where a death test looks.
TEST(TermListDeathTest, CellAllocationFailure) {
#ifdef POLYPRIM_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address space limits do not work under address sanitizer";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh heap with no free room in it
  std::fflush(stdout);
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        Node* one = make_value(1);
        limit_address_space(16 << 20);
        for (;;) new_cell(one);
      },
      testing::ExitedWithCode(1), "^Failed to allocate list node\n$");
}

TEST(TermListDeathTest, IndexAllocationFailure) {
#ifdef POLYPRIM_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address space limits do not work under address sanitizer";
#endif
  // Distinct monomials fill the index; the list itself is built before the limit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh heap with no free room in it
  std::fflush(stdout);
  EXPECT_EXIT(
      {
        stdout_to_stderr();
        TermCell* list = nullptr;
        for (int i = 0; i < 400000; ++i) {
          TermCell* cell = new_cell(make_term(1, i % 100, i / 100 % 100, i / 10000));
          cell->next = list;
          list = cell;
        }
        limit_address_space(1 << 20);
        merge_terms(list);
      },
      testing::ExitedWithCode(1), "^Failed to allocate list node\n$");
}

}  // namespace
