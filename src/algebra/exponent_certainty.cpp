// exponent_certainty.cpp: a lazy mirror of the term-by-term expansion that
// follows it only into the parts that can form an exponent past the limit,
// and the proof that the run ends with the message for that exponent.
//
// Why the exponent is the one the expansion reports.
// Write L for largest_exponent and E(n) for normalize(n, f). Signs move only
// coefficients, so the shape of E(n) and every exponent formed do not depend
// on f. Exponents are formed, and checked x first, only where a product of
// two TERMs (multiply_terms) or a power of a TERM (raise_term) is made; the
// check reports the first of x, y, z that passes L.
// 1. Without quotients E(n) is a tree of PLUS over TERMs, and h_v(n), the
//    largest exponent of v over its TERMs, is exact: a sum takes the larger,
//    a product the sum (every pair of TERMs is formed, the two maximisers
//    among them), a power e >= 1 e times (the series term a^e or b^e holds
//    the maximiser to the e-th), e = 0 gives 0, and a fold keeps exponents.
// 2. The exponents that a node's own rewrite forms, once its operands are
//    expanded, are at most h_v(n), and for a product or a power e >= 2 one
//    of them is h_v(n) (the maximisers' pair; the raise or the pair that
//    forms the maximiser to the e-th); sums, signs and powers 0 and 1 form
//    none. So the rewrite of a node forms an exponent past L exactly when
//    some h_v(n) passes L. normalize expands operands left before right and
//    a node after its operands, so the first parsed node X in that order
//    whose h passes L is where the first such exponent is formed, after
//    every node before it has been expanded with all exponents within L.
//    The walk stops at X, as the facts walk does.
// 3. X is a product or a power (a sum forms no exponent). For a product of
//    expanded P and Q, expand_product forms the pairs in a fixed order: TERM
//    by TERM at once; TERM L by PLUS(a, b) as L*a then L*b; PLUS(a, b) by R as
//    a*R then b*R; two sums as a*c, a*d, b*c, b*d. The part for P' and Q'
//    forms every pair of their TERMs, so by 1 it passes L exactly when
//    h_v(P') + h_v(Q') > L for some v; the first part that does holds the
//    first such exponent, and the walk descends into it, down to a pair of
//    TERMs whose sum is the value reported.
// 4. For a power e >= 2 of an expanded PLUS(a, b), expand_power forms, for
//    i = 0 to e, a^i and then b^(e-i), and only then the products of the
//    series. a^0 forms nothing; a^i passes L exactly when i * h_v(a) > L for
//    some v, so if e * h(b) passes, b^e at i = 0 is first; otherwise the
//    first i >= 2 with i * h_v(a) > L (one exists, as e * h passes) is, since
//    b^(e-i) <= b^e stays within. The series products never run: some power
//    passes first. A power of a TERM is one raise_term, e times its exponents.
// 5. The walk needs, of each expanded part, its h and its top: a TERM with its
//    exponents, or PLUS(left, right). They follow the rewrites exactly: a
//    parsed sum is PLUS of its operands' expansions unless both are single
//    TERMs of equal exponents (the fold); E(-a) is E(a), E(B^1) is E(B)
//    (walked again, it does not change: no PLUS of an expansion has two TERM
//    operands of equal exponents), E(B^0) a TERM of exponents 0; a product's
//    top is given by the four cases of 3 (L by a sum is PLUS(L*a, L*b), two
//    sums PLUS(a*c, PLUS(a*d, PLUS(b*c, b*d)))); the series of (a + b)^e is
//    PLUS(t_e, PLUS(t_e-1, ... PLUS(t_1, t_0))) with t_i of the shape of
//    a^i * b^(e-i) (the factor C(e, i) is a TERM and keeps the shape), the
//    innermost pair folded when both are TERMs of equal exponents. Its h is
//    the larger of e * h(b) and i * h(a) + (e-i) * h(b) over a tail from t_i.
// Why nothing is written before it (the certain field).
// 6. Output and other messages: no output comes before the term list; the
//    tree's formed bounds (tree_facts, the order proof's 4) of every subtree
//    expanded before X, and of X itself (its bound covers its whole
//    expansion, of which the run does a prefix), stay below 2^1023: no
//    overflow, so no trapped fault and no pow message, and no quotient means
//    no division. The message is formed after the coefficient of its TERM,
//    which the same bounds cover.
// 7. Memory. Write |T| = 2n - 1 for the records of an expansion of n TERMs
//    (counts are exact: each summand is one choice of TERMs, whatever the
//    shape). The run's records at any time are at most the parsed tree's,
//    plus for each subtree expanded before X its expansion and the most it
//    held above its start on the way, plus what X's own rewrite has taken
//    (a sum over phases bounds their largest). A subtree holds on the way:
//    a sum or a product the larger of each operand's phase (the left one's
//    expansion kept during the right one's) and, for a product, both
//    expansions and what expand_product allocates, at most 4|P||Q| (TERM by
//    PLUS(a, b): 3 + A(L, a) + A(L, b), three a PLUS when one side is a
//    TERM; two sums: 3 + 2|P| + 2|Q| + the four parts, within 4|P||Q| by
//    induction); signs, folds, products of TERMs and powers of TERMs take
//    nothing. A power e >= 2 of a sum PLUS(a, b) of k TERMs holds, while
//    forming its series, the terms so far (|a^i| + |b^(e-i)| + 8 each: the
//    copies are used up by the powers, and two POWER nodes with their
//    exponents, two TIMES, C and one PLUS; summed in closed form by the
//    hockey stick), the next term's copies, and what one a^i or b^(e-i) holds
//    at work; while multiplying it out, every term as factors and as product
//    (2 C(k + e - 1, e) for the products, by Vandermonde) and what one
//    product allocates (19 n(a^i) n(b^(e-i)), or 6 when a or b is a TERM,
//    C times it included), bounded by the whole count. Powers are bounded
//    this way only where the base is a parsed sum of single TERMs, whose
//    parts are its parsed operands, and then by tables over its sums;
//    elsewhere the memory is not proven. X's rewrite is bounded along the
//    descent: the products formed before the pair it enters, and the series
//    terms and the powers of them formed before the power it enters.
//    Beside its records the run holds its task stack, at most one task per
//    link of a live record (each rewrite pushes tasks for distinct links),
//    24 bytes each, and the copy and release stacks, one entry per record
//    at most; vectors grow by doubling and copy, so each maps at most three
//    times its longest length. Slabs of 2 MB aligned to 2 MB map at most
//    4 MB. When the mapped memory now and that bound stay within the budget,
//    no look of the budget can refuse an allocation and no address-space
//    limit is met.
// The allocation message itself is not answered early: which allocation is
// refused (a node, a value node) depends on the resident memory at the
// moment, which no bound here decides.
#include "algebra/exponent_certainty.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "algebra/log_bounds.h"
#include "algebra/parsed_shapes.h"
#include "algebra/summand_count.h"
#include "algebra/tree_facts.h"
#include "model/limits.h"
#include "model/memory_budget.h"
#include "model/tree_fold.h"

