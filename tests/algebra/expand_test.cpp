// expand_test.cpp: the shapes that normalize gives, its messages and exits,
// and inputs deep enough to overflow a recursive walk.
// Trees are built with make_node here; dump() writes kinds and exponents.
#include "algebra/expand.h"

#include <cfenv>
#include <cfloat>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "algebra/binomial.h"
#include "model/float_traps.h"
#include "model/node.h"
#include "reader/parser.h"
#include "reader/scanner_input.h"
#include "support/test_nodes.h"

namespace {

// Drives normalize from two sides. Small trees built with the helpers below, or by the parser, are
// expanded and compared as dumped text or as a map from exponents to coefficients; further tests
// cover the exits on too large exponents, the capping of overflowing powers with and without
// floating-point traps, and chains a million nodes deep. normalize takes over the tree it is
// given, so the tests free its result and not their input. Each helper call makes a new node,
// which keeps the trees free of shared parts.
Node* x() { return make_node(XVAR, nullptr, nullptr); }
Node* y() { return make_node(YVAR, nullptr, nullptr); }
Node* z() { return make_node(ZVAR, nullptr, nullptr); }
Node* num(double v) { return make_value(v); }
Node* add(Node* a, Node* b) { return make_node(PLUS, a, b); }
Node* sub(Node* a, Node* b) { return make_node(MINUS, a, b); }
Node* mul(Node* a, Node* b) { return make_node(TIMES, a, b); }
Node* quo(Node* a, Node* b) { return make_node(DIVIDE, a, b); }
// The exponent is a value node in the right operand, as the parser's trees would need for a
// general POWER, and e is an int, so it is a whole number here.
Node* pw(Node* a, int e) { return make_node(POWER, a, make_value(e)); }
// The single operand goes on the left; dump relies on the null right one to leave out the comma.
Node* neg(Node* a) { return make_node(NEGATE, a, nullptr); }

// A TERM is its coefficient ("%g") and each non-zero exponent: 3x^2, -1xy, 1.
std::string dump_term(const Node* n) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", n->coef);
  std::string out = text;
  const char names[] = {'x', 'y', 'z'};
  const int exponents[] = {n->xexp, n->yexp, n->zexp};
  // The coefficient is written even when it is 1 or 0, so x-x comes out as "0x", which tells a
  // zero term in x from the constant "0".
  for (int v = 0; v < 3; ++v) {
    if (exponents[v] == 0) continue;
    out += names[v];
    if (exponents[v] != 1) out += "^" + std::to_string(exponents[v]);
  }
  return out;
}

// The opening parenthesis belongs to the name; dump adds the closing one. TERM is handled before
// this is called, and an unexpected kind shows up as "BAD(" in the failed comparison.
const char* kind_name(const Node* n) {
  switch (n->kind) {
    case PLUS: return "PLUS(";
    case MINUS: return "MINUS(";
    case TIMES: return "TIMES(";
    case DIVIDE: return "DIVIDE(";
    case POWER: return "POWER(";
    case NEGATE: return "NEGATE(";
    default: return "BAD(";
  }
}

// Operators as KIND(left, right); iterative, like every walk of a tree.
std::string dump(const Node* root) {
  // One piece of pending output: a subtree still to be written, or, when node is null, a literal
  // text.
  struct Step {
    const Node* node;
    const char* text;
  };
  std::string out;
  std::vector<Step> stack{{root, nullptr}};
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    if (step.node == nullptr) {
      out += step.text;
    } else if (step.node->kind == TERM) {
      out += dump_term(step.node);
    } else {
      out += kind_name(step.node);
      // Pushed in reverse of the order written, since the last one pushed is popped first. For
      // PLUS(1x, -1y) the stack gets ")", the right term, ", " and the left term, and they come
      // off as 1x, the comma, -1y and the parenthesis.
      stack.push_back({nullptr, ")"});
      if (step.node->right != nullptr) {
        stack.push_back({step.node->right, nullptr});
        stack.push_back({nullptr, ", "});
      }
      stack.push_back({step.node->left, nullptr});
    }
  }
  return out;
}

