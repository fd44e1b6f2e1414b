// limits.h: the numbers that the reader, the expansions, the term list and
// the writer must agree on, each stated once; the others derive from them.
#pragma once

// Exponents are signed 16-bit: the largest that a TERM can hold.
constexpr int largest_exponent = 32767;
// The first exponent that no TERM can hold; bounds saturate here.
constexpr int exponent_limit = largest_exponent + 1;

// The largest order that the writer lays out; above it comes the order
// message. It is also the largest power of a sum whose binomial coefficients
// are exact in 32 bits (C(34, 17) fits, C(35, 17) does not).
constexpr int max_order = 34;

// A TERM whose coefficient is smaller than this in magnitude is negligible.
constexpr double prune_threshold = 1e-10;
