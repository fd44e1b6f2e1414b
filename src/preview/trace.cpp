// trace.cpp: clip the ray to the ball, find the first root, shade it.
// Where P's gradient vanishes on the surface (a squared factor, a grazing
// ray, a curve where P vanishes to higher order, like the heart's equator)
// the gradient at the root is noise; there the normal comes from the depths
// of the neighbouring rays, which stay exact: those of the picture where
// the caller has them, since searching afresh is most of the cost where
// noise swamps P over wide stretches.
#include "preview/trace.h"

#include <cmath>
#include <cstddef>

#include "preview/model_clearance.h"

namespace {

// Depth resolution: 2^-24 of the ball's diameter, far below a pixel, and
// within the 2^40 ratio that first_root accepts.
double min_width_for(double radius) { return std::ldexp(2 * radius, -24); }

// The ray through (u, v) in P's own terms, where they are few.
const ModelRay* model_ray(const TraceScene& scene, double u, double v, ModelRay& store) {
  if (scene.model->terms.empty()) return nullptr;
  store = {scene.model, scene.frame, u, v};
  return &store;
}

// The first root along the ray through (u, v), or false; a half that clear
// rules out is not searched. P's terms, where they allow it, rule out more
// halves before the ray's polynomial is formed: a half they rule out is one
// whose first piece the search would find clear, and a search that leaves
// out such a half takes the same steps on the other, so the hit is the same.
bool first_hit(const TraceScene& scene, const RowPolynomial& row, double u, double v, double radius, ClearHalves clear,
               double guess, RayPolynomial& ray, double& s, bool& crosses) {
  double off_axis = u * u + v * v;
  if (off_axis >= radius * radius || (clear.before && clear.after)) return false;
  double half_chord = std::sqrt(radius * radius - off_axis);
  ModelRay store;
  const ModelRay* model = model_ray(scene, u, v, store);
  if (scene.terms_clear_halves) {
    clear = model_clear_halves(*model, scene.polynomial->order, half_chord, clear);
    if (clear.before && clear.after) return false;
  }
  restrict_to_ray(row, u, ray);
  return first_root(ray, clear.before ? 0 : -half_chord, clear.after ? 0 : half_chord, min_width_for(radius), s,
                    crosses, model, guess);
}

// The sign of q a little in front of the root, where it is clear of noise,
// or 0 when no such point lies within a tenth of the radius.
int sign_in_front(const RayPolynomial& ray, double s, double radius, double& t) {
  for (double back = 1.0 / 4096; back <= 0.1; back *= 4) {
    t = s - back * radius;
    double value = ray_value(ray, t);
    if (std::fabs(value) > 4 * ray_noise(ray, std::fabs(t))) return value > 0 ? 1 : -1;
  }
  return 0;
}

// P's gradient at (u, v, s), from the model's terms where they are few.
void gradient_at(const TraceScene& scene, const RowPolynomial& row, const RayPolynomial& ray, double u, double v,
                 double s, double gradient[3]) {
  if (!scene.model->terms.empty()) model_gradient(*scene.model, *scene.frame, u, v, s, gradient);
  else view_gradient(row, ray, u, s, gradient);
}

// A depth beside the ray's counts within this many steps of it; beyond lies
// another sheet, or the rim.
constexpr double same_sheet = 6;

// The slope ds/du (or ds/dv) from the depths a step h to each side, when at
// least one side meets the surface near the ray's depth.
struct Side {
  bool hit;
  double s;
};

bool slope_from(Side before, Side after, double s, double h, double& slope) {
  if (before.hit && after.hit) slope = (after.s - before.s) / (2 * h);
  else if (after.hit) slope = (after.s - s) / h;
  else if (before.hit) slope = (s - before.s) / h;
  return before.hit || after.hit;
}

// Only the depths near s are searched: far cheaper than the whole chord, and
// a sheet in front of the ray's does not count.
Side side_hit(const TraceScene& scene, const RowPolynomial& row, double u, double v, double s, double h, double radius,
              RayPolynomial& ray) {
  Side side = {false, 0};
  double off_axis = u * u + v * v;
  if (off_axis >= radius * radius) return side;
  double half_chord = std::sqrt(radius * radius - off_axis);
  double low = std::fmax(-half_chord, s - same_sheet * h), high = std::fmin(half_chord, s + same_sheet * h);
  if (low >= high) return side;
  restrict_to_ray(row, u, ray);
  bool crosses = false;
  ModelRay store;
  side.hit = first_root(ray, low, high, min_width_for(radius), side.s, crosses, model_ray(scene, u, v, store));
  return side;
}

// The slopes from the depths that rays a step h to each side find near s,
// searched afresh; false where neither side of u or of v meets the sheet.
bool slopes_from_searches(const TraceScene& scene, const RowPolynomial& row, double u, double v, double s,
                          double h, TraceScratch& scratch, double& slope_u, double& slope_v) {
  double r = scene.radius;
  Side left = side_hit(scene, row, u - h, v, s, h, r, scratch.neighbour);
  Side right = side_hit(scene, row, u + h, v, s, h, r, scratch.neighbour);
  if (!slope_from(left, right, s, h, slope_u)) return false;
  if (!scratch.has_neighbours || scratch.neighbours_of != v) {
    restrict_to_row(*scene.polynomial, v - h, scratch.below);
    restrict_to_row(*scene.polynomial, v + h, scratch.above);
    scratch.neighbours_of = v;
    scratch.has_neighbours = true;
  }
  Side below = side_hit(scene, scratch.below, u, v - h, s, h, r, scratch.neighbour);
  Side above = side_hit(scene, scratch.above, u, v + h, s, h, r, scratch.neighbour);
  return slope_from(below, above, s, h, slope_v);
}

// The slope between the first hits of two neighbours a step h to each side,
// where both lie on the sheet and the depth map is smooth across: the two
// one-sided slopes agree. Elsewhere (a rim, a crease, another sheet in
// front, a depth that noise moved) the searches with their shorter step
// decide.
bool smooth_slope(const RaySample* before, const RaySample* after, double s, double h, double& slope) {
  constexpr double disagreement = 0.1;
  if (before == nullptr || after == nullptr || !before->hit || !after->hit) return false;
  double from_before = (s - before->s) / h, to_after = (after->s - s) / h;
  if (std::fabs(to_after - from_before) > disagreement * (1 + std::fabs(from_before) + std::fabs(to_after)))
    return false;
  slope = (after->s - before->s) / (2 * h);
  return true;
}

}  // namespace