namespace {

// What one record of the run may cost at most (7): 40 for the record in a
// slab that maps twice its size, 144 for its two tasks, 48 and 24 for the
// copy and release stacks.
constexpr std::uint64_t bytes_per_record = 80 + 144 + 48 + 24;
// Whatever else the run maps on the way: its buffers and the vectors' slack.
constexpr std::uint64_t other_bytes = std::uint64_t{16} << 20;
// The mirror gives up past these, and the expansion runs.
constexpr std::size_t largest_mirror_depth = 4096;
constexpr std::size_t most_mirror_steps = std::size_t{1} << 22;

// The value become_monomial reports: x first, then y, then z.
int reported_exponent(const std::int64_t* exponents) {
  for (int v = 0; v < 3; ++v)
    if (exponents[v] > largest_exponent) return static_cast<int>(exponents[v]);
  return 0;
}

// The mirror's parts of expansions (5), in one arena, named by index.
enum PartKind : std::uint8_t {
  PARSED_PART,  // E(parsed)
  PRODUCT_PART,  // expand_product of first and second
  POWER_PART,    // expand_power of first to e
  SERIES_PART,   // the series of (first + second)^e from the term t_i inward
  PAIRS_PART,    // of the product of PLUS(first, second) and PLUS(third, fourth), the parts from pair i on
};

struct Part {
  PartKind kind;
  const Node* parsed;
  std::uint32_t first, second, third, fourth;
  int e;
  int i;
  std::int64_t highest[3];
  std::uint64_t count;  // TERMs, or a bound above them
};

struct Top {
  bool term;
  std::int64_t exponents[3];
  std::uint32_t left, right;
};

struct Mirror {
  const ShapeTable& shapes;
  std::vector<Part> parts;
  bool gave_up;
};

std::uint32_t add_part(Mirror& m, const Part& p) {
  m.parts.push_back(p);
  return static_cast<std::uint32_t>(m.parts.size() - 1);
}

std::uint32_t parsed_part(Mirror& m, const Node* node) {
  ParsedShape leaf;
  const ParsedShape& s = shape_in(m.shapes, node, leaf);
  Part p{PARSED_PART, node, 0, 0, 0, 0, 0, 0, {s.highest[0], s.highest[1], s.highest[2]}, s.count};
  return add_part(m, p);
}

std::uint32_t product_part(Mirror& m, std::uint32_t a, std::uint32_t b) {
  Part p{PRODUCT_PART, nullptr, a, b, 0, 0, 0, 0, {0, 0, 0}, 0};
  for (int v = 0; v < 3; ++v) p.highest[v] = capped_exponent(m.parts[a].highest[v] + m.parts[b].highest[v]);
  p.count = saturating_multiply(m.parts[a].count, m.parts[b].count);
  return add_part(m, p);
}

std::uint32_t power_part(Mirror& m, std::uint32_t a, int e) {
  Part p{POWER_PART, nullptr, a, 0, 0, 0, e, 0, {0, 0, 0}, 1};
  for (int v = 0; v < 3; ++v) p.highest[v] = capped_exponent(m.parts[a].highest[v] * e);
  std::uint64_t n = m.parts[a].count;
  if (e == 1) p.count = n;
  if (e >= 2 && n > 1) p.count = power_count(n, e);
  return add_part(m, p);
}

std::uint32_t series_part(Mirror& m, std::uint32_t a, std::uint32_t b, int e, int i) {
  Part p{SERIES_PART, nullptr, a, b, 0, 0, e, i, {0, 0, 0}, 0};
  for (int v = 0; v < 3; ++v) {
    std::int64_t ha = m.parts[a].highest[v];
    std::int64_t hb = m.parts[b].highest[v];
    p.highest[v] = capped_exponent(std::max(e * hb, i * ha + (e - i) * hb));
  }
  p.count = power_count(saturating_add(m.parts[a].count, m.parts[b].count), e);
  return add_part(m, p);
}

// Pair q of a product of two sums: a*c, a*d, b*c, b*d.
void pair_operands(const Part& p, int q, std::uint32_t& x, std::uint32_t& y) {
  x = q < 2 ? p.first : p.second;
  y = q % 2 == 0 ? p.third : p.fourth;
}

std::uint32_t pairs_part(Mirror& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, int q) {
  Part p{PAIRS_PART, nullptr, a, b, c, d, 0, q, {0, 0, 0}, 0};
  for (int r = q; r < 4; ++r) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    pair_operands(p, r, x, y);
    for (int v = 0; v < 3; ++v)
      p.highest[v] = std::max(p.highest[v], capped_exponent(m.parts[x].highest[v] + m.parts[y].highest[v]));
    p.count = saturating_add(p.count, saturating_multiply(m.parts[x].count, m.parts[y].count));
  }
  return add_part(m, p);
}

