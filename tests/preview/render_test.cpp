// render_test.cpp: pictures of known surfaces, checked against the areas and
// positions that geometry gives for them. Small pictures, one ray per pixel
// unless supersampling is under test, so a pixel is either surface or empty.
#include "preview/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "preview/camera.h"
#include "preview/shading.h"
#include "support/surface_coefficients.h"

namespace {

const double pi = std::acos(-1.0);

PreviewOptions small_view(double azimuth, double elevation, double radius) {
  PreviewOptions options;
  options.width = options.height = 64;
  options.radius = radius;
  options.azimuth = azimuth;
  options.elevation = elevation;
  options.supersample = false;
  options.threads = 2;
  return options;
}

Image render_text(const std::string& text, const PreviewOptions& options) {
  SurfaceCoefficients surface = surface_coefficients(text);
  return render_surface(surface.coefficients, surface.order, options);
}

Rgb pixel(const Image& image, int column, int row) {
  std::size_t at = static_cast<std::size_t>(row * image.width + column) * 3;
  const std::uint8_t* p = &image.rgb[at];
  return {p[0], p[1], p[2]};
}

bool same(Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

bool is_surface(Rgb rgb) { return !same(rgb, background_rgb) && !same(rgb, empty_ball_rgb); }

// The two sides' base colours differ most in red against blue.
bool shows_outside(Rgb rgb) { return rgb.red > rgb.blue; }

int surface_pixels(const Image& image) {
  int count = 0;
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column) count += is_surface(pixel(image, column, row));
  return count;
}

// Pixels per unit of area on the screen: the shorter side spans 2 * radius.
double pixels_per_area(const PreviewOptions& options) {
  double per_unit = std::min(options.width, options.height) / (2 * options.radius);
  return per_unit * per_unit;
}

void expect_area(const Image& image, double area, const PreviewOptions& options) {
  double want = area * pixels_per_area(options);
  EXPECT_NEAR(surface_pixels(image), want, 0.02 * want);
}

// Screen position of a pixel's centre.
double u_of(const PreviewOptions& options, int column) {
  return (column + 0.5 - 0.5 * options.width) * 2 * options.radius / std::min(options.width, options.height);
}
double v_of(const PreviewOptions& options, int row) {
  return (0.5 * options.height - row - 0.5) * 2 * options.radius / std::min(options.width, options.height);
}

const char* const sphere = "x^2 + y^2 + z^2 - 1.";

struct View {
  double azimuth, elevation;
};
const View views[] = {{0, 0}, {30, 25}, {123, -60}, {200, 90}, {-45, 10}, {300, -90}};

TEST(RenderSurface, SphereCoversTheAnalyticDiscFromEveryView) {
  for (const View& view : views) {
    SCOPED_TRACE(testing::Message() << "view " << view.azimuth << "," << view.elevation);
    PreviewOptions options = small_view(view.azimuth, view.elevation, 2);
    expect_area(render_text(sphere, options), pi, options);
  }
}

// Pixel by pixel, away from a thin band at the rim: no hole where the ray
// grazes, in square and oblong pictures, and for the squared sphere, whose
// every root is double and whose gradient vanishes on the surface.
TEST(RenderSurface, SphereMaskIsExactAndDoubleRootsDoNotVanish) {
  struct MaskCase {
    const char* text;
    int width, height;
  };
  const MaskCase cases[] = {
      {sphere, 64, 64},
      {sphere, 80, 40},   // the ball fills the shorter side
      {sphere, 30, 70},
      {"(x^2 + y^2 + z^2 - 1)^2.", 64, 64},
      {"(x^2 + y^2 + z^2 - 1)^2.", 80, 40},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.width << "x" << c.height);
    PreviewOptions options = small_view(30, 25, 2);
    options.width = c.width;
    options.height = c.height;
    Image image = render_text(c.text, options);
    int wrong = 0, wrong_side = 0;
    for (int row = 0; row < c.height; ++row)
      for (int column = 0; column < c.width; ++column) {
        double u = u_of(options, column), v = v_of(options, row), rho2 = u * u + v * v;
        if (std::fabs(rho2 - 1) < 0.01) continue;
        Rgb rgb = pixel(image, column, row);
        wrong += is_surface(rgb) != (rho2 < 1);
        wrong_side += is_surface(rgb) && !shows_outside(rgb);
      }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(0, wrong_side);  // the camera is outside: no dot of inside colour
  }
}

