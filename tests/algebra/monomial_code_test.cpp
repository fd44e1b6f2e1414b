// monomial_code_test.cpp: codes by x and codes by total degree must both add
// as the exponents do, within their box, and give back the exponents coded.
#include "algebra/monomial_code.h"

#include <gtest/gtest.h>

namespace {

// Exponents up to 4, 5 and 6; degrees up to 15.
MonomialCode by_x() {
  MonomialCode code{};
  code.dense = true;
  code.x_scale = 6 * 7;
  code.y_scale = 7;
  code.size = 5 * 6 * 7;
  return code;
}

MonomialCode by_degree() {
  MonomialCode code{};
  code.dense = true;
  code.by_degree = true;
  code.x_scale = 5 * 6;
  code.y_scale = 6;
  code.size = 16 * 5 * 6;
  return code;
}

struct Exponents {
  int x, y, z;
};

TEST(MonomialCode, CodesAddAndGiveBackTheirExponents) {
  // Pairs whose sums reach each corner of the box, and one at its origin.
  const Exponents pairs[][2] = {
      {{0, 0, 0}, {0, 0, 0}}, {{1, 2, 3}, {3, 3, 3}}, {{4, 0, 0}, {0, 5, 0}},
      {{0, 0, 6}, {4, 5, 0}}, {{2, 1, 0}, {2, 4, 6}}, {{0, 5, 1}, {1, 0, 2}},
  };
  for (const MonomialCode& code : {by_x(), by_degree(), packed_code()}) {
    for (const auto& pair : pairs) {
      const Exponents& a = pair[0];
      const Exponents& b = pair[1];
      const Exponents sum{a.x + b.x, a.y + b.y, a.z + b.z};
      std::uint64_t added = code_of(code, a.x, a.y, a.z) + code_of(code, b.x, b.y, b.z);
      EXPECT_EQ(code_of(code, sum.x, sum.y, sum.z), added) << code.by_degree << " " << sum.x << sum.y << sum.z;
      if (code.dense) {
        EXPECT_LT(added, code.size);
      }
      MergedMonomial back = merged_monomial(code, added, 0.5);
      EXPECT_EQ(monomial_key(static_cast<std::int16_t>(sum.x), static_cast<std::int16_t>(sum.y),
                             static_cast<std::int16_t>(sum.z)),
                back.key)
          << code.by_degree << " " << sum.x << sum.y << sum.z;
    }
  }
}

// By degree, every code of a lower total degree comes before every code of
// a higher one, which is what lets a run of codes be a run of degrees.
TEST(MonomialCode, CodesByDegreeRunByTotalDegree) {
  const MonomialCode code = by_degree();
  EXPECT_LT(code_of(code, 4, 5, 0), code_of(code, 0, 0, 10));
  EXPECT_LT(code_of(code, 0, 0, 9), code_of(code, 1, 0, 9));
  EXPECT_EQ(code_of(code, 0, 0, 10), 10 * code.x_scale);
}

}  // namespace
