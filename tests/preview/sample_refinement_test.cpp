// sample_refinement_test.cpp: which squares of first rays may be
// interpolated across, and what the interpolation gives.
#include "preview/sample_refinement.h"

#include <gtest/gtest.h>

namespace {

RaySample hit(double s, double red, double green = 0.5, double blue = 0.5) {
  return {{red, green, blue}, true, false, true, s, s, 1};
}

RaySample miss(double grey) { return {{grey, grey, grey}, false, false, false, 0, 0, 0}; }

// One corner differs from three equal ones; the pixel is 0.01 wide.
TEST(CornerChange, TellsAnEdgeFromAShadeFromNothing) {
  RaySample awaiting = hit(1, 0.5);
  awaiting.awaits_normal = true;
  struct Case {
    const char* name;
    RaySample odd;
    CornerChange want;
  };
  const Case cases[] = {
      {"the same", hit(1, 0.5), CORNERS_SMOOTH},
      {"a face turned from the camera, 5 pixels deeper", hit(1.05, 0.5), CORNERS_SMOOTH},
      {"a shade 20 levels brighter", hit(1, 0.5 + 20.0 / 255), CORNERS_SMOOTH},
      {"a shade 30 levels brighter", hit(1, 0.5 + 30.0 / 255), CORNERS_SHADED},
      {"another sheet, 10 pixels deeper", hit(1.1, 0.5), CORNERS_APART},
      {"a miss", miss(0.5), CORNERS_APART},
      {"a normal not yet known", awaiting, CORNERS_APART},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaySample same = hit(1, 0.5);
    EXPECT_EQ(c.want, corner_change({&same, &same, &same, &c.odd}, 0.01));
    EXPECT_EQ(c.want, corner_change({&c.odd, &same, &same, &same}, 0.01));
  }
  RaySample empty = miss(0.9), outside = miss(1.0);
  EXPECT_EQ(CORNERS_SMOOTH, corner_change({&empty, &empty, &empty, &empty}, 0.01));
  EXPECT_EQ(CORNERS_SHADED, corner_change({&empty, &outside, &empty, &outside}, 0.01));  // the ball's rim
}

// A shade that changes at a steady rate, however fast, is interpolated
// exactly; a highlight or a crease between the rays bends it. Where a
// neighbour is missing (the picture's border) nothing bends.
TEST(ColoursBend, OnlyWhereTheShadeIsNotStraight) {
  struct Case {
    double before, here, after;
    bool bends;
  };
  const Case cases[] = {
      {0.30, 0.30, 0.30, false},
      {0.10, 0.40, 0.70, false},                   // 76 levels a pixel, straight
      {0.40, 0.40 + 1.5 / 255, 0.40, false},       // a second difference of 3 levels
      {0.40, 0.40 + 3.0 / 255, 0.40 + 9.0 / 255, false},
      {0.40, 0.40 + 3.0 / 255, 0.40, true},        // a second difference of 6 levels
      {0.40, 0.45, 0.40, true},                    // a highlight's peak
      {0.20, 0.40, 0.45, true},                    // a crease
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " " << c.here << " " << c.after);
    RaySample before = hit(1, c.before), here = hit(1, c.here), after = hit(1, c.after);
    EXPECT_EQ(c.bends, colours_bend(&before, here, &after));
    EXPECT_FALSE(colours_bend(nullptr, here, &after));
    EXPECT_FALSE(colours_bend(&before, here, nullptr));
    RaySample green = hit(1, 0.5, c.before), green_here = hit(1, 0.5, c.here), green_after = hit(1, 0.5, c.after);
    EXPECT_EQ(c.bends, colours_bend(&green, green_here, &green_after));
  }
}

// Corners at (0, 0), (1, 0), (0, 1) and (1, 1) pixels, of a colour
// bilinear in x and y: the quarters' mean is the colour at the pixel's
// centre, a quarter of a pixel right of and below its first ray.
TEST(InterpolatedPixel, IsTheMeanOfTheBilinearQuarters) {
  auto colour_at = [](double x, double y) { return hit(1, 0.2 + 0.4 * x + 0.2 * y, 0.9 - 0.3 * x * y, 0.5); };
  RaySample here = colour_at(0, 0), right = colour_at(1, 0), below = colour_at(0, 1), diagonal = colour_at(1, 1);
  Colour got = interpolated_pixel({&here, &right, &below, &diagonal});
  EXPECT_NEAR(0.2 + 0.4 * 0.25 + 0.2 * 0.25, got.red, 1e-12);
  EXPECT_NEAR(0.9 - 0.3 * 0.25 * 0.25, got.green, 1e-12);  // bilinear: x y is interpolated exactly too
  EXPECT_NEAR(0.5, got.blue, 1e-12);
}

}  // namespace