// P = Q^2 has the surface of Q with a vanishing gradient on it; the direction
// of the gradient just in front, 2Q grad Q, lights it as Q is lit.
// Every normal of the squared sphere comes from depths: those of the
// neighbouring samples, across the bands of rows too, or of searches near
// the rim; with one ray a pixel and with 2x2.
TEST(RenderSurface, SquaredSphereIsShadedLikeTheSphere) {
  for (bool supersample : {false, true}) {
    SCOPED_TRACE(supersample ? "2x2" : "one ray");
    PreviewOptions options = small_view(30, 25, 2);
    options.supersample = supersample;
    Image plain = render_text(sphere, options);
    Image squared = render_text("(x^2 + y^2 + z^2 - 1)^2.", options);
    int compared = 0;
    for (int i = 0; i < 64 * 64; ++i) {
      Rgb a = pixel(plain, i % 64, i / 64), b = pixel(squared, i % 64, i / 64);
      if (!is_surface(a) || !is_surface(b)) continue;
      ++compared;
      EXPECT_NEAR(a.red, b.red, 3) << i % 64 << "," << i / 64;
      EXPECT_NEAR(a.green, b.green, 3) << i % 64 << "," << i / 64;
      EXPECT_NEAR(a.blue, b.blue, 3) << i % 64 << "," << i / 64;
    }
    EXPECT_GT(compared, 700);
  }
}

// A ball of radius 0.5 about a point off the centre shows where the view
// puts that point: (right . p, up . p), worked out by hand for each view.
TEST(RenderSurface, OffCentreSphereAppearsWhereTheViewPutsIt) {
  struct PlaceCase {
    const char* text;
    View view;
    double u, v;
  };
  const PlaceCase cases[] = {
      {"(x - 1.2)^2 + y^2 + z^2 - 0.25.", {0, 0}, 0, 0},       // seen head on
      {"(x - 1.2)^2 + y^2 + z^2 - 0.25.", {90, 0}, -1.2, 0},   // from +y, +x is to the left
      {"(x - 1.2)^2 + y^2 + z^2 - 0.25.", {-90, 0}, 1.2, 0},
      {"(x - 1.2)^2 + y^2 + z^2 - 0.25.", {0, 90}, 0, -1.2},   // from above, +x is down
      {"x^2 + (y - 1.2)^2 + z^2 - 0.25.", {0, 0}, 1.2, 0},     // from +x, +y is to the right
      {"x^2 + y^2 + (z - 1.2)^2 - 0.25.", {60, 0}, 0, 1.2},    // z is up
      {"x^2 + y^2 + (z - 1.2)^2 - 0.25.", {60, 30}, 0, 1.2 * std::cos(pi / 6)},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " from " << c.view.azimuth << "," << c.view.elevation);
    PreviewOptions options = small_view(c.view.azimuth, c.view.elevation, 2);
    options.width = options.height = 128;  // the small ball spans 32 pixels
    Image image = render_text(c.text, options);
    double sum_u = 0, sum_v = 0;
    int count = 0;
    for (int row = 0; row < 128; ++row)
      for (int column = 0; column < 128; ++column)
        if (is_surface(pixel(image, column, row))) {
          sum_u += u_of(options, column);
          sum_v += v_of(options, row);
          ++count;
        }
    ASSERT_GT(count, 0);
    EXPECT_NEAR(c.u, sum_u / count, 0.03);
    EXPECT_NEAR(c.v, sum_v / count, 0.03);
    expect_area(image, pi * 0.25, options);
  }
}

