// parser_test.cpp: trees, failures, stack limits and message order of the parser.
// Trees are compared in the infix form of print_tree.
#include "reader/parser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "model/node.h"
#include "reader/lexer.h"
#include "reader/scanner_input.h"
#include "support/test_nodes.h"

namespace {

// The result of yyparse, and everything on standard output: the messages,
// then the tree of a successful parse.
struct Parse {
  int result;
  std::string output;
};

Parse parse(const std::string& input) {
  ScannerInput feed(input);
  testing::internal::CaptureStdout();
  Parse outcome;
  outcome.result = yyparse();
  if (outcome.result == 0) {
    print_tree(expression_root);
    free_tree(expression_root);
    expression_root = nullptr;
  }
  outcome.output = testing::internal::GetCapturedStdout();
  return outcome;
}

struct ParseCase {
  std::string input;
  int result;
  std::string output;
};

void expect_parses(const ParseCase& c) {
  SCOPED_TRACE("input: \"" + c.input + "\"");
  Parse outcome = parse(c.input);
  EXPECT_EQ(c.result, outcome.result);
  EXPECT_EQ(c.output, outcome.output);
}

TEST(Parser, TreeShapes) {
  const ParseCase cases[] = {
      {"x^2+y^2+z^2-1.", 0, "((((x^2)+(y^2))+(z^2))-1)"},
      {"x-y-z.", 0, "((x-y)-z)"},
      {"x/y*z.", 0, "((x/y)*z)"},
      {"x*y/z.", 0, "((x*y)/z)"},
      {"x-y+z.", 0, "((x-y)+z)"},
      {"x+y*z.", 0, "(x+(y*z))"},
      {"x*y^2.", 0, "(x*(y^2))"},
      {"x*(y+z)^3.", 0, "(x*((y+z)^3))"},
      {"x^2^3.", 0, "((x^2)^3)"},
      {"-x^2.", 0, "((-x)^2)"},
      {"-(x+y)^2.", 0, "((-(x+y))^2)"},
      {"-x*y.", 0, "((-x)*y)"},
      {"x*-y.", 0, "(x*(-y))"},
      {"2*-3.", 0, "(2*(-3))"},
      {"--x.", 0, "(-(-x))"},
      {"x--y.", 0, "(x-(-y))"},
      {"(x).", 0, "x"},
      {"((x)).", 0, "x"},
      {"x+y-z*x/y^2.", 0, "((x+y)-((z*x)/(y^2)))"},
      {"x^0+y^32767.", 0, "((x^0)+(y^32767))"},
      {" x \n*\n 2.5E1 .", 0, "(x*25)"},
      {"x. y", 0, "x"},
  };
  for (const ParseCase& c : cases) expect_parses(c);
}

TEST(Parser, NumberWithoutValueBecomesZero) {
  const ParseCase cases[] = {
      {"2*foo.", 0, "Identifier not found: 'foo'\n(2*0)"},
      {"X+.A.", 0, "Identifier not found: 'X'\n(0+0)"},
      {"x^.E5.", 0, "(x^0)"},
  };
  for (const ParseCase& c : cases) expect_parses(c);
}

TEST(Parser, SyntaxErrors) {
  const ParseCase cases[] = {
      {"x^-1.", 1, "Syntax error\n"},
      {"x^+2.", 1, "Syntax error\n"},
      {"x^(2).", 1, "Syntax error\n"},
      {"x^y.", 1, "Syntax error\n"},
      {"2x.", 1, "Syntax error\n"},
      {"x y.", 1, "Syntax error\n"},
      {"x", 1, "Syntax error\n"},
      {"", 1, "Syntax error\n"},
      {".", 1, "Syntax error\n"},
      {"(x.)", 1, "Syntax error\n"},
      {"(x", 1, "Syntax error\n"},
      {"x)", 1, "Syntax error\n"},
      {"x+y)", 1, "Syntax error\n"},
      {"x=y.", 1, "Syntax error\n"},
      {"x+.", 1, "Syntax error\n"},
      {"x*+y.", 1, "Syntax error\n"},
      {std::string("x+\0y.", 5), 1, "Syntax error\n"},
      {"x\x1a.", 1, "Syntax error\n"},
      // Only one line, however many errors follow.
      {"x y z ) ( = .", 1, "Syntax error\n"},
      // Scanner messages come as tokens are read, before the failure.
      {"foo bar.", 1, "Identifier not found: 'foo'\nIdentifier not found: 'bar'\nSyntax error\n"},
      {"x+ab cd", 1, "Identifier not found: 'ab'\nIdentifier not found: 'cd'\nSyntax error\n"},
  };
  for (const ParseCase& c : cases) expect_parses(c);
}

TEST(Parser, NoTokenIsReadAfterTheEnd) {
  struct FollowCase {
    std::string input;
    int result;
    std::int16_t next_token;
  };
  const FollowCase cases[] = {
      {"x. y", 0, YVAR},
      {"x.z", 0, ZVAR},
      {"x y z", 1, ZVAR},   // the error is seen at y
      {"x+y) z", 1, ZVAR},  // and here at ')'
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    ScannerInput feed(c.input);
    testing::internal::CaptureStdout();
    int result = yyparse();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.next_token, yylex());
    if (result == 0) free_tree(expression_root);
  }
}

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Every pending bracket or unary minus holds a stack entry: 147 brackets fill
// the 150 entries exactly (with state 0, x's expr and the ')'), 148 minus
// signs likewise (with state 0 and x).
TEST(Parser, StackLimits) {
  const ParseCase cases[] = {
      {repeat("(", 147) + "x" + repeat(")", 147) + ".", 0, "x"},
      {repeat("(", 148) + "x" + repeat(")", 148) + ".", 1, "Parser stack overflow\n"},
      {repeat("-", 148) + "x.", 0, repeat("(-", 148) + "x" + repeat(")", 148)},
      {repeat("-", 149) + "x.", 1, "Parser stack overflow\n"},
      // Each "x+(" holds three entries: the left operand, '+' and '('.
      {repeat("x+(", 49) + "x" + repeat(")", 49) + ".", 0,
       repeat("(x+", 49) + "x" + repeat(")", 49)},
      {repeat("x+(", 50) + "x" + repeat(")", 50) + ".", 1, "Parser stack overflow\n"},
  };
  for (const ParseCase& c : cases) expect_parses(c);
}

