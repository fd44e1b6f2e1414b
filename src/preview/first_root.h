// first_root.h: the smallest root of a ray's polynomial inside an interval.
#pragma once

#include <limits>

#include "preview/model_ray.h"
#include "preview/ray_polynomial.h"

// No depth to start the refinement from: it starts at the bracket's middle.
constexpr double no_guess = std::numeric_limits<double>::quiet_NaN();

// Finds the smallest s in [low, high] where q(s) = 0, to within min_width.
// Sub-intervals are ruled out only when every Bernstein coefficient is clear
// of rounding noise, so a double root (a grazing ray, a squared factor) is
// found like any other. crosses tells whether q was seen to change sign there;
// otherwise q is within rounding noise of zero across an interval of min_width
// about the root, or across one of up to 256 min_width that starts at it.
// Needs high - low <= 2^40 * min_width.
// model, where not null, is the same ray in P's own terms: a piece that the
// ray's coefficients leave undecided, their noise a fair share of them, is
// expanded from those terms, with the far smaller noise of the terms there.
// guess, where it lies inside the bracket of the isolated root (the depth a
// neighbouring ray found), is where the refinement starts instead of the
// bracket's middle: the same root to within min_width, in fewer steps. It
// has no say in which root is first.
bool first_root(const RayPolynomial& ray, double low, double high, double min_width, double& root,
                bool& crosses, const ModelRay* model = nullptr, double guess = no_guess);