// The tree belongs to normalize after the call, so only the result is freed.
std::string expand_and_dump(Node* tree) {
  Node* result = normalize(tree, 0);
  std::string text = dump(result);
  free_tree(result);
  return text;
}

// build is a function, not a finished tree, because normalize uses its tree up and no node should
// be made before its row runs. input merely labels the row in a failure; nothing checks it against
// build.
struct ShapeCase {
  const char* input;
  Node* (*build)();
  const char* want;
};

// The results of the rewrite rules, worked out by hand from them.
const ShapeCase shape_cases[] = {
    {"x-y", [] { return sub(x(), y()); }, "PLUS(1x, -1y)"},
    {"x+x", [] { return add(x(), x()); }, "2x"},
    {"x-x", [] { return sub(x(), x()); }, "0x"},
    // only the two operands of one PLUS are ever merged
    {"x+y+x", [] { return add(add(x(), y()), x()); }, "PLUS(PLUS(1x, 1y), 1x)"},
    {"2*(x+y)", [] { return mul(num(2), add(x(), y())); }, "PLUS(2x, 2y)"},
    {"(x+y)*2", [] { return mul(add(x(), y()), num(2)); }, "PLUS(2x, 2y)"},
    // partial products are not merged: the comment line of a quotient shows them
    {"(x+1)*(x-1)", [] { return mul(add(x(), num(1)), sub(x(), num(1))); },
     "PLUS(1x^2, PLUS(-1x, PLUS(1x, -1)))"},
    {"(x+y)^2", [] { return pw(add(x(), y()), 2); }, "PLUS(1x^2, PLUS(2xy, 1y^2))"},
    {"(x+1)^3", [] { return pw(add(x(), num(1)), 3); }, "PLUS(1x^3, PLUS(3x^2, PLUS(3x, 1)))"},
    {"0-(x+y)^2", [] { return sub(num(0), pw(add(x(), y()), 2)); },
     "PLUS(0, PLUS(-1x^2, PLUS(-2xy, -1y^2)))"},
    {"-(x+1)^2", [] { return neg(pw(add(x(), num(1)), 2)); }, "PLUS(-1x^2, PLUS(-2x, -1))"},
    {"(2*x)^3", [] { return pw(mul(num(2), x()), 3); }, "8x^3"},
    {"(x^2)^3", [] { return pw(pw(x(), 2), 3); }, "1x^6"},
    {"x^0", [] { return pw(x(), 0); }, "1"},
    {"-x^0", [] { return neg(pw(x(), 0)); }, "-1"},
    {"0^0", [] { return pw(num(0), 0); }, "1"},
    {"(x+y)^0", [] { return pw(add(x(), y()), 0); }, "1"},
    {"(x+y)^1", [] { return pw(add(x(), y()), 1); }, "PLUS(1x, 1y)"},
    // a negated first power walks its base again with the sign
    {"-(x+y)^1", [] { return neg(pw(add(x(), y()), 1)); }, "PLUS(-1x, -1y)"},
    {"(-(x+y))^2", [] { return pw(neg(add(x(), y())), 2); }, "PLUS(1x^2, PLUS(2xy, 1y^2))"},
    {"x/(y+y)", [] { return quo(x(), add(y(), y())); }, "DIVIDE(1x, 2y)"},
    {"-(x/y)", [] { return neg(quo(x(), y())); }, "DIVIDE(-1x, 1y)"},
    {"2*(1/x)", [] { return mul(num(2), quo(num(1), x())); }, "TIMES(2, DIVIDE(1, 1x))"},
    {"(1/x)^2", [] { return pw(quo(num(1), x()), 2); }, "POWER(DIVIDE(1, 1x), 2)"},
    // a power that stays keeps its sign as a factor -1
    {"x-(1/x)^2", [] { return sub(x(), pw(quo(num(1), x()), 2)); },
     "PLUS(1x, TIMES(-1, POWER(DIVIDE(1, 1x), 2)))"},
    // -(1/x)^2 binds as (-(1/x))^2: the sign goes into the numerator
    {"(-(1/x))^2", [] { return pw(neg(quo(num(1), x())), 2); }, "POWER(DIVIDE(-1, 1x), 2)"},
    {"-(x*y)", [] { return neg(mul(x(), y())); }, "-1xy"},
    {"x*(y*z)", [] { return mul(x(), mul(y(), z())); }, "1xyz"},
    // sums nested inside a distributed sum are multiplied out as well
    {"x*(y+(z+1))", [] { return mul(x(), add(y(), add(z(), num(1)))); },
     "PLUS(1xy, PLUS(1xz, 1x))"},
    {"(x+y)*(1/z)", [] { return mul(add(x(), y()), quo(num(1), z())); },
     "TIMES(PLUS(1x, 1y), DIVIDE(1, 1z))"},
};

