// primitive_test.cpp: the order, coefficient positions and every primitive
// layout, compared as whole text. Lists are built by hand, in the order the
// term list would give them.
#include "output/primitive.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "algebra/term_list.h"
#include "model/node.h"
#include "support/test_nodes.h"

namespace {

// x^9/y, a summand that has no place in the primitive.
Node* quotient() { return make_node(DIVIDE, make_term(1, 9, 0, 0), make_term(1, 0, 1, 0)); }

// The text of write_primitive, checked against that of
// write_and_free_primitive on copies of the terms.
std::string written(const std::vector<Node*>& terms) {
  // The copies are taken first, while the terms are still whole: each of the two writers gets a
  // list of its own nodes, and the first list is released before the second is written.
  std::vector<Node*> copies;
  for (const Node* term : terms) copies.push_back(copy_tree(term));
  TermCell* list = list_of(terms);
  testing::internal::CaptureStdout();
  write_primitive(list);
  // Text still in the stdio buffer must reach the captured stream before the capture ends.
  std::fflush(stdout);
  std::string text = testing::internal::GetCapturedStdout();
  free_terms(list);
  testing::internal::CaptureStdout();
  // This call releases the list itself, so no free_terms follows it.
  write_and_free_primitive(list_of(copies));
  std::fflush(stdout);
  EXPECT_EQ(text, testing::internal::GetCapturedStdout());
  return text;
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Lines come back without their newline, and a newline at the very end adds no empty line, so the
// size is the number of lines written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The numbers between "<" and ">", in the order written.
std::vector<std::string> coefs_of(const std::string& text) {
  // Reads from the first "<" to the first ">", across line breaks. That suits QUARTIC and POLY,
  // which have one pair of brackets; of a QUADRIC's three rows it would see the first. An
  // omitted-term comment ahead of the primitive holds no brackets and is passed over.
  std::size_t open = text.find('<');
  std::istringstream stream(text.substr(open + 1, text.find('>') - open - 1));
  std::vector<std::string> numbers;
  for (std::string number; stream >> number;) numbers.push_back(number);
  return numbers;
}

// The nodes are made with the case and released by written, so a case can be written once.
struct WriteCase {
  const char* name;
  std::vector<Node*> terms;
  std::string want;
};

TEST(WritePrimitive, CompleteOutput) {
  // In the full quadric the first row takes array positions 0, 4 and 7 (the squares), the second
  // 1, 2 and 5 (the mixed products), the third 3, 6 and 8 (x, y, z), and the constant is position
  // 9. So x*z, at position 2 with coefficient 3, is the second number of the second row. In the
  // quartic, x^4, y^4 and z^4 stand at 0, 20 and 30, each first on its line of ten.
  const WriteCase cases[] = {
      {"plane", {make_term(2, 1, 0, 0), make_term(3, 0, 1, 0), make_term(-1, 0, 0, 1), make_term(4, 0, 0, 0)},
       "PLANE <2.000000 3.000000 -1.000000> 4.000000 END_PLANE\n"},
      {"sphere", {make_term(1, 2, 0, 0), make_term(1, 0, 2, 0), make_term(1, 0, 0, 2), make_term(-1, 0, 0, 0)},
       "QUADRIC <1.000000 1.000000 1.000000>\n"
       "        <0.000000 0.000000 0.000000>\n"
       "        <0.000000 0.000000 0.000000> -1.000000\n"
       "END_QUADRIC\n"},
      // Coefficient k+1 on the monomial at position k shows where each one goes.
      {"full quadric",
       {make_term(1, 2, 0, 0), make_term(2, 1, 1, 0), make_term(3, 1, 0, 1), make_term(4, 1, 0, 0), make_term(5, 0, 2, 0), make_term(6, 0, 1, 1),
        make_term(7, 0, 1, 0), make_term(8, 0, 0, 2), make_term(9, 0, 0, 1), make_term(10, 0, 0, 0)},
       "QUADRIC <1.000000 5.000000 8.000000>\n"
       "        <2.000000 3.000000 6.000000>\n"
       "        <4.000000 7.000000 9.000000> 10.000000\n"
       "END_QUADRIC\n"},
      {"constant is a polynomial of order 0, not a plane", {make_term(5, 0, 0, 0)}, "POLY 0\n   <5.000000 >\nEND_POLY\n"},
      {"empty list", {}, "POLY 0\n   <0.000000 >\nEND_POLY\n"},
      {"only a quotient", {quotient()}, " { Omitting term: (x^9/y)} \nPOLY 0\n   <0.000000 >\nEND_POLY\n"},
      {"quartic", {make_term(1, 4, 0, 0), make_term(1, 0, 4, 0), make_term(1, 0, 0, 4), make_term(-1, 0, 0, 0)},
       "QUARTIC\n   <1.000000 " + repeat("0.000000 ", 9) + "\n    " + repeat("0.000000 ", 10) +
           "\n    1.000000 " + repeat("0.000000 ", 9) +
           "\n    1.000000 0.000000 0.000000 0.000000 -1.000000 > STURM\nEND_QUARTIC\n"},
      {"comments in list order, before the primitive, order unchanged by them",
       {quotient(), make_node(NEGATE, make_term(1, 0, 0, 1), nullptr), make_term(2, 1, 0, 0), make_term(-0.0000001, 0, 0, 0)},
       " { Omitting term: (x^9/y)} \n { Omitting term: (-z)} \n"
       "PLANE <2.000000 0.000000 0.000000> -0.000000 END_PLANE\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, written(c.terms));
  }
}

// Order 3 has no layout of its own: the terms are placed as in order 4, which has 5*6*7/6 = 35
// positions. Ten numbers to a line make four lines, six with the opening and closing words.
TEST(WritePrimitive, CubicIsWrittenAsQuartic) {
  std::string text = written({make_term(2, 3, 0, 0), make_term(-1, 0, 1, 2), make_term(7, 0, 0, 0)});
  std::vector<std::string> lines = lines_of(text);
  // The sizes are asserted, not just expected, because the lines and numbers are indexed below.
  ASSERT_EQ(6u, lines.size());
  EXPECT_EQ("QUARTIC", lines[0]);
  EXPECT_EQ("END_QUARTIC", lines[5]);
  std::vector<std::string> coefs = coefs_of(text);
  ASSERT_EQ(35u, coefs.size());
  // x^3 at 3, y*z^2 at 27, the constant at 34 (order 4 positions); the quartic
  // positions, like every other, hold zero.
  for (std::size_t position = 0; position < 35; ++position) {
    SCOPED_TRACE(testing::Message() << "position " << position);
    const char* want = position == 3 ? "2.000000" : position == 27 ? "-1.000000" : position == 34 ? "7.000000" : "0.000000";
    EXPECT_EQ(want, coefs[position]);
  }
}

// The array a renderer takes is the one the writer writes: with 17 decimals
// every written number reads back as its element. (Quartics and POLY write
// the array in its own order; planes and quadrics pick from it.)
TEST(CoefficientArray, HoldsWhatTheWriterWrites) {
  // A cubic, an order 5 with a quotient to leave out, and a constant: none is of order 1 or 2,
  // whose layouts do not follow the array. The values 0.1 and -1/3 need 17 significant digits to
  // read back, which 17 decimals give them; 1e-9 keeps nine, enough for so short a decimal.
  const std::vector<std::vector<Node*>> lists = {
      {make_term(2, 3, 0, 0), make_term(-1, 0, 1, 2), make_term(7, 0, 0, 0)},
      {quotient(), make_term(0.1, 5, 0, 0), make_term(-1.0 / 3.0, 0, 2, 1), make_term(1e-9, 0, 0, 0)},
      {make_term(-2.5, 0, 0, 0)},
  };
  for (const std::vector<Node*>& terms : lists) {
    TermCell* list = list_of(terms);
    int order = primitive_order(list);
    // The array and the text are made from the same list, so neither step may change or release
    // it; it is freed at the end of the loop.
    std::vector<double> coefs = coefficient_array(list, order);
    testing::internal::CaptureStdout();
    write_primitive(list, 17);
    std::fflush(stdout);
    std::vector<std::string> written_coefs = coefs_of(testing::internal::GetCapturedStdout());
    SCOPED_TRACE(testing::Message() << "order " << order);
    ASSERT_EQ(written_coefs.size(), coefs.size());
    // Exact equality is meant: the decimals written must read back as the very same double.
    for (std::size_t i = 0; i < coefs.size(); ++i) EXPECT_EQ(coefs[i], std::strtod(written_coefs[i].c_str(), nullptr));
    free_terms(list);
  }
}

TEST(CoefficientArray, CubicTakesQuarticPositions) {
  TermCell* list = list_of({make_term(2, 3, 0, 0), make_term(-1, 0, 1, 2), make_term(7, 0, 0, 0)});
  // The order is already raised from 3 to 4 here, and the array must be asked for with that raised
  // order.
  ASSERT_EQ(4, primitive_order(list));
  std::vector<double> coefs = coefficient_array(list, 4);
  ASSERT_EQ(35u, coefs.size());
  for (std::size_t position = 0; position < coefs.size(); ++position)
    EXPECT_EQ(position == 3 ? 2.0 : position == 27 ? -1.0 : position == 34 ? 7.0 : 0.0, coefs[position]);
  free_terms(list);
}

// Order 5 has 6*7*8/6 = 56 coefficients: five full lines of ten and one of six, which with POLY 5
// and END_POLY make eight lines. The first line of numbers opens with the bracket, the others with
// four spaces, and the constant, at position 55, closes the last.
TEST(WritePrimitive, OrderFiveLayout) {
  std::string text = written({make_term(1, 5, 0, 0), make_term(3, 0, 0, 0)});
  std::vector<std::string> lines = lines_of(text);
  ASSERT_EQ(8u, lines.size());
  EXPECT_EQ("POLY 5", lines[0]);
  EXPECT_EQ("   <1.000000 " + repeat("0.000000 ", 9), lines[1]);
  for (std::size_t line = 2; line <= 5; ++line) EXPECT_EQ("    " + repeat("0.000000 ", 10), lines[line]);
  EXPECT_EQ("    " + repeat("0.000000 ", 5) + "3.000000 >", lines[6]);
  EXPECT_EQ("END_POLY", lines[7]);
}

TEST(WritePrimitive, LargestOrders) {
  struct OrderCase {
    int n, coefs;
  };
  // The counts are (n+1)(n+2)(n+3)/6, as 35*36*37/6 = 7770 for order 34, the largest that is
  // written.
  const OrderCase cases[] = {{6, 84}, {30, 5456}, {31, 5984}, {32, 6545}, {33, 7140}, {34, 7770}};
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.n);
    std::string text = written({make_term(1, 0, c.n, 0), make_term(-1, 0, 0, 0)});
    std::vector<std::string> coefs = coefs_of(text);
    ASSERT_EQ(static_cast<std::size_t>(c.coefs), coefs.size());
    // y^n follows every monomial with x in it: count(n-1) of them.
    EXPECT_EQ("1.000000", coefs[static_cast<std::size_t>(c.n * (c.n + 1) * (c.n + 2) / 6)]);
    EXPECT_EQ("-1.000000", coefs.back());
    std::vector<std::string> lines = lines_of(text);
    EXPECT_EQ("POLY " + std::to_string(c.n), lines.front());
    // The division rounds up to whole lines of ten, and 2 adds the opening and closing lines: 84
    // coefficients take 9 + 2 = 11, and 7770 take 777 + 2 = 779.
    EXPECT_EQ(static_cast<std::size_t>((c.coefs + 9) / 10 + 2), lines.size());
  }
}

TEST(MaxDegree, CountsTermsOnly) {
  struct DegreeCase {
    const char* name;
    std::vector<Node*> terms;
    int want;
  };
  // The degree is the sum of a term's three exponents: x*y*z^2 gives 4 and outranks x^3. A summand
  // that is not a TERM counts for nothing, so the quotient leaves 0 in spite of its x^9.
  const DegreeCase cases[] = {
      {"empty list", {}, 0},
      {"quotient of high degree", {quotient()}, 0},
      {"highest total, not highest exponent", {make_term(1, 3, 0, 0), make_term(1, 1, 1, 2), make_term(1, 0, 0, 0)}, 4},
      // 16-bit arithmetic would wrap 40000 to a negative order that passes the limit.
      {"past 16 bits", {make_term(1, 20000, 20000, 0)}, 40000},
      {"all three at the 16-bit limit", {make_term(1, 32767, 32767, 32767)}, 98301},
  };
  for (const DegreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TermCell* list = list_of(c.terms);
    EXPECT_EQ(c.want, max_degree(list));
    free_terms(list);
  }
}

TEST(CoefIndex, PositionsOfOrdersOneTwoAndFour) {
  struct IndexCase {
    int n, i, j, k, want;
  };
  // Positions count the monomials that come earlier, higher powers of x first, then of y, then of
  // z. For x*y^3 in order 4 these are 1 with x^4, 3 with x^3 and 6 with x^2, so it stands at 10.
  const IndexCase cases[] = {
      {1, 1, 0, 0, 0},  {1, 0, 1, 0, 1},  {1, 0, 0, 1, 2},  {1, 0, 0, 0, 3},  {2, 2, 0, 0, 0},  {2, 1, 1, 0, 1},
      {2, 1, 0, 1, 2},  {2, 1, 0, 0, 3},  {2, 0, 2, 0, 4},  {2, 0, 1, 1, 5},  {2, 0, 1, 0, 6},  {2, 0, 0, 2, 7},
      {2, 0, 0, 1, 8},  {2, 0, 0, 0, 9},  {4, 3, 0, 0, 3},  {4, 2, 2, 0, 4},  {4, 1, 3, 0, 10}, {4, 1, 0, 0, 19},
      {4, 0, 4, 0, 20}, {4, 0, 1, 0, 29}, {4, 0, 0, 4, 30}, {4, 0, 0, 0, 34},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.n << " x^" << c.i << " y^" << c.j << " z^" << c.k);
    EXPECT_EQ(c.want, coef_index(c.n, c.i, c.j, c.k));
  }
}

