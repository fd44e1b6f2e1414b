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
// exactly; a highlight or a crease between the corners bends it.
TEST(ColoursBend, OnlyWhereTheShadeIsNotStraight) {
  RaySample here = hit(1, 0.40), right = hit(1, 0.50), below = hit(1, 0.40), diagonal = hit(1, 0.50);
  RaySample ramp_left = hit(1, 0.30), ramp_right = hit(1, 0.60), peak_right = hit(1, 0.45);
  CornerSamples corners = {&here, &right, &below, &diagonal};
  OuterSamples straight = {{&ramp_left, &ramp_left}, {&ramp_right, &ramp_right}, {&here, &right}, {&below, &diagonal}};
  EXPECT_FALSE(colours_bend(corners, straight));
  OuterSamples peaked = straight;
  peaked.right[1] = &peak_right;
  EXPECT_TRUE(colours_bend(corners, peaked));
  OuterSamples at_the_border = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
  EXPECT_FALSE(colours_bend(corners, at_the_border));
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
