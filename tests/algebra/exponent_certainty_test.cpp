// exponent_certainty_test.cpp: the exponent that the mirror finds before any
// expansion, against the one the term-by-term expansion reports, for inputs
// whose expansion reaches it quickly; each row is read both as written and
// with the parser's folding of monomials. Then when the message is certain.
#include "algebra/exponent_certainty.h"

#include <string>

#include <gtest/gtest.h>

#include "algebra/expand.h"
#include "reader/parser.h"
#include "support/parse_text.h"
#include "support/test_nodes.h"

namespace {

// Checks that an exponent past the limit is predicted from the unexpanded tree just as the real
// expansion reports it. For each folding setting a row is parsed twice: once for the prediction,
// on a tree freed right after, and once in a death-test child, where normalize must end the
// process with code 1. The predicted number is written into the expected message, so those rows
// carry no expected value. A second table fixes the number and the certain flag by hand and
// expands nothing.
ExponentOutcome outcome_of(const std::string& input) {
  Node* root = parse_text(input);
  ExponentOutcome outcome = first_exponent_past_limit(root);
  free_tree(root);
  return outcome;
}

// EXPECT_EXIT matches its pattern against stderr alone, so the redirection must come before
// normalize. The tree is not freed because normalize is expected to end the process; if it
// returned, the death test would fail.
void expand_with_stdout_on_stderr(const std::string& input) {
  Node* root = parse_text(input);
  stdout_to_stderr();
  normalize(root, 0);
}

struct MirrorCase {
  const char* input;
  const char* shape;
};

const MirrorCase mirror_cases[] = {
    {"(x^200+1)^200.", "power of a sum: a^164 is the first to pass"},
    {"(y^20000+x^17000)^2.", "b^2 at i = 0 comes before a^2"},
    {"(x^300-y)^200.", "difference"},
    {"-(x^300+1)^200.", "negated power"},
    {"(x^200+x^200+1)^200.", "operands that fold"},
    {"((x^200+1)^1)^200.", "first power of the base"},
    {"((x^100+1)^2)^200.", "power of a power"},
    {"((x^100+y)^3)^120.", "power of a power, two variables"},
    {"((x+1)*(x^100+1))^400.", "power of a product: b^400 first, level after level"},
    {"(x+1)^16384*(x+1)^16384.", "product of powers: the first pair"},
    {"(x^16000+y)*(x^16000+1)*(x^800+z).", "product of a product"},
    {"(x^100*y^20000+1)*(y^20000*x^32700).", "x is reported before y"},
    {"(y^20000+x)*(y^20000+1).", "y"},
    {"(z+1)*(x^2+1)*(z^32767+1).", "z, in a product of two sums"},
    {"(x+y+z)^30*(1+y^32767).", "the first summand with y, deep in a sum by a sum"},
    {"(y+x)^40*(x^32740+1).", "a sum by a sum, past the first pairs"},
    {"x+(x^200+1)^200-1.", "a sum done before, one left after"},
    {"(x+1)^3*(x^200+1)^200.", "a product's left operand done before"},
    {"(x^200+1)^200/x.", "a quotient after the exponent"},
    {"((x^20000)^2)^0.", "inside a power to 0"},
    {"(x^2+1)^10*(x^32767+y)-(x+1)^300.", "inside a difference"},
};

TEST(ExponentMirrorDeathTest, FindsTheExponentTheExpansionReports) {
  for (bool folds : {false, true}) {
    // Set before both parses of a row, so that the prediction and the child's expansion see the
    // same tree shape.
    parser_folds_monomials = folds;
    for (const MirrorCase& c : mirror_cases) {
      SCOPED_TRACE(testing::Message() << c.input << " (" << c.shape << ")" << (folds ? ", folded" : ""));
      int exponent = outcome_of(c.input).exponent;
      // Stops a row that has nothing to predict before it costs an expansion.
      ASSERT_GT(exponent, 32767);
      // In the first row 200 * 163 = 32600 still fits and 200 * 164 = 32800 does not. The newline
      // and $ allow no output after the message, though some may come before it.
      std::string message = "Exponent " + std::to_string(exponent) + " is out of range, 32767 is the largest\n$";
      EXPECT_EXIT(expand_with_stdout_on_stderr(c.input), testing::ExitedWithCode(1), message);
    }
  }
  parser_folds_monomials = false;
}

struct CertaintyCase {
  const char* input;
  // 0 where no exponent is predicted. A number can also come with certain false: the row with
  // 1E300 still finds 32800, but other output would precede its message.
  int exponent;
  bool certain;
  const char* why;
};

TEST(ExponentCertainty, CertainOnlyWhereNothingElseCanComeFirst) {
  const CertaintyCase cases[] = {
      {"(x^200+1)^200.", 32800, true, "a few hundred records"},
      {"(x+1)^16384*(x+1)^16384.", 32768, true, "two powers of a sum of TERMs"},
      {"((x^100+1)^2)^200.", 32800, true, "a power of a power"},
      {"(x+y+z+1)^200*x^32767.", 32967, true, "millions of records term by term before the message"},
      {"(1E300*x^200+1)^200.", 32800, false, "pow overflows, and says so, before the message"},
      {"(1E300*x^16384+1)*(1E300*x^16384+1).", 32768, false, "the product's coefficient overflows"},
      {"1/x+(x^200+1)^200.", 0, false, "a quotient before: left to the expansion"},
      {"(x+1)^300.", 0, false, "no exponent passes the limit"},
      {"x^32767.", 0, false, "the largest exponent fits"},
  };
  for (const CertaintyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " (" << c.why << ")");
    ExponentOutcome outcome = outcome_of(c.input);
    EXPECT_EQ(c.exponent, outcome.exponent);
    EXPECT_EQ(c.certain, outcome.certain);
  }
}

}  // namespace
