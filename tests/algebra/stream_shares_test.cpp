// stream_shares_test.cpp: the share estimate against the exact number of
// summands per code. A product of n planes in x, y, z and a constant has
// n! / (a! b! c! (n-a-b-c)!) summands of the monomial x^a y^b z^c, so each
// share's true part of the work is known without walking it.
#include "algebra/stream_shares.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "algebra/stream_expand.h"
#include "algebra/tree_facts.h"
#include "support/parse_text.h"

namespace {

double factorial(std::uint64_t n) {
  double f = 1;
  for (std::uint64_t k = 2; k <= n; ++k) f *= static_cast<double>(k);
  return f;
}

// Summands of the product of `planes` planes whose monomial has the code.
double summands_of_code(const MonomialCode& code, std::uint64_t c, std::uint64_t planes) {
  std::uint64_t x = c / code.x_scale;
  std::uint64_t y = c % code.x_scale / code.y_scale;
  std::uint64_t z = c % code.y_scale;
  if (x + y + z > planes) return 0;
  return factorial(planes) / (factorial(x) * factorial(y) * factorial(z) * factorial(planes - x - y - z));
}

std::string product_of_planes(int planes) {
  std::string input;
  for (int k = 0; k < planes; ++k) input += std::string(k == 0 ? "" : "*") + "(0.9*x+1.1*y-0.7*z+1.3)";
  return input + ".";
}

// 12 planes: 2197 codes, a bucket of the estimate per code; 17 and 20 planes:
// 5832 and 9261 codes, two and three codes a bucket. The operands of 9
// planes are materialized, the planes above them estimated as products.
TEST(StreamShares, EachShareHoldsItsPartOfTheSummands) {
  struct Case {
    int planes;
    std::vector<double> parts;
  };
  const Case cases[] = {
      {12, {1, 1, 1, 1}},
      {12, {3, 3, 1, 1}},
      {17, {1, 1, 1, 1}},
      {17, {2.2, 2.2, 1.8, 0.2}},
      {20, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.planes) + " planes, " + std::to_string(c.parts.size()) + " shares");
    Node* root = parse_text(product_of_planes(c.planes));
    ASSERT_NE(nullptr, root);
    TreeFacts facts = analyse_tree(root);
    Plan plan;
    plan.code = streaming_code(facts);
    plan.materialize_below = materialize_limit(facts.root.count);
    build_plan(root, plan);
    free_tree(root);
    ASSERT_TRUE(plan.code.dense);

    std::vector<std::uint64_t> bounds = share_bounds(plan, c.parts);
    ASSERT_EQ(c.parts.size() + 1, bounds.size());
    EXPECT_EQ(0u, bounds.front());
    EXPECT_EQ(plan.reach[plan.root.index].high + 1, bounds.back());
    double total_parts = 0;
    for (double part : c.parts) total_parts += part;
    double total = 1;
    for (int k = 0; k < c.planes; ++k) total *= 4;
    for (std::size_t s = 0; s + 1 < bounds.size(); ++s) {
      ASSERT_LT(bounds[s], bounds[s + 1]);
      double held = 0;
      for (std::uint64_t code = bounds[s]; code < bounds[s + 1]; ++code)
        held += summands_of_code(plan.code, code, static_cast<std::uint64_t>(c.planes));
      // The cuts fall between buckets and the products' buckets are off by
      // at most one each: a few hundredths either way.
      EXPECT_NEAR(c.parts[s] / total_parts, held / total, 0.04) << "share " << s;
    }
  }
}

}  // namespace