Top term_top(const std::int64_t* exponents) { return Top{true, {exponents[0], exponents[1], exponents[2]}, 0, 0}; }
Top sum_top(std::uint32_t left, std::uint32_t right) { return Top{false, {0, 0, 0}, left, right}; }

Top top_of(Mirror& m, std::uint32_t index, std::size_t depth);

Top parsed_top(Mirror& m, const Node* node, std::size_t depth) {
  ParsedShape leaf;
  const ParsedShape& s = shape_in(m.shapes, node, leaf);
  if (s.single) return term_top(s.monomial);
  switch (node->kind) {
    case PLUS:
    case MINUS: return sum_top(parsed_part(m, node->left), parsed_part(m, node->right));
    case NEGATE: return top_of(m, parsed_part(m, node->left), depth + 1);
    case TIMES: return top_of(m, product_part(m, parsed_part(m, node->left), parsed_part(m, node->right)), depth + 1);
    case POWER: {
      std::uint32_t base = parsed_part(m, node->left);
      int e = power_exponent(node);
      return top_of(m, e == 1 ? base : power_part(m, base, e), depth + 1);
    }
    default: m.gave_up = true; return term_top(s.monomial);
  }
}

Top product_top(Mirror& m, std::uint32_t a, std::uint32_t b, std::size_t depth) {
  Top ta = top_of(m, a, depth + 1);
  Top tb = top_of(m, b, depth + 1);
  if (ta.term && tb.term) {
    std::int64_t sum[3];
    for (int v = 0; v < 3; ++v) sum[v] = capped_exponent(ta.exponents[v] + tb.exponents[v]);
    return term_top(sum);
  }
  if (ta.term) return sum_top(product_part(m, a, tb.left), product_part(m, a, tb.right));
  if (tb.term) return sum_top(product_part(m, ta.left, b), product_part(m, ta.right, b));
  return top_of(m, pairs_part(m, ta.left, ta.right, tb.left, tb.right, 0), depth + 1);
}