TEST(CoefIndex, DescendingOrderFillsEveryPosition) {
  // Enumerating the monomials in descending lexicographic order must visit
  // positions 0, 1, 2, ... with none skipped or repeated.
  for (int n = 0; n <= max_order; ++n) {
    SCOPED_TRACE(testing::Message() << "order " << n);
    int want = 0;
    for (int i = n; i >= 0; --i)
      for (int j = n - i; j >= 0; --j)
        for (int k = n - i - j; k >= 0; --k) ASSERT_EQ(want++, coef_index(n, i, j, k));
    // After the loops want is the number of monomials visited, which must be the size of the
    // array: 3*4*5/6 = 10 for order 2.
    EXPECT_EQ((n + 1) * (n + 2) * (n + 3) / 6, want);
  }
}

// Writes what the statement prints to stdout onto stderr, where a death test looks.
TEST(WritePrimitiveDeathTest, OrderAboveLimit) {
  // The wanted text is a regular expression anchored at both ends, so output before or after the
  // message fails the match too.
  struct LimitCase {
    const char* name;
    std::vector<Node*> terms;
    const char* want;
  };
  // The quotient shows that no comment line comes before the message.
  const LimitCase cases[] = {
      {"order 35", {quotient(), make_term(1, 0, 35, 0)},
       "^Polynomial is of order 35, this would require more memory\nthat can be handled at one time\\.\n$"},
      {"order 40000", {quotient(), make_term(1, 20000, 20000, 0), make_term(1, 0, 0, 0)},
       "^Polynomial is of order 40000, this would require more memory\nthat can be handled at one time\\.\n$"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TermCell* list = list_of(c.terms);
    // The death test's child starts with a copy of the stdio buffer. Text left in it would come
    // out on the child's standard error ahead of the message and break the anchored match.
    std::fflush(stdout);
    EXPECT_EXIT(
        {
          stdout_to_stderr();
          write_primitive(list);
        },
        testing::ExitedWithCode(1), c.want);
    // The child ends inside write_primitive with its own copy of the list, so the parent still has
    // this one to release.
    free_terms(list);
  }
}

// The second term, 2*x^-1*y, has total degree 0 and does not raise the order above the 1 that x
// gives. Its comment reads 2*y because an exponent below zero prints nothing.
TEST(WritePrimitive, UnplaceableTermBecomesComment) {
  // Exponents the expansion never makes: kept out of the array, and shown.
  EXPECT_EQ(" { Omitting term: 2*y} \nPLANE <1.000000 0.000000 0.000000> 0.000000 END_PLANE\n",
            written({make_term(1, 1, 0, 0), make_term(2, -1, 1, 0)}));
}

}  // namespace