// The exponent is checked when the POWER node is made, right after its
// literal is read, so a later syntax error never gets reported.
TEST(ParserDeathTest, BadExponentEndsTheProgram) {
  struct ExitCase {
    std::string input;
    std::string message;
  };
  const ExitCase cases[] = {
      {"x^2.5.", "^Integer coefficients only, 2\\.5 is invalid\n$"},
      {"x^2.5 + )", "^Integer coefficients only, 2\\.5 is invalid\n$"},
      {"x^32768.", "^Integer coefficients only, 32768 is invalid\n$"},
      {"foo+x^1E5 y", "^Identifier not found: 'foo'\nInteger coefficients only, 100000 is invalid\n$"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    ScannerInput feed(c.input);
    EXPECT_EXIT(
        {
          stdout_to_stderr();
          yyparse();
        },
        testing::ExitedWithCode(1), c.message);
  }
}

// A sum of a million terms is a left-leaning chain of a million PLUS nodes.
TEST(Parser, MillionTermSum) {
  const int terms = 1000000;
  std::string input = "x";
  for (int i = 1; i < terms; ++i) input += "+x";
  input += ".";
  ScannerInput feed(input);
  ASSERT_EQ(0, yyparse());
  int plus_count = 0;
  const Node* node = expression_root;
  for (; node->kind == PLUS; node = node->left) {
    ++plus_count;
    ASSERT_EQ(1, node->right->xexp);
  }
  EXPECT_EQ(terms - 1, plus_count);
  EXPECT_EQ(1, node->xexp);
  free_tree(expression_root);
}

// A failed parse of a huge input releases what it built (the sanitizer build
// checks for leaks) without deep recursion.
TEST(Parser, MillionTermSumThenSyntaxError) {
  std::string input = "x";
  for (int i = 1; i < 1000000; ++i) input += "*x";
  input += ")";
  Parse outcome = parse(input);
  EXPECT_EQ(1, outcome.result);
  EXPECT_EQ("Syntax error\n", outcome.output);
}

// The driver skips the merging analysis unless a product or power can
// multiply summands out: a missed case would send a large product down the
// slow path, so the flag must follow the tree (signs, brackets), not the text.
TEST(Parser, NotesProductsOfSums) {
  const struct {
    const char* input;
    bool multiplies;
  } cases[] = {
      {"x + y*z - 1.", false},
      {"2*x^2*y^3.", false},
      {"(x + 1)^1 + (y + 1)^0.", false},  // exponents below 2 multiply nothing out
      {"x*(1/(y + 1)).", false},          // a quotient is no sum
      {"(x + 1)*y.", true},
      {"y*(x - 1).", true},
      {"-(x + 1)*y.", true},              // the sign binds to the sum
      {"x*--(y + z).", true},
      {"(x + 1)^2.", true},
      {"(((x + 1)*y))^3.", true},
      {"((x + 1)^1)^40.", true},          // a first power is its base: it hid the sum
      {"-(x + 1)^1*y.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(0, parse(c.input).result);
    EXPECT_EQ(c.multiplies, expression_multiplies_sums);
  }
}

}  // namespace