// A plane through the origin, clipped to the ball, is a disc of the ball's
// radius seen at an angle: an ellipse of area pi R^2 |cos|, the cosine between
// the plane's normal and the direction to the camera. At 60 degrees it covers
// half of the ball's disc. The side facing the camera decides the colour.
TEST(RenderSurface, PlaneThroughTheOriginCoversItsProjectedDisc) {
  struct PlaneCase {
    const char* text;
    View view;
    double cosine;
    bool outside;  // whether the camera is on the side where the polynomial is positive
  };
  const PlaneCase cases[] = {
      {"x.", {60, 0}, 0.5, true},
      {"-1*x.", {60, 0}, 0.5, false},
      {"x.", {240, 0}, 0.5, false},
      {"z.", {10, 90}, 1, true},
      {"z.", {10, -90}, 1, false},
      {"x + y.", {45, 30}, std::cos(pi / 6), true},
      {"y - z.", {90, -45}, 1, true},  // the normal (0, 1, -1)/sqrt 2 points at the camera
  };
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " from " << c.view.azimuth << "," << c.view.elevation);
    PreviewOptions options = small_view(c.view.azimuth, c.view.elevation, 2);
    Image image = render_text(c.text, options);
    expect_area(image, pi * 4 * c.cosine, options);
    EXPECT_EQ(c.outside, shows_outside(pixel(image, 32, 32)));
  }
}

// Tube radius 1 about the circle of radius 2 in z = 0. From above: the
// annulus between radii 1 and 3. From the side: the rectangle |u| <= 2,
// |v| <= 1 with a half disc of radius 1 at each end, area 8 + pi.
TEST(RenderSurface, TorusLeavesItsCentreEmptyAndCoversItsRing) {
  const char* torus = "(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2).";
  PreviewOptions above = small_view(20, 90, 3.5);
  Image image = render_text(torus, above);
  expect_area(image, pi * (9 - 1), above);
  for (int row = 31; row <= 32; ++row)
    for (int column = 31; column <= 32; ++column)
      EXPECT_TRUE(same(empty_ball_rgb, pixel(image, column, row))) << column << "," << row;
  int ring = 0, ring_covered = 0;
  for (int row = 0; row < 64; ++row)
    for (int column = 0; column < 64; ++column) {
      double u = u_of(above, column), v = v_of(above, row);
      if (std::fabs(std::sqrt(u * u + v * v) - 2) > 0.5) continue;
      ++ring;
      ring_covered += is_surface(pixel(image, column, row));
    }
  EXPECT_GT(ring, 0);
  EXPECT_EQ(ring, ring_covered);
  PreviewOptions side = small_view(20, 0, 3.5);
  expect_area(render_text(torus, side), 8 + pi, side);
}

// -x^2 reads as (-x)^2: the "sphere" written with it is the hyperboloid
// y^2 + z^2 - x^2 = 1. Along the x axis it leaves the centre empty and, in
// the ball of radius 2, covers the annulus 1 <= rho^2 <= 2.5 (where its
// points reach the ball: rho^2 + x^2 = 4 with x^2 = rho^2 - 1). Written with
// -1*x^2 it is the sphere again, seen from its negative side.
TEST(RenderSurface, UnaryMinusHyperboloidDoesNotLookLikeTheSphere) {
  PreviewOptions options = small_view(0, 0, 2);
  Image hyperboloid = render_text("-x^2 - y^2 - z^2 + 1.", options);
  EXPECT_TRUE(same(empty_ball_rgb, pixel(hyperboloid, 32, 32)));
  expect_area(hyperboloid, pi * 1.5, options);
  Image negated = render_text("-1*x^2 - y^2 - z^2 + 1.", options);
  expect_area(negated, pi, options);
  EXPECT_FALSE(shows_outside(pixel(negated, 32, 32)));
  EXPECT_TRUE(shows_outside(pixel(render_text(sphere, options), 32, 32)));
}

