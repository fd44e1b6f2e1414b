// summand_views.h: lazy views of the expanded tree, for the streaming walk
// (summand_walk.cpp). A view is one node of the tree that the term-by-term
// expansion would build: one TERM, or a PLUS whose two operands are views
// made when it is split. Views live in an arena that a walk cuts back as it
// pops, so memory follows the depth of the expanded tree, not its summands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "algebra/stream_plan.h"
#include "algebra/expansion.h"

enum ViewKind : std::uint8_t {
  SUMMAND_VIEW,  // one TERM: coef, code
  RANGE_VIEW,    // node ref of expansion, each summand times the chain
  SUM_VIEW,      // plan node (PLAN_SUM) plan_node
  PRODUCT_VIEW,  // a * b, each product times the chain
  REST3_VIEW,    // (a*d, (b*c, b*d)) of (a + b) * (c + d), likewise
  REST2_VIEW,    // (b*c, b*d), likewise
  SERIES_VIEW,   // t_index, (t_index-1, ... t_0) of node ref to the exponent
  TERM_VIEW,     // t_index alone of such a series, formed once the walk reaches it
  DROP_VIEW,     // the powers that t_index read, out of the cache once it is streamed
};

struct View {
  ViewKind kind;
  bool negated;
  std::int32_t ref;
  std::int32_t chain;  // RANGE, products: the outermost constant, -1 for none
  int exponent;        // SERIES
  int index;           // SERIES
  std::uint32_t a, b, c, d;
  std::uint32_t plan_node;
  const Expansion* expansion;
  double coef;
  std::uint64_t code;  // SUMMAND; otherwise added to every summand's code
  CodeReach reach;     // of its summands' codes, set by add_view
};

// A constant that a range's summands are multiplied by, innermost first.
struct ChainLink {
  std::int32_t previous;
  double coef;
};

struct Mark {
  std::size_t views;
  std::size_t chains;
};

struct Walk {
  Plan& plan;
  int depth = 0;  // of walks that materialize powers, this one included
  unsigned threads = 1;  // that may copy parts of a large product it materializes
  std::vector<View> views{};
  std::vector<ChainLink> chains{};

  Mark mark() const { return Mark{views.size(), chains.size()}; }
  void cut_back(const Mark& m) {
    views.resize(m.views);
    chains.resize(m.chains);
  }
};

// A view still to walk, with the mark that popping it cuts the arena back to.
struct Pending {
  std::uint32_t view;
  Mark mark;
  std::int32_t parent;  // materializing: the node whose link receives it, -1 for none
  bool right;           // materializing: the parent's right link, not its left
};

// A view to stream, which links into nothing.
inline Pending pending_summands(std::uint32_t view, Mark mark) {
  Pending item{};
  item.view = view;
  item.mark = mark;
  item.parent = -1;
  return item;
}

// A view to materialize into the left or right link of node parent (-1: the root).
inline Pending pending_link(std::uint32_t view, Mark mark, std::int32_t parent, bool right) {
  Pending item = pending_summands(view, mark);
  item.parent = parent;
  item.right = right;
  return item;
}

// The top of the stack, with the views made since it was pushed dropped:
// none of them is reachable from what is left to walk.
inline Pending pop_pending(Walk& w, std::vector<Pending>& stack) {
  Pending item = stack.back();
  stack.pop_back();
  w.cut_back(item.mark);
  return item;
}

// A range of a materialized expansion with no constants to multiply: two of
// them make a product that both the walk and its materialization take by
// their shapes directly.
inline bool is_plain_range(const View& v) { return v.kind == RANGE_VIEW && v.chain < 0; }

struct Halves {
  std::uint32_t first;
  std::uint32_t second;
};

// The view of a plan node's expansion, with the reference's sign.
std::uint32_t plan_view(Walk& w, PlanRef ref);

// The two operands of a view that is a PLUS, left first.
Halves split_view(Walk& w, std::uint32_t index);

// The two operands of a SERIES_VIEW for the streaming walk, which meets t_0
// first: t_index as a TERM_VIEW, formed only once the walk reaches it, so
// that the powers a term reads are made when they are streamed.
Halves split_series_late(Walk& w, std::uint32_t index);

// The term a TERM_VIEW stands for, formed as the series' split forms it.
std::uint32_t formed_term(Walk& w, std::uint32_t index);

// Takes the powers that the term of a TERM_VIEW or DROP_VIEW reads out of
// the cache. A term streamed alone is the one reader of its powers: no
// other term of its series reads a^i or b^(N-i), and powers of a and b are
// made from powers of nodes below them. A power wanted again all the same
// is made again, with the same values.
void drop_term_powers(Walk& w, std::uint32_t index);

// The DROP_VIEW of the term of a TERM_VIEW.
std::uint32_t drop_view(Walk& w, std::uint32_t term);

// Term t_i of the series of (a + b)^n over two single summands a and b,
// each term one summand: C(n, i) * (a^i * b^(n-i)), the inner product
// first, then the binomial times it, then the sign; and its code.
double summand_series_term(double a, double b, int n, int i, bool negated);
std::uint64_t summand_series_code(std::uint64_t a, std::uint64_t b, int n, int i);

// The chain's constants, innermost first, into out; -1 when more than room.
int chain_constants(const Walk& w, std::int32_t chain, double* out, int room);

// value times the chain's constants, innermost first.
double chained_value(const Walk& w, std::int32_t chain, double value);

// The powers of nodes of the root's base (where the root is a power of a
// materialized sum) that the root's series reads: every node under the
// base's root to every exponent from 2 to the root's, children before their
// parents, the larger child's subtree before the smaller's, a node's largest
// powers first, so that the longest start first.
// Formed into the cache, walks of several shares read each of them instead
// of each forming them all.
struct SeriesPower {
  std::int32_t ref;
  int exponent;
};
std::vector<SeriesPower> series_powers(const Plan& plan);
// The power's arrays, reserved for all its summands but not yet written.
std::unique_ptr<Expansion> series_power_room(const Plan& plan, const SeriesPower& power);
// Forms the power into the cache, in room where the room is given.
void form_series_power(Plan& plan, const SeriesPower& power, std::unique_ptr<Expansion> room);

// Materializes the view at root: its summands left to right and its shape.
void collect_expansion(Walk& w, std::uint32_t root, Expansion& out);