Top series_top(Mirror& m, const Part p, std::size_t depth) {
  std::uint32_t left_power = power_part(m, p.first, p.i);
  std::uint32_t term = product_part(m, left_power, power_part(m, p.second, p.e - p.i));
  if (p.i == 0) return top_of(m, term, depth + 1);
  std::uint32_t rest = series_part(m, p.first, p.second, p.e, p.i - 1);
  if (p.i == 1) {
    Top outer = top_of(m, term, depth + 1);
    Top inner = top_of(m, rest, depth + 1);
    if (outer.term && inner.term && std::equal(outer.exponents, outer.exponents + 3, inner.exponents))
      return outer;
  }
  return sum_top(term, rest);
}

Top top_of(Mirror& m, std::uint32_t index, std::size_t depth) {
  if (depth > largest_mirror_depth) m.gave_up = true;
  const Part p = m.parts[index];
  if (m.gave_up) return term_top(p.highest);
  switch (p.kind) {
    case PARSED_PART: return parsed_top(m, p.parsed, depth);
    case PRODUCT_PART: return product_top(m, p.first, p.second, depth);
    case POWER_PART: {
      if (p.e == 0) {
        const std::int64_t none[3] = {0, 0, 0};
        return term_top(none);
      }
      Top base = top_of(m, p.first, depth + 1);
      if (p.e == 1) return base;
      if (base.term) {
        std::int64_t raised[3];
        for (int v = 0; v < 3; ++v) raised[v] = capped_exponent(base.exponents[v] * p.e);
        return term_top(raised);
      }
      return top_of(m, series_part(m, base.left, base.right, p.e, p.e), depth + 1);
    }
    case SERIES_PART: return series_top(m, p, depth);
    case PAIRS_PART: {
      std::uint32_t x = 0;
      std::uint32_t y = 0;
      pair_operands(p, p.i, x, y);
      if (p.i == 3) return top_of(m, product_part(m, x, y), depth + 1);
      return sum_top(product_part(m, x, y), pairs_part(m, p.first, p.second, p.third, p.fourth, p.i + 1));
    }
  }
  return term_top(p.highest);
}

bool product_passes(const Mirror& m, std::uint32_t a, std::uint32_t b) {
  for (int v = 0; v < 3; ++v)
    if (m.parts[a].highest[v] + m.parts[b].highest[v] > largest_exponent) return true;
  return false;
}

bool power_passes(const Mirror& m, std::uint32_t a, int e) {
  if (e < 2) return false;
  for (int v = 0; v < 3; ++v)
    if (m.parts[a].highest[v] * e > largest_exponent) return true;
  return false;
}

std::uint64_t part_records(const Mirror& m, std::uint32_t a) { return records_of(m.parts[a].count); }

// The allocation bound of 7 for a product of expanded parts.
std::uint64_t part_product_allocations(const Mirror& m, std::uint32_t a, std::uint32_t b) {
  return product_allocations(m.parts[a].count, m.parts[b].count);
}

// The search of 3 and 4, from X down to the TERMs that form the exponent,
// with the records the run allocates on the way (7), or unknown_records.
struct Descent {
  int exponent;
  std::uint64_t records;  // live above the start of X's rewrite, at most
};

// The parsed sum behind a part, when the part is the expansion of one.
const Node* parsed_sum(const Mirror& m, std::uint32_t a) {
  const Part& p = m.parts[a];
  return p.kind == PARSED_PART ? sum_below_wrappers(p.parsed) : nullptr;
}

