// parsed_shapes.h: what the exponent mirror (exponent_certainty.cpp) knows of
// each parsed node that the term-by-term run expands before the first
// exponent past the limit: its exponents and shape, by the rules of that
// file's proof (1 and 5).
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "model/limits.h"
#include "model/node.h"

// Exponent bounds saturate here, far above anything a product of two powers
// of 16-bit exponents reaches.
constexpr std::int64_t exponent_cap = std::int64_t{1} << 40;

inline std::int64_t capped_exponent(std::int64_t value) { return std::min(value, exponent_cap); }

inline bool passes_limit(const std::int64_t* h) {
  return h[0] > largest_exponent || h[1] > largest_exponent || h[2] > largest_exponent;
}

struct ParsedShape {
  std::int64_t highest[3];  // the largest exponent of x, y, z over its TERMs
  bool single;              // one TERM, of these exponents
  std::int64_t monomial[3];
};

using ShapeTable = std::unordered_map<const Node*, ParsedShape>;

// The shape of a TERM leaf, which the table leaves out.
ParsedShape leaf_shape(const Node* term);
const ParsedShape& shape_in(const ShapeTable& shapes, const Node* node, ParsedShape& leaf);

// Walks the tree in normalize's order and records the shape of every node
// up to the first whose expansion has an exponent past the limit, which it
// returns; null when no node has one or a quotient comes first.
const Node* shapes_up_to_limit(const Node* root, ShapeTable& shapes);

// A sign or a first power leaves a sum as it is.
const Node* sum_below_wrappers(const Node* node);
