// node_test.cpp: making, checking, copying, releasing and printing nodes.
// Fatal paths run as death tests; their standard output is sent to standard
// error inside the child so that the message can be matched exactly.
#include "model/node.h"
#include "support/test_nodes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printed(const Node* node) {
  testing::internal::CaptureStdout();
  print_tree(node);
  return testing::internal::GetCapturedStdout();
}

// The text of print_and_free_tree, which takes the tree (the sanitizer build
// sees a node released twice or left over).
std::string printed_and_freed(Node* node) {
  testing::internal::CaptureStdout();
  print_and_free_tree(node);
  return testing::internal::GetCapturedStdout();
}

Node* variable(std::int16_t kind) { return make_node(kind, nullptr, nullptr); }

TEST(Node, VariablesBecomeTerms) {
  struct VariableCase {
    std::int16_t kind;
    std::int16_t xexp, yexp, zexp;
  };
  const VariableCase cases[] = {{XVAR, 1, 0, 0}, {YVAR, 0, 1, 0}, {ZVAR, 0, 0, 1}};
  for (const VariableCase& c : cases) {
    SCOPED_TRACE(c.kind);
    Node* node = variable(c.kind);
    EXPECT_EQ(TERM, node->kind);
    EXPECT_EQ(1.0, node->coef);
    EXPECT_EQ(c.xexp, node->xexp);
    EXPECT_EQ(c.yexp, node->yexp);
    EXPECT_EQ(c.zexp, node->zexp);
    EXPECT_EQ(nullptr, node->left);
    EXPECT_EQ(nullptr, node->right);
    free_tree(node);
  }
}

TEST(Node, OperatorsAndValues) {
  Node* left = make_value(2.5);
  Node* right = variable(ZVAR);
  Node* sum = make_node(MINUS, left, right);
  EXPECT_EQ(MINUS, sum->kind);
  EXPECT_EQ(1.0, sum->coef);
  EXPECT_EQ(0, sum->xexp + sum->yexp + sum->zexp);
  EXPECT_EQ(left, sum->left);
  EXPECT_EQ(right, sum->right);
  EXPECT_EQ(TERM, left->kind);
  EXPECT_EQ(2.5, left->coef);
  EXPECT_EQ(0, left->xexp + left->yexp + left->zexp);
  EXPECT_EQ(nullptr, left->left);
  free_tree(sum);
}

TEST(Node, PowerAcceptsWholeExponentsUpTo32767) {
  for (double exponent : {0.0, 1.0, 32767.0}) {
    SCOPED_TRACE(exponent);
    Node* power = make_node(POWER, variable(XVAR), make_value(exponent));
    EXPECT_EQ(POWER, power->kind);
    EXPECT_EQ(exponent, power->right->coef);
    free_tree(power);
  }
}

TEST(NodeDeathTest, PowerRejectsOtherExponents) {
  struct ExponentCase {
    double exponent;
    const char* message;
  };
  const ExponentCase cases[] = {
      {32768, "^Integer coefficients only, 32768 is invalid\n$"},
      {2.5, "^Integer coefficients only, 2\\.5 is invalid\n$"},
      {65537, "^Integer coefficients only, 65537 is invalid\n$"},  // low 16 bits are 1
      {65536 + 7.0, "^Integer coefficients only, 65543 is invalid\n$"},
      {1e300, "^Integer coefficients only, 1e\\+300 is invalid\n$"},
      {-1, "^Positive coefficients only, -1 is invalid\n$"},
      {-0.5, "^Positive coefficients only, -0\\.5 is invalid\n$"},
  };
  for (const ExponentCase& c : cases) {
    SCOPED_TRACE(c.exponent);
    EXPECT_EXIT(
        {
          stdout_to_stderr();
          make_node(POWER, nullptr, make_value(c.exponent));
        },
        testing::ExitedWithCode(1), c.message);
  }
}

TEST(Node, PrintTree) {
  struct PrintCase {
    Node* tree;
    const char* text;
  };
  const PrintCase cases[] = {
      {make_term(1, 0, 0, 0), "1"},
      {make_term(3, 0, 0, 0), "3"},
      {make_term(0, 0, 0, 0), "0"},
      {make_term(1, 1, 0, 0), "x"},
      {make_term(1, 1, 2, 0), "x*y^2"},
      {make_term(-1, 1, 0, 0), "-1*x"},
      {make_term(2.5, 0, 3, 1), "2.5*y^3*z"},
      {make_term(0.0000001, 0, 0, 0), "1e-07"},
      {make_term(1, 0, 0, 12), "z^12"},
      // Exponents of 0 and below write nothing, and no "1" either.
      {make_term(1, -2, 0, 3), "z^3"},
      {make_term(1, -1, 0, 0), ""},
      {make_term(4, -1, 0, 0), "4"},
      {make_node(PLUS, make_term(2, 1, 0, 0), make_value(-1)), "(2*x+-1)"},
      {make_node(POWER, make_node(DIVIDE, make_value(1), variable(XVAR)), make_value(2)), "((1/x)^2)"},
      {make_node(NEGATE, variable(XVAR), nullptr), "(-x)"},
      {make_node(TIMES, make_node(MINUS, variable(XVAR), variable(YVAR)), variable(ZVAR)), "((x-y)*z)"},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, printed(c.tree));
    EXPECT_EQ(c.text, printed_and_freed(c.tree));
  }
}

