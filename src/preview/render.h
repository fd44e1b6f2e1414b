// render.h: renders the surface where a primitive's polynomial is zero, as a
// picture, by casting one ray per sample and intersecting it exactly.
#pragma once

#include <vector>

#include "preview/image.h"

struct PreviewOptions {
  int width = 512;
  int height = 512;
  // The surface is clipped to the ball of this radius about the origin, which
  // fills the shorter side of the picture.
  double radius = 3.0;
  // Degrees; the camera looks from (cos e cos a, cos e sin a, sin e), z up.
  double azimuth = 60.0;
  double elevation = 20.0;
  int threads = 0;  // 0: the hardware's count
  bool supersample = true;  // 2x2 rays a pixel where the picture changes, interpolated elsewhere
  bool axes = false;  // an axis triad in the lower left corner
};

// coefficients: the array of the primitive of the given order (0 to 34),
// count(order) entries with x^i y^j z^k at coef_index(order, i, j, k), as the
// primitive writer lays them out (a cubic as order 4). The bytes depend only
// on the arguments, never on the number of threads. An empty image (width 0)
// comes back for arguments out of range: a wrong count of coefficients, a
// width or height below 1, a radius not above 0.
Image render_surface(const std::vector<double>& coefficients, int order, const PreviewOptions& options);