bool rays_cleared_by_terms(const ViewPolynomial& polynomial, const ModelTerms& model) {
  // Below this order a ray's own search, about order^2, costs about what the
  // terms' test costs (x^20 + y^20 + z^20 - 1: 6% more instructions with
  // it, x^26 2% fewer, x^34 6% fewer).
  constexpr int cheaper_from_order = 26;
  // A ray's coefficient of s^order is the view polynomial's, the same on
  // every ray.
  bool full_degree = polynomial.coef[static_cast<std::size_t>(polynomial.order)] != 0;
  return polynomial.order >= cheaper_from_order && full_degree && terms_are_full_powers(model, polynomial.order);
}

RaySample trace_sample(const TraceScene& scene, const RowPolynomial& row, double u, double v, ClearHalves clear,
                       double guess, TraceScratch& scratch) {
  RaySample sample = {colour_of(background_rgb), false, false, false, 0, 0, 0};
  if (u * u + v * v >= scene.radius * scene.radius) return sample;
  bool crosses = false;
  sample.hit = first_hit(scene, row, u, v, scene.radius, clear, guess, scratch.ray, sample.s, crosses);
  if (!sample.hit) {
    sample.colour = colour_of(empty_ball_rgb);
    return sample;
  }
  double gradient[3] = {0, 0, 0};
  if (crosses) {
    sample.crosses = true;
    gradient_at(scene, row, scratch.ray, u, v, sample.s, gradient);
    sample.colour = surface_colour(gradient);
    return sample;
  }
  // For P = Q^2 the gradient in front, 2Q grad Q, still faces as Q does:
  // the fallback at the rim, where the neighbours miss.
  sample.t = sample.s;
  sample.front_sign = sign_in_front(scratch.ray, sample.s, scene.radius, sample.t);
  sample.awaits_normal = sample.front_sign != 0;
  sample.colour = surface_colour(gradient);
  return sample;
}

Colour finish_sample(const TraceScene& scene, const RowPolynomial& row, double u, double v,
                     const RaySample& sample, const NeighbourSamples& neighbours, TraceScratch& scratch) {
  // The normal of the depth map s(u, v), (-s_u, -s_v, 1), turned to where P
  // grows: against depth when P is positive in front.
  double s = sample.s, slope_u = 0, slope_v = 0, gradient[3];
  bool found = (smooth_slope(neighbours.left, neighbours.right, s, scene.spacing, slope_u) &&
                smooth_slope(neighbours.below, neighbours.above, s, scene.spacing, slope_v)) ||
               slopes_from_searches(scene, row, u, v, s, scene.search_step, scratch, slope_u, slope_v);
  if (found) {
    double sign = sample.front_sign > 0 ? -1 : 1;
    gradient[0] = -sign * slope_u;
    gradient[1] = -sign * slope_v;
    gradient[2] = sign;
  } else {
    if (scene.model->terms.empty()) restrict_to_ray(row, u, scratch.ray);
    gradient_at(scene, row, scratch.ray, u, v, sample.t, gradient);
  }
  return surface_colour(gradient);
}