// Compound rows whose expected trees come from a literal recursive
// transcription of the rewrite rules in python3 (the first two also by hand).
const ShapeCase compound_cases[] = {
    // the base's left operand is itself a sum: nested powers of sums
    {"(x+y+z)^2", [] { return pw(add(add(x(), y()), z()), 2); },
     "PLUS(PLUS(1x^2, PLUS(2xy, 1y^2)), PLUS(PLUS(2xz, 2yz), 1z^2))"},
    {"((x+1)^2)^2", [] { return pw(pw(add(x(), num(1)), 2), 2); },
     "PLUS(1x^4, PLUS(PLUS(4x^3, 2x^2), PLUS(4x^2, PLUS(4x, 1))))"},
    {"-(x+1/y)^2", [] { return neg(pw(add(x(), quo(num(1), y())), 2)); },
     "PLUS(-1x^2, PLUS(TIMES(-2, TIMES(1x, DIVIDE(1, 1y))), "
     "TIMES(-1, TIMES(1, POWER(DIVIDE(1, 1y), 2)))))"},
    {"(x+y)*(1/z+x)", [] { return mul(add(x(), y()), add(quo(num(1), z()), x())); },
     "PLUS(TIMES(1x, DIVIDE(1, 1z)), PLUS(1x^2, PLUS(TIMES(1y, DIVIDE(1, 1z)), 1xy)))"},
    {"-((x-y)*(x+y))", [] { return neg(mul(sub(x(), y()), add(x(), y()))); },
     "PLUS(-1x^2, PLUS(-1xy, PLUS(1xy, 1y^2)))"},
    {"(x-(1/x)^2)^2", [] { return pw(sub(x(), pw(quo(num(1), x()), 2)), 2); },
     "PLUS(1x^2, PLUS(TIMES(2, TIMES(1x, TIMES(-1, POWER(DIVIDE(1, 1x), 2)))), "
     "TIMES(1, TIMES(1, POWER(TIMES(-1, POWER(DIVIDE(1, 1x), 2)), 2)))))"},
};

TEST(Normalize, ShapesOfTheRewrites) {
  for (const ShapeCase& c : shape_cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.want, expand_and_dump(c.build()));
  }
}

TEST(Normalize, CompoundShapes) {
  for (const ShapeCase& c : compound_cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.want, expand_and_dump(c.build()));
  }
}

TEST(Normalize, NegateFlagOfTheCaller) {
  // A second argument of 1 asks for the negated expansion, as if a NEGATE stood above the root: x
  // - 3*y becomes -x + 3*y.
  Node* result = normalize(sub(x(), mul(num(3), y())), 1);
  EXPECT_EQ("PLUS(-1x, 3y)", dump(result));
  free_tree(result);
}

using Polynomial = std::map<std::tuple<int, int, int>, double>;

// The expanded input with like terms added and zero terms dropped; a
// summand that is not a monomial is recorded under exponents (-1, -1, -1).
Polynomial expand_text(const std::string& input) {
  ScannerInput feed(input);
  Polynomial terms;
  if (yyparse() != 0) {
    ADD_FAILURE() << "does not parse: " << input;
    return terms;
  }
  Node* result = normalize(expression_root, 0);
  // The tree now belongs to normalize, so the parser's global must not go on pointing at it.
  expression_root = nullptr;
  // normalize merges like terms just within one PLUS, so the same exponents can turn up in several
  // summands; the map adds them together.
  for (const Node* t : summands(result)) {
    if (t->kind == TERM)
      terms[{t->xexp, t->yexp, t->zexp}] += t->coef;
    else
      terms[{-1, -1, -1}] += 1;
  }
  free_tree(result);
  // erase returns the following iterator, so the loop steps on without touching the erased entry.
  // For (x+1)^2-(x-1)^2 the x^2 and constant entries reach 0 and go, which leaves 4 under x alone;
  // an input equal to 0 gives an empty map.
  for (auto it = terms.begin(); it != terms.end();) it = it->second == 0 ? terms.erase(it) : std::next(it);
  return terms;
}