Descent descend(Mirror& m, PowerTables* tables, bool power, std::uint32_t a, std::uint32_t b, int e) {
  Descent d{0, 0};
  auto hold = [&d](std::uint64_t records) { d.records = saturating_add(d.records, records); };
  for (std::size_t step = 0; step < most_mirror_steps && !m.gave_up; ++step) {
    if (power) {
      Top base = top_of(m, a, 0);
      if (m.gave_up) break;
      if (base.term) {
        std::int64_t raised[3];
        for (int v = 0; v < 3; ++v) raised[v] = capped_exponent(base.exponents[v] * e);
        d.exponent = reported_exponent(raised);
        return d;
      }
      const Node* left_sum = parsed_sum(m, base.left);
      const Node* right_sum = parsed_sum(m, base.right);
      bool bounded = tables != nullptr && left_sum != nullptr && right_sum != nullptr;
      std::uint64_t copies = saturating_add(part_records(m, base.left), part_records(m, base.right));
      if (!bounded) hold(unknown_records);
      if (power_passes(m, base.right, e)) {
        hold(saturating_add(copies, 8));
        a = base.right;
        continue;
      }
      // 4: the first i whose a^i passes the limit.
      int first = e;
      for (int v = 0; v < 3; ++v) {
        std::int64_t h = m.parts[base.left].highest[v];
        if (h > 0) first = static_cast<int>(std::min<std::int64_t>(first, largest_exponent / h + 1));
      }
      if (bounded) {
        // The terms i < first with their factors, the copies for the term
        // at first, and the largest of the powers done on the way.
        const PowerTable* ta = table_of(*tables, left_sum);
        const PowerTable* tb = table_of(*tables, right_sum);
        std::uint64_t ka = m.parts[base.left].count;
        std::uint64_t working =
            std::max(peak_up_to(ta, first - 1),
                     saturating_add(records_of(powered_count(ka, first - 1)), peak_up_to(tb, e)));
        hold(series_records(ka, m.parts[base.right].count, first - 1, e));
        hold(saturating_add(copies, 8));
        hold(working);
      }
      a = base.left;
      e = first;
      continue;
    }
    Top ta = top_of(m, a, 0);
    Top tb = top_of(m, b, 0);
    if (m.gave_up) break;
    if (ta.term && tb.term) {
      std::int64_t sum[3];
      for (int v = 0; v < 3; ++v) sum[v] = capped_exponent(ta.exponents[v] + tb.exponents[v]);
      d.exponent = reported_exponent(sum);
      return d;
    }
    if (ta.term || tb.term) {
      // L*(x + y) or (x + y)*R: the copy of the TERM and one TIMES first.
      std::uint32_t first = ta.term ? tb.left : ta.left;
      std::uint32_t second = ta.term ? tb.right : ta.right;
      hold(2);
      bool in_first = ta.term ? product_passes(m, a, first) : product_passes(m, first, b);
      if (!in_first) {
        std::uint64_t done = ta.term ? part_product_allocations(m, a, first) : part_product_allocations(m, first, b);
        hold(saturating_add(done, 1));
      }
      if (ta.term)
        b = in_first ? first : second;
      else
        a = in_first ? first : second;
      continue;
    }
    // Two sums: the skeleton, then each pair from fresh copies.
    hold(3);
    std::uint32_t operands[4] = {ta.left, ta.right, tb.left, tb.right};
    for (int q = 0; q < 4; ++q) {
      std::uint32_t x = operands[q < 2 ? 0 : 1];
      std::uint32_t y = operands[q % 2 == 0 ? 2 : 3];
      hold(saturating_add(saturating_add(part_records(m, x), part_records(m, y)), 1));
      if (product_passes(m, x, y) || q == 3) {
        a = x;
        b = y;
        break;
      }
      hold(part_product_allocations(m, x, y));
    }
  }
  m.gave_up = true;
  return d;
}

// Every record of the parsed tree, the exponents' value nodes included.
std::uint64_t tree_records(const Node* root) {
  std::uint64_t records = 0;
  std::vector<const Node*> stack{root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    ++records;
    if (node->left != nullptr) stack.push_back(node->left);
    if (node->right != nullptr) stack.push_back(node->right);
  }
  return records;
}

// 6: no quotient, no exponent past the limit, no value near the largest
// double, in a subtree that the run expands before X.
bool expands_quietly(const TreeFacts& facts) {
  return facts.exponents_in_range && !facts.has_quotient && facts.order_covered;
}