// A polynomial of order 0 is a constant: no surface, or (for 0) every point.
TEST(RenderSurface, ConstantIsNothingOrEverything) {
  PreviewOptions options = small_view(30, 25, 2);
  EXPECT_EQ(0, surface_pixels(render_text("1.", options)));
  expect_area(render_text("0.", options), pi * 4, options);
}

TEST(RenderSurface, ArgumentsOutOfRangeGiveAnEmptyImage) {
  SurfaceCoefficients surface = surface_coefficients(sphere);
  PreviewOptions zero_width = small_view(30, 25, 2), no_radius = zero_width;
  zero_width.width = 0;
  no_radius.radius = 0;
  EXPECT_EQ(0, render_surface(surface.coefficients, surface.order, zero_width).width);
  EXPECT_EQ(0, render_surface(surface.coefficients, surface.order, no_radius).width);
  EXPECT_EQ(0, render_surface(surface.coefficients, 3, small_view(30, 25, 2)).width);  // 10 entries, not 20
  EXPECT_EQ(64, render_surface(surface.coefficients, surface.order, small_view(30, 25, 2)).width);
}

// x^34 + y^34 + z^34 = 1 is nearly the cube [-1, 1]^3; head on, its outline
// is y^34 + z^34 <= 1, of area 4 Gamma(1 + 1/34)^2 / Gamma(1 + 2/34) = 3.99455.
// Its coefficients reach 2^34 times their value at the cube in the ball.
TEST(RenderSurface, Order34RendersTheSameBytesOnAnyThreadCount) {
  const char* rounded_cube = "x^34 + y^34 + z^34 - 1.";
  PreviewOptions options = small_view(0, 0, 2);
  expect_area(render_text(rounded_cube, options), 3.99455, options);
  SurfaceCoefficients surface = surface_coefficients("(x^2 + y^2 + z^2 - 1)*(x^32 - y^16*z^16) - 0.01.");
  ASSERT_EQ(34, surface.order);
  options = small_view(30, 25, 2);
  options.supersample = true;
  options.threads = 1;
  Image one = render_surface(surface.coefficients, surface.order, options);
  options.threads = 5;
  Image five = render_surface(surface.coefficients, surface.order, options);
  EXPECT_GT(surface_pixels(one), 0);
  EXPECT_TRUE(one.rgb == five.rgb);
}

// A 2x2 pixel's quarters are the pixel centres of the same view at twice
// the size. Where the picture changes (a rim, a hit beside a miss, and the
// pixels beside them) a pixel is the mean of those four rays, each ray's
// colour clipped to the displayable range before the mean; elsewhere three
// of them are interpolated from the pixels around it, within two levels of
// that mean.
TEST(RenderSurface, SupersamplingAveragesThePixelsOfTheDoubleSize) {
  const char* torus = "(x^2 + y^2 + z^2 + 3)^2 - 16*(x^2 + y^2).";
  PreviewOptions options = small_view(30, 40, 3.2);
  options.width = 48;
  options.height = 40;
  options.supersample = true;
  Image fine_pixels = render_text(torus, options);
  options.width *= 2;
  options.height *= 2;
  options.supersample = false;
  Image double_size = render_text(torus, options);
  // Whether the quarters of pixel (column, row) mix surface and empty.
  auto at_edge = [&](int column, int row) {
    if (column < 0 || row < 0 || column >= 48 || row >= 40) return false;
    bool first = is_surface(pixel(double_size, 2 * column, 2 * row));
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        if (is_surface(pixel(double_size, 2 * column + dx, 2 * row + dy)) != first) return true;
    return false;
  };
  int blended = 0, beside_edges = 0;
  for (int row = 0; row < 40; ++row)
    for (int column = 0; column < 48; ++column) {
      bool beside_edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) beside_edge = beside_edge || at_edge(column + dx, row + dy);
      beside_edges += beside_edge;
      for (std::size_t channel = 0; channel < 3; ++channel) {
        int sum = 0, lowest = 255, highest = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            std::size_t at = static_cast<std::size_t>((2 * row + dy) * 96 + 2 * column + dx) * 3 + channel;
            int value = double_size.rgb[at];
            sum += value;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
          }
        int got = fine_pixels.rgb[static_cast<std::size_t>(row * 48 + column) * 3 + channel];
        // Each side rounds: the four bytes by up to 2 in sum, the mean by 1/2.
        if (beside_edge) ASSERT_LE(std::abs(4 * got - sum), 4) << column << "," << row;
        else ASSERT_LE(std::abs(4 * got - sum), 4 + 4 * 2) << column << "," << row;
        blended += highest - lowest > 40;
      }
    }
  EXPECT_GT(beside_edges, 300);
  EXPECT_GT(blended, 50);  // edges, where a wrong sample position would show
}

}  // namespace