// Values are written as printf's "%g" writes them, across the whole range of
// doubles (random bit patterns, rounding ties at six digits, the switch
// between fixed and exponent form, subnormals, signed zero, infinities, whole
// numbers on either side of seven digits), in a sum long enough (about 1 MB)
// to be written in many blocks, in order. Values come back after thousands of
// others, as an expansion's repeated coefficients do.
TEST(Node, PrintTreeWritesValuesAsPercentG) {
  std::vector<double> values = {0.0, -0.0, 1e-05, 0.0001, 0.00012345649, 999999.5, 999999.4999, 9999995,
                                1e15, 123456789, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                                -2.5, 0.1, 1.5e-7, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 999999, -999999, 1000000,
                                -1000000, 1000001, 2147483648.0, -2147483649.0, 123456, -7, 2,
                                // exact ties at six digits, and carries into the next power of ten
                                12345650, 12345750, -12345650, 1000005, 1000015, 999999500, 9999995000,
                                99999950000000000.0, 1e19, 9223372036854775808.0, 18446744073709549568.0,
                                -18446744073709549568.0, 18446744073709551616.0, 1e20};
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isnan(value)) values.push_back(value);
    values.push_back(static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<double>(random() % 12)));
    values.push_back(std::ldexp(static_cast<double>(random() % 4096), static_cast<int>(random() % 80)));
  }
  for (std::size_t i = 0; i < 3000; ++i) values.push_back(values[i * 7]);
  // (t_n+(t_n-1+(...(t_1+-1)...)))
  Node* sum = make_term(-1, 0, 0, 0);
  std::vector<std::string> terms;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == 1.0) continue;  // a coefficient of 1 is not written
    int exponent = static_cast<int>(i % 40);
    sum = make_node(PLUS, make_term(values[i], static_cast<std::int16_t>(exponent), 0, 2), sum);
    char term[64];
    if (exponent > 1)
      std::snprintf(term, sizeof term, "%g*x^%d*z^2", values[i], exponent);
    else
      std::snprintf(term, sizeof term, exponent == 1 ? "%g*x*z^2" : "%g*z^2", values[i]);
    terms.push_back(term);
  }
  std::string expected;
  for (auto term = terms.rbegin(); term != terms.rend(); ++term) expected += "(" + *term + "+";
  expected += "-1" + std::string(terms.size(), ')');
  std::string text = printed(sum);
  auto differ = std::mismatch(expected.begin(), expected.end(), text.begin(), text.end());
  EXPECT_TRUE(differ.first == expected.end() && differ.second == text.end())
      << "first difference at byte " << (differ.first - expected.begin()) << " of " << expected.size() << ": "
      << expected.substr(static_cast<std::size_t>(differ.first - expected.begin()), 30);
  free_tree(sum);
}

// Prints x + (a node of the given kind, built by hand since make_node would
// turn a variable kind into a TERM).
void print_sum_with_right_kind(std::int16_t kind) {
  static Node right;
  static Node left;
  static Node sum;
  right = Node{kind, 1.0, 0, 0, 0, nullptr, nullptr};
  left = Node{TERM, 1.0, 1, 0, 0, nullptr, nullptr};
  sum = Node{PLUS, 1.0, 0, 0, 0, &left, &right};
  print_tree(&sum);
}

// Output already written stays; the message follows it on the same stream.
TEST(NodeDeathTest, PrintTreeRejectsOtherKinds) {
  struct BadCase {
    std::int16_t kind;
    const char* output;
  };
  const BadCase cases[] = {
      {XVAR, "^\\(x\\+Bad node type\n$"},
      {NUMBER, "^\\(x\\+Bad node type\n$"},
      {0, "^\\(x\\+Bad node type\n$"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EXIT(
        {
          stdout_to_stderr();
          print_sum_with_right_kind(c.kind);
        },
        testing::ExitedWithCode(1), c.output);
  }
}

TEST(Node, CopyTreeIsIndependent) {
  Node* original = make_node(PLUS, make_node(POWER, variable(XVAR), make_value(2)),
                             make_node(NEGATE, make_term(-3, 0, 1, 2), nullptr));
  Node* copy = copy_tree(original);
  const std::string text = "((x^2)+(--3*y*z^2))";
  EXPECT_EQ(text, printed(copy));
  EXPECT_EQ(nullptr, copy->right->right);
  // A change to the copy does not show in the original, and releasing the
  // copy leaves the original whole (the sanitizer build sees any sharing).
  copy->left->left->coef = 9;
  copy->right->left->zexp = 5;
  EXPECT_EQ("((9*x^2)+(--3*y*z^5))", printed(copy));
  EXPECT_EQ(text, printed(original));
  free_tree(copy);
  EXPECT_EQ(text, printed(original));
  free_tree(original);
}

// A chain a million levels deep must not overflow the call stack.
TEST(Node, MillionLevelChain) {
  const int levels = 1000000;
  Node* chain = variable(XVAR);
  for (int i = 0; i < levels; ++i) chain = make_node(PLUS, chain, variable(XVAR));
  Node* copy = copy_tree(chain);
  free_tree(chain);
  std::string expected(levels, '(');
  expected += 'x';
  for (int i = 0; i < levels; ++i) expected += "+x)";
  EXPECT_EQ(expected, printed(copy));
  EXPECT_EQ(expected, printed_and_freed(copy));
}

}  // namespace
