// trace.h: the colour seen along one ray of the picture.
#pragma once

#include "preview/ray_polynomial.h"
#include "preview/shading.h"

// The ray through (u, v) on the screen, where row holds the polynomial at
// height v and ray is scratch space. The surface is clipped to the ball of the
// given radius and left open where the ball cuts it: through the cut one sees
// the surface's other side, in the inside colour.
Colour trace_ray(const RowPolynomial& row, double u, double v, double radius, RayPolynomial& ray);
