// surface_extent.h: where the surface P = 0 lies, for the warnings about a
// picture and for a ball chosen to hold the surface.
// Both look along rays from the origin in a fixed set of directions (a
// Fibonacci lattice of 16384 points, the axes and the diagonals), each ray
// met exactly by Bernstein subdivision; a part of the surface that no such
// ray meets, narrower than about 1/35 of its distance from the origin, is
// not seen.
#pragma once

#include <vector>

// coefficients as for render_surface: count(order) entries at coef_index.
// True when every coefficient but the constant term is zero.
bool is_constant_polynomial(const std::vector<double>& coefficients, int order);

// True when some sampled ray meets the surface within the ball of the radius
// about the origin (a point where P only touches zero counts).
bool surface_within(const std::vector<double>& coefficients, int order, double radius);

// The radius of a ball that just holds the surface: 5% beyond the farthest
// point seen. 0 when the surface is not bounded (P's terms of the highest
// degree vanish, or change sign, in some direction; so odd orders always),
// when no ray meets it, or when it reaches beyond 10^6.
double holding_radius(const std::vector<double>& coefficients, int order);

// The radius --radius auto stands for: holding_radius, or fallback where
// that is 0.
double auto_radius(const std::vector<double>& coefficients, int order, double fallback);
