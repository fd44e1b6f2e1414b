// sample_refinement.h: where a 2x2-sampled picture needs all four rays of a
// pixel, and the colour of a pixel whose other three rays are interpolated.
// One ray a pixel is traced first, at the centre of its upper-left quarter,
// so that the rays of a pixel traced in full include it.
#pragma once

#include "preview/trace.h"

// The first rays of pixels (c, r), (c + 1, r), (c, r + 1) and (c + 1, r + 1),
// the corners of the square that holds the centres of pixel (c, r)'s other
// three quarters.
struct CornerSamples {
  const RaySample* here;
  const RaySample* right;
  const RaySample* below;
  const RaySample* diagonal;
};

// How the corners differ beyond what the rays inside the square may be
// interpolated across: not at all; in colour only (a crease, a highlight,
// a shade that turns fast, the ball's rim); or in what they meet (a hit
// beside a miss, a fold or a sheet in front of another, a normal not yet
// known), where something thinner than a pixel may lie between them too.
enum CornerChange { CORNERS_SMOOTH, CORNERS_SHADED, CORNERS_APART };

// pixel_size: the distance between first rays, in the units of their depths.
CornerChange corner_change(const CornerSamples& corners, double pixel_size);

// Whether the colours bend at a first ray, from the ray before it to the
// one after it in its row or column (null where the picture has none), by
// more than the interpolation may miss: a highlight or a crease narrower
// than a pixel between two rays shows there first. A square whose corners
// do not bend and do not change may be interpolated across.
bool colours_bend(const RaySample* before, const RaySample& sample, const RaySample* after);

// The mean of the pixel's four quarters, three of them interpolated along
// the square's sides and across it (bilinear).
Colour interpolated_pixel(const CornerSamples& corners);
