// option_text_test.cpp: the option readers accept whole values in range and
// nothing else, and leave their outputs alone on a refusal.
#include "preview/option_text.h"

#include <gtest/gtest.h>

namespace {

// Every row goes through the parser with both outputs preset to -1, a number no accepted row
// yields, so one comparison per output checks the parsed value on success and the untouched preset
// on refusal.
TEST(OptionText, Size) {
  struct SizeCase {
    const char* text;
    // When false, the width and height in the row are mere filler: the checks expect -1 instead.
    bool ok;
    int width, height;
  };
  const SizeCase cases[] = {
      {"512x512", true, 512, 512}, {"64x48", true, 64, 48},   {"1x8192", true, 1, 8192},
      {"0x5", false, 0, 0},        {"5x0", false, 0, 0},      {"8193x5", false, 0, 0},
      {"99999999999999999999x5", false, 0, 0},  // must not wrap around
      {"5X5", false, 0, 0},        {"5x", false, 0, 0},       {"x5", false, 0, 0},
      {"5x5x5", false, 0, 0},      {" 5x5", false, 0, 0},     {"+5x5", false, 0, 0},
      {"5x-5", false, 0, 0},       {"5", false, 0, 0},        {"", false, 0, 0},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Declared inside the loop so that no row sees an earlier row's result. In "5x0" the width
    // alone is readable, yet it must still be -1 afterwards.
    int width = -1, height = -1;
    EXPECT_EQ(c.ok, parse_size(c.text, width, height));
    EXPECT_EQ(c.ok ? c.width : -1, width);
    EXPECT_EQ(c.ok ? c.height : -1, height);
  }
}

TEST(OptionText, View) {
  struct ViewCase {
    const char* text;
    bool ok;
    double azimuth, elevation;
  };
  // Elevation includes both ends, -90 and 90, while azimuth is not wrapped: 720 must come back as
  // 720, not 0. "1e999" is too large for a double and has to be refused, not returned as infinity.
  const ViewCase cases[] = {
      {"30,25", true, 30, 25},      {"-45.5,90", true, -45.5, 90}, {"720,-90", true, 720, -90},
      {"0,0", true, 0, 0},          {"1e1,2", true, 10, 2},        {"30,90.5", false, 0, 0},
      {"30,-91", false, 0, 0},      {"30", false, 0, 0},           {"30,", false, 0, 0},
      {",25", false, 0, 0},         {"30, 25", false, 0, 0},       {"30,25,1", false, 0, 0},
      {"nan,0", false, 0, 0},       {"inf,0", false, 0, 0},        {"1e999,0", false, 0, 0},
      {"30;25", false, 0, 0},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.text);
    double azimuth = -1, elevation = -1;
    EXPECT_EQ(c.ok, parse_view(c.text, azimuth, elevation));
    // Exact comparison of doubles works here because the accepted values, such as -45.5 and 10,
    // have exact binary forms.
    EXPECT_EQ(c.ok ? c.azimuth : -1, azimuth);
    EXPECT_EQ(c.ok ? c.elevation : -1, elevation);
  }
}

TEST(OptionText, RadiusAndThreads) {
  // One text feeds both parsers, each with its own verdict: "2.5" is a radius but no thread count,
  // and "1025" is a radius but one above the largest thread count accepted.
  struct NumberCase {
    const char* text;
    bool radius_ok;
    double radius;
    bool threads_ok;
    int threads;
  };
  // The radius has a lower limit above zero, since "1e-7" is refused though positive; at the top
  // 1e6 still passes and 1.5e6 does not.
  const NumberCase cases[] = {
      {"3", true, 3, true, 3},           {"2.5", true, 2.5, false, 0},     {"1024", true, 1024, true, 1024},
      {"1025", true, 1025, false, 0},    {"0", false, 0, false, 0},        {"-2", false, 0, false, 0},
      {"1e-7", false, 0, false, 0},      {"1e6", true, 1e6, false, 0},     {"1.5e6", false, 0, false, 0},
      {"3x", false, 0, false, 0},        {"", false, 0, false, 0},         {" 3", false, 0, false, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    double radius = -1;
    int threads = -1;
    EXPECT_EQ(c.radius_ok, parse_radius(c.text, radius));
    EXPECT_EQ(c.radius_ok ? c.radius : -1, radius);
    EXPECT_EQ(c.threads_ok, parse_threads(c.text, threads));
    EXPECT_EQ(c.threads_ok ? c.threads : -1, threads);
  }
}

}  // namespace