// Right-hand sides from python3: str(sympy.expand(left)) with ** as ^.
const std::pair<const char*, const char*> equivalent_rows[] = {
    {"(x+1)^2.", "x^2+2*x+1."},
    {"(x+y+z+1)^4.",
     "x^4 + 4*x^3*y + 4*x^3*z + 4*x^3 + 6*x^2*y^2 + 12*x^2*y*z + 12*x^2*y + 6*x^2*z^2 + "
     "12*x^2*z + 6*x^2 + 4*x*y^3 + 12*x*y^2*z + 12*x*y^2 + 12*x*y*z^2 + 24*x*y*z + 12*x*y + "
     "4*x*z^3 + 12*x*z^2 + 12*x*z + 4*x + y^4 + 4*y^3*z + 4*y^3 + 6*y^2*z^2 + 12*y^2*z + "
     "6*y^2 + 4*y*z^3 + 12*y*z^2 + 12*y*z + 4*y + z^4 + 4*z^3 + 6*z^2 + 4*z + 1."},
    {"(2*x-3*y)^5.", "32*x^5 - 240*x^4*y + 720*x^3*y^2 - 1080*x^2*y^3 + 810*x*y^4 - 243*y^5."},
    {"(x-1)^10.",
     "x^10 - 10*x^9 + 45*x^8 - 120*x^7 + 210*x^6 - 252*x^5 + 210*x^4 - 120*x^3 + 45*x^2 - 10*x + 1."},
    {"-(x+y)^3.", "-x^3 - 3*x^2*y - 3*x*y^2 - y^3."},
    {"(x+y)*(x-y)*(x+1).", "x^3 + x^2 - x*y^2 - y^2."},
    {"(x+1)^2-(x-1)^2.", "4*x."},
    {"(x^2+y^2+z^2-1)^2.",
     "x^4 + 2*x^2*y^2 + 2*x^2*z^2 - 2*x^2 + y^4 + 2*y^2*z^2 - 2*y^2 + z^4 - 2*z^2 + 1."},
    {"(0.5*x+y)^3.", "0.125*x^3 + 0.75*x^2*y + 1.5*x*y^2 + y^3."},
    {"(x*y-z)^2*(z+2).", "x^2*y^2*z + 2*x^2*y^2 - 2*x*y*z^2 - 4*x*y*z + z^3 + 2*z^2."},
    {"x*(y+z)-(x*y+x*z).", "0."},
    {"x-(1/x)^2.", "x-1*(1/x)^2."},
};

// Both columns take the same route through expand_text, so this tests that they agree, not what
// shape they have. The maps compare doubles exactly, which works because the coefficients are
// whole numbers or sums of binary fractions such as 0.125 and 0.75. In the row with (1/x)^2 the
// quotient part is merely counted as one non-monomial.
TEST(Normalize, EquivalentInputs) {
  for (const auto& row : equivalent_rows) {
    SCOPED_TRACE(testing::Message() << row.first << " and " << row.second);
    EXPECT_EQ(expand_text(row.second), expand_text(row.first));
  }
}

// EXPECT_EXIT matches its pattern against standard error alone, so what normalize prints on
// standard output has to be sent there first.
void expand_with_stdout_on_stderr(Node* tree) {
  stdout_to_stderr();
  normalize(tree, 0);
}

struct ExponentCase {
  const char* input;
  Node* (*build)();
  const char* message;
};