// The operator nodes from the root down to target, found by a walk that
// keeps its path on its own stack; empty when target is not in the tree.
std::vector<const Node*> path_to(const Node* root, const Node* target) {
  struct Visit {
    const Node* node;
    int operands_seen;
  };
  std::vector<Visit> stack{{root, 0}};
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (top.node == target) break;
    const Node* node = top.node;
    int operands = is_term(node) ? 0 : has_right_operand(node) ? 2 : 1;
    if (top.operands_seen == operands) {
      stack.pop_back();
      continue;
    }
    const Node* next = top.operands_seen++ == 0 ? node->left : node->right;
    stack.push_back({next, 0});
  }
  std::vector<const Node*> path;
  for (const Visit& visit : stack) path.push_back(visit.node);
  return path;
}

// What the mirror finds: the exponent (0 when none), X, the subtrees
// expanded before it, and the bound of 7 on the run's records.
struct Mirrored {
  int exponent;
  const Node* past_limit;
  std::vector<const Node*> done;
  std::uint64_t records;
};

Mirrored mirror(const Node* root) {
  Mirrored found{0, nullptr, {}, unknown_records};
  ShapeTable shapes;
  const Node* x = shapes_up_to_limit(root, shapes);
  if (x == nullptr) return found;

  // 3 and 4: the descent from X.
  Mirror m{shapes, {}, false};
  Descent d{0, 0};
  if (x->kind == POWER) {
    const Node* base = sum_below_wrappers(x->left);
    bool sum_base = is_term(base) || shapes.at(base).sum_of_terms;
    PowerTables tables = power_tables(shapes, base, sum_base ? power_exponent(x) : 0);
    bool bounded = sum_base && !tables.too_large;
    d = descend(m, bounded ? &tables : nullptr, true, parsed_part(m, x->left), 0, power_exponent(x));
  } else {
    d = descend(m, nullptr, false, parsed_part(m, x->left), parsed_part(m, x->right), 0);
  }
  if (m.gave_up || d.exponent == 0) return found;
  found.exponent = d.exponent;
  found.past_limit = x;

  // The subtrees expanded before X: its operands, and the left operand of
  // each ancestor whose right operand holds X.
  found.done.push_back(x->left);
  if (x->kind == TIMES) found.done.push_back(x->right);
  std::vector<const Node*> path = path_to(root, x);
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Node* parent = path[i - 1];
    if (has_right_operand(parent) && parent->right == path[i]) found.done.push_back(parent->left);
  }

  // 7: the records of the run up to the message.
  found.records = saturating_add(tree_records(root), d.records);
  for (const Node* node : found.done) {
    if (is_term(node)) continue;
    const ParsedShape& shape = shapes.at(node);
    found.records = saturating_add(found.records, saturating_add(records_of(shape.count), shape.peak));
  }
  return found;
}

ExponentOutcome analyse(const Node* root, std::uint64_t free_bytes) {
  // The mirror's tables are released before the facts walks take theirs.
  Mirrored found = mirror(root);
  if (found.exponent == 0) return {0, false};
  ExponentOutcome outcome{found.exponent, false};

  // 6: the bounds of what is expanded before X, and of X.
  const Node* x = found.past_limit;
  std::vector<TreeFacts> facts;
  for (const Node* node : found.done) {
    facts.push_back(analyse_tree(node));
    if (!expands_quietly(facts.back())) return outcome;
  }
  NodeFacts own = x->kind == POWER ? power_of_facts(facts[0].root, power_exponent(x))
                                   : product_of_facts(facts[0].root, facts[1].root);
  if (own.formed_bits >= overflow_bits || found.records >= unknown_records) return outcome;
  std::uint64_t bytes =
      saturating_add(saturating_multiply(found.records, bytes_per_record, UINT64_MAX), other_bytes, UINT64_MAX);
  outcome.certain = bytes <= free_bytes;
  return outcome;
}

}  // namespace

ExponentOutcome first_exponent_past_limit(const Node* root, std::uint64_t free_bytes) {
  try {
    return analyse(root, free_bytes);
  } catch (const std::bad_alloc&) {
    return {0, false};
  }
}

int certain_exponent_message(const Node* root) {
  std::uint64_t budget = memory_budget_bytes();
  std::uint64_t mapped = mapped_bytes();
  if (budget == UINT64_MAX || mapped >= budget) return 0;
  ExponentOutcome outcome = first_exponent_past_limit(root, budget - mapped);
  return outcome.certain ? outcome.exponent : 0;
}
