// sample_refinement.h: where a 2x2-sampled picture needs all four rays of a
// pixel, and the colour of a pixel whose other three rays are interpolated.
// One ray a pixel is traced first, at the centre of its upper-left quarter,
// so that the rays of a pixel traced in full include it.
#pragma once

#include "preview/trace.h"

// The first rays of pixels (c, r), (c + 1, r), (c, r + 1) and (c + 1, r + 1),
// the corners of the square that holds the centres of pixel (c, r)'s other
// three quarters. pixel_size: the distance between first rays, in the units
// of their depths.
struct CornerSamples {
  const RaySample* here;
  const RaySample* right;
  const RaySample* below;
  const RaySample* diagonal;
};

// How the corners differ beyond what the rays inside the square may be
// interpolated across: not at all; in colour only (a crease, a highlight,
// a shade that turns fast); or in what they meet (a hit beside a miss, the
// ball's rim, a sheet in front of another, a normal not yet known), where
// something thinner than a pixel may lie between them too.
enum CornerChange { CORNERS_SMOOTH, CORNERS_SHADED, CORNERS_APART };

CornerChange corner_change(const CornerSamples& corners, double pixel_size);

// The first rays beyond a square's corners, on the rows and columns through
// them, where the picture has them (else null): left of here and below,
// right of right and diagonal, above here and right, below below and
// diagonal.
struct OuterSamples {
  const RaySample* left[2];   // of here, of below
  const RaySample* right[2];  // of right, of diagonal
  const RaySample* above[2];  // of here, of right
  const RaySample* beneath[2];  // of below, of diagonal
};

// Whether the colours along the square's sides bend, from one pixel to the
// next, by more than the interpolation may miss: a highlight or a crease
// narrower than a pixel between the corners shows there first.
bool colours_bend(const CornerSamples& corners, const OuterSamples& outer);

// The mean of the pixel's four quarters, three of them interpolated along
// the square's sides and across it (bilinear).
Colour interpolated_pixel(const CornerSamples& corners);
