// primitive_text_test.cpp: the writer's four forms read back, each number at
// the position coef_index gives its monomial; and texts that hold no whole
// primitive. The pictures of all four forms are compared byte for byte with
// polyprim-check --png in server_test.py.
#include "studio/primitive_text.h"

#include <gtest/gtest.h>

#include "output/primitive.h"

namespace {

struct Monomial { int i, j, k; double coef; };

struct ReadCase {
  const char* text;
  int order;
  std::vector<Monomial> nonzero;  // every other coefficient is 0
};

const ReadCase read_cases[] = {
    {"PLANE <1.000000 -2.000000 0.500000> -1.250000 END_PLANE\n", 1,
     {{1, 0, 0, 1}, {0, 1, 0, -2}, {0, 0, 1, 0.5}, {0, 0, 0, -1.25}}},
    // x^2 y^2 z^2 / xy xz yz / x y z and the constant, as the writer lays them out
    {"QUADRIC <1.000000 2.000000 3.000000>\n        <4.000000 5.000000 6.000000>\n"
     "        <7.000000 8.000000 9.000000> 10.000000\nEND_QUADRIC\n", 2,
     {{2, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 2, 3}, {1, 1, 0, 4}, {1, 0, 1, 5}, {0, 1, 1, 6},
      {1, 0, 0, 7}, {0, 1, 0, 8}, {0, 0, 1, 9}, {0, 0, 0, 10}}},
    // comment lines of omitted summands come first
    {" { Omitting term: x/y} \nPOLY 0\n   <-3.500000 >\nEND_POLY\n", 0, {{0, 0, 0, -3.5}}},
    {"POLY 5\n   <2.0 0 0 0 0 0 0 0 0 0 \n    0 0 0 0 0 0 0 0 0 0 \n    0 0 0 0 0 0 0 0 0 0 \n"
     "    0 0 0 0 0 0 0 0 0 0 \n    0 0 0 0 0 0 0 0 0 0 \n    0 0 0 0 0 -1.0 >\nEND_POLY\n", 5,
     {{5, 0, 0, 2}, {0, 0, 0, -1}}},
};

TEST(PrimitiveText, EachNumberAtItsMonomialsPosition) {
  for (const ReadCase& c : read_cases) {
    SCOPED_TRACE(c.text);
    PrintedPrimitive printed = read_primitive_text(c.text);
    ASSERT_TRUE(printed.written);
    EXPECT_EQ(c.order, printed.order);
    std::vector<double> expected(printed.coefficients.size(), 0.0);
    for (const Monomial& m : c.nonzero) expected.at(static_cast<std::size_t>(coef_index(c.order, m.i, m.j, m.k))) = m.coef;
    EXPECT_EQ(expected, printed.coefficients);
  }
}

TEST(PrimitiveText, QuarticHoldsThirtyFiveNumbers) {
  std::string text = "QUARTIC\n   <";
  for (int k = 0; k < 35; ++k) text += std::to_string(k) + ".000000 ";
  PrintedPrimitive printed = read_primitive_text(text + "> STURM\nEND_QUARTIC\n");
  ASSERT_TRUE(printed.written);
  EXPECT_EQ(4, printed.order);
  ASSERT_EQ(35u, printed.coefficients.size());
  EXPECT_EQ(34.0, printed.coefficients[34]);
  EXPECT_EQ(1.0, printed.coefficients[static_cast<std::size_t>(coef_index(4, 3, 1, 0))]);
}

TEST(PrimitiveText, NoWholePrimitive) {
  const char* texts[] = {
      "",
      "Syntax error\n{ Failed to parse the expression }\n",
      "PLANE <1.000000 0.000000 0.000000> END_PLANE\n",        // a number short
      "PLANE <1.000000 0.000000 0.000000> -1.000000\n",        // cut before its end
      "POLY 35\n   <1 >\nEND_POLY\n",                            // beyond the largest order
      "  PLANE <1 0 0> 0 END_PLANE\n",                           // not at a line's start
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_primitive_text(text).written);
  }
}

}  // namespace
