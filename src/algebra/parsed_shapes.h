// parsed_shapes.h: what the exponent mirror (exponent_certainty.cpp) knows of
// each parsed node that the term-by-term run expands before the first
// exponent past the limit: its exponents and shape, its TERMs, and bounds on
// the records its expansion holds, by the rules of that file's proof (7).
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "algebra/summand_count.h"
#include "model/limits.h"
#include "model/node.h"

// Exponent bounds saturate here, far above anything a product of two powers
// of 16-bit exponents reaches.
constexpr std::int64_t exponent_cap = std::int64_t{1} << 40;
// A record count that saturated: the memory is not proven.
constexpr std::uint64_t unknown_records = count_limit;

inline std::int64_t capped_exponent(std::int64_t value) { return std::min(value, exponent_cap); }

inline bool passes_limit(const std::int64_t* h) {
  return h[0] > largest_exponent || h[1] > largest_exponent || h[2] > largest_exponent;
}

// The records of an expansion of count TERMs: the TERMs and the PLUS nodes.
std::uint64_t records_of(std::uint64_t count);

// Records allocated by expand_product of expanded parts of these TERM counts:
// a TERM by a sum distributes with three records a PLUS.
std::uint64_t product_allocations(std::uint64_t left_count, std::uint64_t right_count);

struct ParsedShape {
  std::int64_t highest[3];  // the largest exponent of x, y, z over its TERMs
  bool single;              // one TERM, of these exponents
  std::int64_t monomial[3];
  std::uint64_t count;  // TERMs, saturating
  std::uint64_t peak;   // records live above its start while expanding it, or unknown_records
  bool sum_of_terms;    // a sum of single TERMs: its PLUS nodes are its parsed sums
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

// TERMs of a^e for a part of n TERMs; 1 for e = 0.
std::uint64_t powered_count(std::uint64_t n, int e);

// The terms of a series from i = 0 to last with their nodes: the sum of
// |a^i| + |b^(e-i)| + 8, the b side taken over every i <= e.
std::uint64_t series_records(std::uint64_t ka, std::uint64_t kb, int last, int e);

// Of expand_power of a parsed sum of TERMs to each exponent up to the
// largest asked for: the records live above its start at most, and the
// largest of those up to each exponent. A single TERM has no table.
struct PowerTable {
  std::vector<std::uint64_t> peak;
  std::vector<std::uint64_t> peak_up_to;
};

struct PowerTables {
  const ShapeTable& shapes;
  std::unordered_map<const Node*, PowerTable> tables;
  int largest;
  std::size_t entries;
  bool too_large;  // past the entries the mirror allows itself
};

// Tables for every parsed sum within the sum at root.
PowerTables power_tables(const ShapeTable& shapes, const Node* root, int largest);

// The table of the sum below node, null for a single TERM.
const PowerTable* table_of(const PowerTables& t, const Node* node);

// 0 for a null table.
std::uint64_t peak_at(const PowerTable* table, int e);
std::uint64_t peak_up_to(const PowerTable* table, int e);
