// trace.h: the colour seen along one ray of the picture.
#pragma once

#include "preview/first_root.h"
#include "preview/model_gradient.h"
#include "preview/ray_polynomial.h"
#include "preview/run_clearance.h"
#include "preview/shading.h"

// Scratch space for one thread's rays. The rows one step below and above a
// ray's are kept for the next ray at the same height.
struct TraceScratch {
  RayPolynomial ray;
  RayPolynomial neighbour;
  RowPolynomial below, above;
  double neighbours_of = 0;  // the height whose neighbour rows those are
  bool has_neighbours = false;
};

// What every ray of a picture shares: the polynomial (in view coordinates,
// and its terms in model coordinates where they give the gradient more
// cheaply), the view, the clipping ball's radius, the distance between
// neighbouring samples (along a row and from one row to the next), the
// step of the searches for depths beside a ray where the samples' depths do
// not give its normal, and whether the terms rule out halves of a ray's
// chord before its search (see rays_cleared_by_terms).
struct TraceScene {
  const ViewPolynomial* polynomial;
  const ModelTerms* model;
  const ViewFrame* frame;
  double radius;
  double spacing;
  double search_step;
  bool terms_clear_halves;
};

// Whether the model's terms rule out halves of the rays' chords
// (model_clear_halves) for the search over this view polynomial: each term
// a power of one coordinate of its order, every ray's polynomial of that
// degree, and the order high enough for the test to cost less than the
// searches it spares.
bool rays_cleared_by_terms(const ViewPolynomial& polynomial, const ModelTerms& model);

// What the ray through (u, v) meets first. Where P's gradient there is
// noise, the colour waits for the depths of the rays around it.
struct RaySample {
  Colour colour;
  bool hit;            // the surface, within the ball
  bool awaits_normal;  // colour is not set yet
  bool crosses;        // P changes sign there: s is exact to the depth resolution
  double s;            // the depth of the hit
  double t;            // a depth a little in front of it, where P is clear of noise
  int front_sign;      // P's sign there
};

// The ray through (u, v) on the screen, where row holds the polynomial at
// height v. The surface is clipped to the ball and left open where the ball
// cuts it: through the cut one sees the surface's other side, in the inside
// colour. clear: the halves of the chord already known to hold no root.
// guess: a depth near the hit expected (from the rays before it on the row),
// where the refinement of a crossing starts; no_guess for none.
RaySample trace_sample(const TraceScene& scene, const RowPolynomial& row, double u, double v, ClearHalves clear,
                       double guess, TraceScratch& scratch);

// The samples one spacing to the left, right, below and above, where the
// caller has them; a null one is searched for.
struct NeighbourSamples {
  const RaySample* left;
  const RaySample* right;
  const RaySample* below;
  const RaySample* above;
};

// The colour of a sample that awaits its normal: from the slopes of the
// depth map between its neighbours.
Colour finish_sample(const TraceScene& scene, const RowPolynomial& row, double u, double v,
                     const RaySample& sample, const NeighbourSamples& neighbours, TraceScratch& scratch);