// The four rows exceed the limit by different routes: a power of a power (200 * 200), a product
// (30000 + 30000), a power of a monomial, where y^20000 would fit but z^40000 does not, and one
// term of a series, where 2 * 16384 = 32768 is a single step too far. The anchors in each pattern
// also demand that nothing else is printed.
const ExponentCase exponent_cases[] = {
    {"(x^200)^200", [] { return pw(pw(x(), 200), 200); },
     "^Exponent 40000 is out of range, 32767 is the largest\n$"},
    {"x^30000*x^30000", [] { return mul(pw(x(), 30000), pw(x(), 30000)); },
     "^Exponent 60000 is out of range, 32767 is the largest\n$"},
    {"(y*z^2)^20000", [] { return pw(mul(y(), pw(z(), 2)), 20000); },
     "^Exponent 40000 is out of range, 32767 is the largest\n$"},
    {"(x+z^16384)^2", [] { return pw(add(x(), pw(z(), 16384)), 2); },
     "^Exponent 32768 is out of range, 32767 is the largest\n$"},
};

TEST(NormalizeDeathTest, ExponentOutOfRange) {
  for (const ExponentCase& c : exponent_cases) {
    SCOPED_TRACE(c.input);
    // build is called inside the statement, so the tree is made in the child process that exits.
    EXPECT_EXIT(expand_with_stdout_on_stderr(c.build()), testing::ExitedWithCode(1), c.message);
  }
}

TEST(Normalize, LargestExponentFits) {
  // Reaches the limit exactly: 16384 + 16383 = 32767 for x. The limit holds for each variable by
  // itself, since the total degree here is 65534.
  EXPECT_EQ("1x^32767y^32767", expand_and_dump(mul(pw(x(), 16384), mul(pw(x(), 16383), pw(y(), 32767)))));
}

struct OverflowCase {
  const char* input;
  Node* (*build)();
  double want;
};

// A double ends just below 2^1024, so each of these powers is out of range and is replaced by the
// largest finite value. The sign follows the true result: negative for the odd power 5001 of -2,
// positive for 5000, and a NEGATE outside flips the capped value.
const OverflowCase overflow_cases[] = {
    {"2^5000", [] { return pw(num(2), 5000); }, DBL_MAX},
    {"(-2)^5001", [] { return pw(num(-2), 5001); }, -DBL_MAX},
    {"(-2)^5000", [] { return pw(num(-2), 5000); }, DBL_MAX},
    {"-(2^5000)", [] { return neg(pw(num(2), 5000)); }, -DBL_MAX},
    {"(1e300)^2", [] { return pw(num(1e300), 2); }, DBL_MAX},
    {"(1.5)^2000", [] { return pw(num(1.5), 2000); }, DBL_MAX},
};

