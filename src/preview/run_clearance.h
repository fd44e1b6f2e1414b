// run_clearance.h: rules out the surface for a whole run of rays in a row at
// once, before any ray is traced: most rays of a bounded surface in the ball
// miss it, and one bivariate test there replaces a search along each ray.
#pragma once

#include <vector>

#include "preview/ray_polynomial.h"

// Whether the rays' polynomials are proved to hold no root for s <= 0
// (before) and for s >= 0 (after), within the ball.
struct ClearHalves {
  bool before;
  bool after;
};

// clear[i] for the ray at u[i] on the row at height v, the u increasing. A
// half is marked clear only where the row's polynomial keeps one sign, clear
// of rounding noise, over a box of u and s that holds the chords of a run of
// those rays; the others are left false.
void clear_halves_of_row(const RowPolynomial& row, double v, double radius, const std::vector<double>& u,
                         std::vector<ClearHalves>& clear);
