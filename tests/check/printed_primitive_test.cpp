// printed_primitive_test.cpp: the coefficients the picture is made from are
// the written text's values. The oracle is the text itself, rounded by hand:
// "%.0f" rounds 2.5 to even, where arithmetic rounding would give 3.
#include "check/printed_primitive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algebra/expand.h"
#include "output/primitive.h"
#include "reader/parser.h"
#include "reader/scanner_input.h"

namespace {

PrintedPrimitive printed_text(const std::string& text, int digits) {
  ScannerInput feed(text);
  if (yyparse() != 0) {
    ADD_FAILURE() << "does not parse: " << text;
    return PrintedPrimitive();
  }
  TermCell* list = build_term_list(normalize(expression_root, 0));
  expression_root = nullptr;
  PrintedPrimitive printed = printed_primitive(list, digits);
  free_terms(list);
  return printed;
}

struct PrintedCase {
  const char* text;
  int digits;
  std::vector<double> want;  // a plane's x, y, z and constant
};

const PrintedCase printed_cases[] = {
    {"0.1234567*x + 0.0000004*y - 0.0000006*z - 1.", 6, {0.123457, 0, -0.000001, -1}},
    {"0.1234567*x + 0.0000004*y - 0.0000006*z - 1.", 7, {0.1234567, 0.0000004, -0.0000006, -1}},
    {"2.5*x + 3.5*y + 0.5*z + 1.", 0, {2, 4, 0, 1}},         // ties to even, as printf writes them
    {"0.1*x + 0.3*y - 0.7*z + 1.", 17, {0.1, 0.3, -0.7, 1}},  // 17 decimals read back exactly
};

TEST(PrintedPrimitive, CoefficientsAreTheValuesOfTheirText) {
  for (const PrintedCase& c : printed_cases) {
    SCOPED_TRACE(testing::Message() << c.text << " with " << c.digits << " digits");
    PrintedPrimitive printed = printed_text(c.text, c.digits);
    EXPECT_TRUE(printed.written);
    EXPECT_EQ(1, printed.order);
    EXPECT_EQ(c.want, printed.coefficients);
  }
}

TEST(PrintedPrimitive, CubicTakesTheQuarticsLayout) {
  PrintedPrimitive printed = printed_text("x^3 - 0.125.", 6);
  ASSERT_EQ(4, printed.order);
  ASSERT_EQ(35u, printed.coefficients.size());
  EXPECT_EQ(1.0, printed.coefficients[static_cast<std::size_t>(coef_index(4, 3, 0, 0))]);
  EXPECT_EQ(-0.125, printed.coefficients[static_cast<std::size_t>(coef_index(4, 0, 0, 0))]);
}

}  // namespace
