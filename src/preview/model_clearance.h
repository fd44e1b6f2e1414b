// model_clearance.h: rules out the halves of one ray's chord from P's own
// terms, before the ray's polynomial in view coordinates is formed, where
// each term is a power of one coordinate of the full order (x^30 + y^30 +
// z^30 - 1): along the ray such a term's Bernstein coefficients are plain
// products of powers, far cheaper than the ray's polynomial and its
// expansion, and most rays that reach the search, beside a silhouette, miss
// the surface.
#pragma once

#include "preview/model_ray.h"
#include "preview/run_clearance.h"

// Whether model_clear_halves can take the terms: every term of order 1 and
// above a power of one coordinate of degree view_order.
bool terms_are_full_powers(const ModelTerms& terms, int view_order);

// The halves of [-reach, reach] (s <= 0: before, s >= 0: after) besides
// those of known where the terms' Bernstein coefficients of degree
// view_order keep one sign beyond twice the search's noise and twice their
// own rounding errors: there the search over the ray's polynomial in view
// coordinates, where that polynomial has degree view_order, would find its
// first piece clear of its noise, so it holds no root for the search either.
// Needs terms_are_full_powers.
ClearHalves model_clear_halves(const ModelRay& ray, int view_order, double reach, ClearHalves known);
