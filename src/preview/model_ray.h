// model_ray.h: a ray's polynomial about a point of it, formed from the
// primitive's own terms in model coordinates. The ray's polynomial in view
// coordinates is expanded about the middle of the chord, and near the rim
// of the ball its rounding noise, set by the terms' magnitudes there, can
// swamp the polynomial; expanded afresh about the point itself, the noise is
// that of the terms' magnitudes near the point.
#pragma once

#include "preview/model_gradient.h"
#include "preview/ray_polynomial.h"

// The ray through (u, v) on the screen, for a polynomial whose terms are few.
struct ModelRay {
  const ModelTerms* terms;
  const ViewFrame* frame;
  double u, v;
};

// coef[k] for k <= degree: the coefficient of t^k of P(o + (origin + t) *
// depth), o = u * right + v * up.
void expand_about(const ModelRay& ray, double origin, int degree, double coef[]);

// The sum of the terms' magnitudes with every coordinate at its largest
// magnitude for |t| <= reach: the rounding errors of expand_about's
// coefficients, and of any sum of them weighted by at most reach^k, are
// relative to it.
double magnitude_about(const ModelRay& ray, double origin, double reach);