namespace {

// From +x (view 0,0) y points right and z up, and x at the camera; from
// above (view 0,90) x points down and y right. Each axis's pixels sit on
// its side of the triad's centre; without --axes the corner is background.
TEST(RenderSurface, AxisTriadShowsTheAxesAsTheViewTurnsThem) {
  struct TriadCase {
    View view;
    int x_column, x_row, y_column, y_row, z_column, z_row;  // sign of the offset from the centre
  };
  const TriadCase cases[] = {{{0, 0}, 0, 0, 1, 0, 0, -1}, {{0, 90}, 0, 1, 1, 0, 0, 0}};
  for (const TriadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view.azimuth << "," << c.view.elevation);
    PreviewOptions options = small_view(c.view.azimuth, c.view.elevation, 2);
    options.width = options.height = 200;
    EXPECT_EQ(0, surface_pixels(render_text("x^2 + y^2 + z^2 - 10.", options)));
    options.axes = true;
    Image image = render_text("x^2 + y^2 + z^2 - 10.", options);
    const Rgb colours[3] = {{215, 40, 40}, {30, 150, 50}, {40, 80, 220}};
    const int want[3][2] = {{c.x_column, c.x_row}, {c.y_column, c.y_row}, {c.z_column, c.z_row}};
    double centre = 0.5 * 0.16 * 200;  // column; the row is 200 - centre
    for (int axis = 0; axis < 3; ++axis) {
      double sum_column = 0, sum_row = 0;
      int count = 0;
      for (int row = 0; row < 200; ++row)
        for (int column = 0; column < 200; ++column)
          if (same(colours[axis], pixel(image, column, row))) {
            sum_column += column + 0.5 - centre;
            sum_row += row + 0.5 - (200 - centre);
            ++count;
          }
      SCOPED_TRACE(testing::Message() << "axis " << axis);
      ASSERT_GT(count, 0);
      const double offsets[2] = {sum_column / count, sum_row / count};
      for (int i = 0; i < 2; ++i) {
        if (want[axis][i] == 0) EXPECT_NEAR(0, offsets[i], 2);
        else EXPECT_GT(want[axis][i] * offsets[i], 5);  // the line is 13 pixels long
      }
    }
  }
}

}  // namespace

