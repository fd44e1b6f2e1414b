// tree_fold_test.cpp: the one walk over a parsed tree: what each kind hands
// its operation, in which order, where a walk stops, and that depth costs no
// recursion. A fold that writes the tree in postfix shows the order.
#include "model/tree_fold.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "reader/parser.h"
#include "support/parse_text.h"

namespace {

// Postfix text, an operator after its operands; leaves are x, y, z or "%g".
struct PostfixFold {
  using Value = std::string;
  std::string leaves;  // in the order the walk met them
  bool stop_at_products = false;

  std::string leaf(const Node* term) {
    std::string text;
    if (term->xexp == 1) text = "x";
    if (term->yexp == 1) text = "y";
    if (term->zexp == 1) text = "z";
    if (text.empty()) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", term->coef);
      text = number;
    }
    leaves += text;
    return text;
  }
  bool binary(std::string& l, const std::string& r, const char* symbol) {
    l += " " + r + " " + symbol;
    return true;
  }
  bool sum(const Node*, std::string& l, std::string& r) { return binary(l, r, "+"); }
  bool difference(const Node*, std::string& l, std::string& r) { return binary(l, r, "-"); }
  bool product(const Node*, std::string& l, std::string& r) { return !stop_at_products && binary(l, r, "*"); }
  bool quotient(const Node*, std::string& l, std::string& r) { return binary(l, r, "/"); }
  bool power(const Node*, std::string& base, int e) { return binary(base, std::to_string(e), "^"); }
  bool negation(const Node*, std::string& operand) {
    operand += " neg";
    return true;
  }
};

struct PostfixCase {
  const char* input;
  const char* postfix;
  const char* leaves;  // a power's exponent is never a leaf
};

TEST(TreeFold, OperandsBeforeTheirNodeLeftFirst) {
  parser_folds_monomials = false;  // the trees as written
  const PostfixCase cases[] = {
      {"x.", "x", "x"},
      {"x + y - z.", "x y + z -", "xyz"},
      {"x*(y + z).", "x y z + *", "xyz"},
      {"(x + 1)^3/y.", "x 1 + 3 ^ y /", "x1y"},
      {"2^3.", "2 3 ^", "2"},
      {"-y^2.", "y neg 2 ^", "y"},  // (-y)^2, as the grammar reads it
      {"-(x - y)*-z.", "x y - neg z neg *", "xyz"},
      {"((x*y)*(z*2))^0.", "x y * z 2 * * 0 ^", "xyz2"},  // the base of a zeroth power is still walked
  };
  for (const PostfixCase& c : cases) {
    SCOPED_TRACE(c.input);
    Node* root = parse_text(c.input);
    ASSERT_NE(nullptr, root);
    PostfixFold fold;
    std::string postfix;
    EXPECT_TRUE(fold_tree(root, fold, postfix));
    EXPECT_EQ(c.postfix, postfix);
    EXPECT_EQ(c.leaves, fold.leaves);
    free_tree(root);
  }
}

TEST(TreeFold, AnOperationThatFailsStopsTheWalk) {
  Node* root = parse_text("x*y + z.");
  ASSERT_NE(nullptr, root);
  PostfixFold fold;
  fold.stop_at_products = true;
  std::string postfix = "unset";
  EXPECT_FALSE(fold_tree(root, fold, postfix));
  EXPECT_EQ("xy", fold.leaves);  // z, after the product, is never met
  EXPECT_EQ("unset", postfix);
  free_tree(root);
}

struct LeafCount {
  using Value = long;
  long leaf(const Node*) { return 1; }
  bool sum(const Node*, long& l, long& r) { return (l += r) > 0; }
  bool difference(const Node*, long& l, long& r) { return (l += r) > 0; }
  bool product(const Node*, long& l, long& r) { return (l += r) > 0; }
  bool quotient(const Node*, long& l, long& r) { return (l += r) > 0; }
  bool power(const Node*, long&, int) { return true; }
  bool negation(const Node*, long&) { return true; }
};

// A million levels down either side: the walk keeps its own stack.
TEST(TreeFold, DeepChainsNeedNoRecursion) {
  const long depth = 1000000;
  Node* left_deep = make_value(1.0);
  Node* right_deep = make_value(1.0);
  for (long i = 0; i < depth; ++i) {
    left_deep = make_node(i % 2 == 0 ? PLUS : TIMES, left_deep, make_value(2.0));
    right_deep = make_node(i % 2 == 0 ? MINUS : NEGATE, i % 2 == 0 ? make_value(2.0) : right_deep,
                           i % 2 == 0 ? right_deep : nullptr);
  }
  LeafCount fold;
  long leaves = 0;
  EXPECT_TRUE(fold_tree(left_deep, fold, leaves));
  EXPECT_EQ(depth + 1, leaves);
  EXPECT_TRUE(fold_tree(right_deep, fold, leaves));
  EXPECT_EQ(depth / 2 + 1, leaves);
  free_tree(left_deep);
  free_tree(right_deep);
}

}  // namespace
