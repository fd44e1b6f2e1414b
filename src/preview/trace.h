// trace.h: the colour seen along one ray of the picture.
#pragma once

#include "preview/ray_polynomial.h"
#include "preview/run_clearance.h"
#include "preview/shading.h"

// Scratch space for one thread's rays. The rows a little below and above the
// ray's are kept for the next ray at the same height.
struct TraceScratch {
  RayPolynomial ray;
  RayPolynomial neighbour;
  RowPolynomial below, above;
  double neighbours_of = 0;  // the height whose neighbour rows those are
  bool has_neighbours = false;
};

// What every ray of a picture shares: the polynomial, the clipping ball's
// radius and the distance between neighbouring rays.
struct TraceScene {
  const ViewPolynomial* polynomial;
  double radius;
  double spacing;
};

// The ray through (u, v) on the screen, where row holds the polynomial at
// height v. The surface is clipped to the ball and left open where the ball
// cuts it: through the cut one sees the surface's other side, in the inside
// colour. clear: the halves of the chord already known to hold no root.
Colour trace_ray(const TraceScene& scene, const RowPolynomial& row, double u, double v, ClearHalves clear,
                 TraceScratch& scratch);