namespace {

// The unit sphere's normal at screen point (u, v) is (u, v, sqrt(1 - u^2 -
// v^2)) toward the camera. Where it turns from the key light (upper left in
// front), the fill light keeps the surface at 35% of its colour or more
// (ambient light alone gave 26%).
TEST(RenderSurface, FacesTurnedFromTheKeyLightAreNotNearBlack) {
  PreviewOptions options = small_view(30, 25, 1.2);
  options.width = options.height = 96;
  Image image = render_text(sphere, options);
  const double key[3] = {-0.45, 0.60, 0.66};
  double key_length = std::sqrt(key[0] * key[0] + key[1] * key[1] + key[2] * key[2]);
  int turned_away = 0;
  for (int row = 0; row < 96; ++row)
    for (int column = 0; column < 96; ++column) {
      double u = u_of(options, column), v = v_of(options, row), rho2 = u * u + v * v;
      if (rho2 > 0.96) continue;
      double facing = (u * key[0] + v * key[1] + std::sqrt(1 - rho2) * key[2]) / key_length;
      if (facing > -0.2) continue;
      ++turned_away;
      EXPECT_GE(pixel(image, column, row).red, 0.35 * outside_colour.red * 255) << column << "," << row;
    }
  EXPECT_GT(turned_away, 300);
}

// The heart, (x^2 + 9/4 y^2 + z^2 - 1)^3 - x^2 z^3 - 9/80 y^2 z^3, is smooth,
// but its polynomial vanishes to third order along the equator z = 0,
// x^2 + 9/4 y^2 = 1, where the gradient is noise. No pixel inside the
// surface may stand out from all eight of its neighbours.
TEST(RenderSurface, NoSpeckleAlongACurveWherePVanishesToHigherOrder) {
  PreviewOptions options = small_view(60, 20, 1.6);
  options.width = options.height = 512;
  options.threads = 4;
  Image image = render_text("(x^2 + 2.25*y^2 + z^2 - 1)^3 - x^2*z^3 - 0.1125*y^2*z^3.", options);
  auto differs = [](Rgb a, Rgb b) {
    return std::abs(a.red - b.red) > 20 || std::abs(a.green - b.green) > 20 || std::abs(a.blue - b.blue) > 20;
  };
  int speckles = 0, inner = 0;
  for (int row = 1; row < 511; ++row)
    for (int column = 1; column < 511; ++column) {
      bool surrounded = true, stands_out = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          Rgb neighbour = pixel(image, column + dx, row + dy);
          surrounded = surrounded && is_surface(neighbour);
          if (dx != 0 || dy != 0) stands_out = stands_out && differs(pixel(image, column, row), neighbour);
        }
      if (!surrounded) continue;
      ++inner;
      speckles += stands_out;
    }
  EXPECT_GT(inner, 50000);
  EXPECT_EQ(0, speckles);
}

// (x^2 + y^2 + z^2 - 1)(x^32 - y^16 z^16) - 0.01 has no point in the unit
// ball and lies close to the cone x^2 = |y z| outside it. Its view
// polynomial's rounding noise near the rim of a ball of radius 3 is hundreds
// of times the polynomial, which once showed wide sheets where there is
// none. Whether each pixel's ray meets the surface is checked against P in
// its factored form, well conditioned, at many points of the chord.
TEST(RenderSurface, ShowsTheSurfaceWhereNoiseSwampsTheViewPolynomial) {
  PreviewOptions options = small_view(60, 20, 3);
  options.width = options.height = 48;
  Image image = render_text("(x^2+y^2+z^2-1)*(x^32-y^16*z^16)-0.01.", options);
  ViewFrame frame = view_frame(options.azimuth, options.elevation);
  auto p = [](const double x[3]) {
    double yz = x[1] * x[2];
    return (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 1) * (std::pow(x[0], 32) - std::pow(yz, 16)) - 0.01;
  };
  int rays = 0, wrong = 0, hits = 0;
  for (int row = 0; row < options.height; ++row)
    for (int column = 0; column < options.width; ++column) {
      double u = u_of(options, column), v = v_of(options, row), off_axis = u * u + v * v;
      if (off_axis >= 9) continue;
      double half_chord = std::sqrt(9 - off_axis);
      bool crosses = false;
      int previous = 0;
      for (int i = 0; i <= 3000 && !crosses; ++i) {
        double s = -half_chord + 2 * half_chord * i / 3000, x[3];
        for (int axis = 0; axis < 3; ++axis) x[axis] = u * frame.right[axis] + v * frame.up[axis] + s * frame.depth[axis];
        int sign = p(x) > 0 ? 1 : -1;
        crosses = previous != 0 && sign != previous;
        previous = sign;
      }
      ++rays;
      hits += crosses;
      wrong += crosses != is_surface(pixel(image, column, row));
    }
  EXPECT_GT(hits, rays / 3);
  // A ray that only grazes the surface between two points may be missed by
  // the sampling.
  EXPECT_LE(wrong, 2) << "of " << rays;
}

}  // namespace