TEST(Normalize, PowerOverflowIsReportedAndCapped) {
  for (const OverflowCase& c : overflow_cases) {
    SCOPED_TRACE(c.input);
    testing::internal::CaptureStderr();
    Node* result = normalize(c.build(), 0);
    // Compared as a whole, so the message must appear exactly once for one power.
    EXPECT_EQ("pow: OVERFLOW error\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(TERM, result->kind);
    EXPECT_EQ(c.want, result->coef);
    free_tree(result);
  }
}

// (1e-200)^2 is 1e-400, below the smallest positive double, so it becomes 0 and, unlike an
// overflow, leaves no message.
TEST(Normalize, PowerUnderflowIsSilent) {
  testing::internal::CaptureStderr();
  Node* result = normalize(pw(num(1e-200), 2), 0);
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(0.0, result->coef);
  free_tree(result);
}

// With the driver's traps on, the powers must not fault (status 3) but
// report; the sum of the two capped powers then overflows as plain arithmetic.
TEST(NormalizeDeathTest, PowerNeverTrapsItself) {
  // 1.5^2000 is too large and is capped with a message; (1e-200)^3 is too small and becomes 0
  // without one. Exit status 0 together with the dumped tree shows that neither raised a trap.
  auto overflowing_powers = [] {
    install_float_fault_handler();
    enable_float_traps();
    Node* result = normalize(add(pw(mul(num(1.5), x()), 2000), pw(num(1e-200), 3)), 0);
    // Traps are on for the building and expanding only, so writing the result cannot raise one.
    disable_float_traps();
    std::fprintf(stderr, "%s\n", dump(result).c_str());
    std::exit(0);
  };
  EXPECT_EXIT(overflowing_powers(), testing::ExitedWithCode(0),
              "^pow: OVERFLOW error\nPLUS\\(1\\.79769e\\+308x\\^2000, 0\\)\n$");
  // Both operands are constants capped at DBL_MAX, and merging them into one term adds them, which
  // overflows outside the power code. The handler then ends the process with status 3; reaching
  // exit(0) would mean the trap did not fire, and fails the test.
  auto overflowing_sum = [] {
    install_float_fault_handler();
    enable_float_traps();
    normalize(add(pw(num(2), 5000), pw(num(2), 5000)), 0);
    std::exit(0);
  };
  EXPECT_EXIT(overflowing_sum(), testing::ExitedWithCode(3),
              "^pow: OVERFLOW error\npow: OVERFLOW error\nFloating point error: Overflow\\.\n"
              "Abnormal program termination\n$");
}

// x + y + z + 1 + x + ..., a left-leaning chain of count summands.
Node* long_sum(int count) {
  // Functions rather than nodes, because each summand needs a node of its own: one node hung in
  // several places would be freed more than once.
  Node* (*const units[])() = {x, y, z, [] { return num(1); }};
  Node* sum = units[0]();
  for (int i = 1; i < count; ++i) sum = add(sum, units[i % 4]());
  return sum;
}

TEST(Normalize, TwiceASumOfAMillionTerms) {
  const int count = 1000000;
  Node* result = normalize(mul(num(2), long_sum(count)), 0);
  std::vector<const Node*> terms = summands(result);
  // An assertion that stops the test, since the loop below takes for granted that there are count
  // summands in their original order.
  ASSERT_EQ(static_cast<std::size_t>(count), terms.size());
  const char* const want[] = {"2x", "2y", "2z", "2"};
  for (std::size_t i = 0; i < terms.size(); ++i) {
    // Tested by hand and left at the first mismatch, so that one mistake does not report up to a
    // million failures.
    if (dump_term(terms[i]) != want[i % 4]) {
      ADD_FAILURE() << "summand " << i << " is " << dump_term(terms[i]);
      break;
    }
  }
  free_tree(result);
}

TEST(Normalize, DeepChainsOfOneKind) {
  const int depth = 1000000;
  Node* product = num(1);
  // A left-leaning chain of products of 1; the x multiplied in last must come through with its
  // coefficient still 1.
  for (int i = 1; i < depth; ++i) product = mul(product, num(1));
  EXPECT_EQ("1x", expand_and_dump(mul(product, x())));

  Node* powers = x();
  // Each ^1 changes nothing, so the outer NEGATE has to be carried through a million powers down
  // to x.
  for (int i = 0; i < depth; ++i) powers = pw(powers, 1);
  EXPECT_EQ("-1x", expand_and_dump(neg(powers)));

  Node* negations = y();
  // depth + 1 = 1000001 negations, an odd number, so one minus sign is left; an even count would
  // give 1y.
  for (int i = 0; i < depth + 1; ++i) negations = neg(negations);
  EXPECT_EQ("-1y", expand_and_dump(negations));
}

// The series comes out with the highest power of x first; each coefficient
// is C(32767, k) modulo 2^32, a double of at most 32 bits, so exact.
TEST(Normalize, LargestPowerOfASum) {
  // 32767 is the largest exponent a term may have, so the series has 32768 summands, from x^32767
  // down to the constant.
  const int n = 32767;
  Node* result = normalize(pw(add(x(), num(1)), n), 0);
  std::vector<const Node*> terms = summands(result);
  ASSERT_EQ(static_cast<std::size_t>(n + 1), terms.size());
  for (int i = 0; i <= n; ++i) {
    const Node* t = terms[static_cast<std::size_t>(i)];
    // Summand i holds x^(n - i): i = 0 is x^32767 with coefficient 1, i = 32766 is x with
    // coefficient 32767, and i = 32767 is the constant 1.
    const int k = n - i;
    // The kind is looked at first, because the exponent and coefficient mean something just for a
    // TERM.
    if (t->kind != TERM || t->xexp != k || t->coef != static_cast<double>(binomial(n, static_cast<std::int16_t>(k)))) {
      ADD_FAILURE() << "summand " << i << " is " << dump(t);
      break;
    }
  }
  free_tree(result);
}

}  // namespace
