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
// 7. Memory. The message is the one the run writes when every allocation
//    it asks for is granted. A run that would hold more records before X
//    than its budget allows ends, term by term, with the allocation message
//    instead: a report that the memory the answer needs could not be had.
//    This answer needs none of it, as the streaming and order paths answer
//    inputs of any size without the records a term-by-term run would hold.
#include "algebra/exponent_certainty.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "algebra/log_bounds.h"
#include "algebra/parsed_shapes.h"
#include "algebra/tree_facts.h"
#include "model/limits.h"
#include "model/tree_fold.h"

namespace {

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
  Part p{PARSED_PART, node, 0, 0, 0, 0, 0, 0, {s.highest[0], s.highest[1], s.highest[2]}};
  return add_part(m, p);
}

std::uint32_t product_part(Mirror& m, std::uint32_t a, std::uint32_t b) {
  Part p{PRODUCT_PART, nullptr, a, b, 0, 0, 0, 0, {0, 0, 0}};
  for (int v = 0; v < 3; ++v) p.highest[v] = capped_exponent(m.parts[a].highest[v] + m.parts[b].highest[v]);
  return add_part(m, p);
}

std::uint32_t power_part(Mirror& m, std::uint32_t a, int e) {
  Part p{POWER_PART, nullptr, a, 0, 0, 0, e, 0, {0, 0, 0}};
  for (int v = 0; v < 3; ++v) p.highest[v] = capped_exponent(m.parts[a].highest[v] * e);
  return add_part(m, p);
}

std::uint32_t series_part(Mirror& m, std::uint32_t a, std::uint32_t b, int e, int i) {
  Part p{SERIES_PART, nullptr, a, b, 0, 0, e, i, {0, 0, 0}};
  for (int v = 0; v < 3; ++v) {
    std::int64_t ha = m.parts[a].highest[v];
    std::int64_t hb = m.parts[b].highest[v];
    p.highest[v] = capped_exponent(std::max(e * hb, i * ha + (e - i) * hb));
  }
  return add_part(m, p);
}

// Pair q of a product of two sums: a*c, a*d, b*c, b*d.
void pair_operands(const Part& p, int q, std::uint32_t& x, std::uint32_t& y) {
  x = q < 2 ? p.first : p.second;
  y = q % 2 == 0 ? p.third : p.fourth;
}

std::uint32_t pairs_part(Mirror& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, int q) {
  Part p{PAIRS_PART, nullptr, a, b, c, d, 0, q, {0, 0, 0}};
  for (int r = q; r < 4; ++r) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    pair_operands(p, r, x, y);
    for (int v = 0; v < 3; ++v)
      p.highest[v] = std::max(p.highest[v], capped_exponent(m.parts[x].highest[v] + m.parts[y].highest[v]));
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

// The search of 3 and 4, from X down to the TERMs that form the exponent;
// 0 when the mirror gives up.
int descend(Mirror& m, bool power, std::uint32_t a, std::uint32_t b, int e) {
  for (std::size_t step = 0; step < most_mirror_steps && !m.gave_up; ++step) {
    if (power) {
      Top base = top_of(m, a, 0);
      if (m.gave_up) break;
      if (base.term) {
        std::int64_t raised[3];
        for (int v = 0; v < 3; ++v) raised[v] = capped_exponent(base.exponents[v] * e);
        return reported_exponent(raised);
      }
      if (power_passes(m, base.right, e)) {
        a = base.right;
        continue;
      }
      // 4: the first i whose a^i passes the limit.
      int first = e;
      for (int v = 0; v < 3; ++v) {
        std::int64_t h = m.parts[base.left].highest[v];
        if (h > 0) first = static_cast<int>(std::min<std::int64_t>(first, largest_exponent / h + 1));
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
      return reported_exponent(sum);
    }
    if (ta.term || tb.term) {
      // L*(x + y) or (x + y)*R: the part that passes first.
      std::uint32_t first = ta.term ? tb.left : ta.left;
      std::uint32_t second = ta.term ? tb.right : ta.right;
      bool in_first = ta.term ? product_passes(m, a, first) : product_passes(m, first, b);
      if (ta.term)
        b = in_first ? first : second;
      else
        a = in_first ? first : second;
      continue;
    }
    // Two sums: the first pair that passes.
    std::uint32_t operands[4] = {ta.left, ta.right, tb.left, tb.right};
    for (int q = 0; q < 4; ++q) {
      std::uint32_t x = operands[q < 2 ? 0 : 1];
      std::uint32_t y = operands[q % 2 == 0 ? 2 : 3];
      if (product_passes(m, x, y) || q == 3) {
        a = x;
        b = y;
        break;
      }
    }
  }
  m.gave_up = true;
  return 0;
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

// What the mirror finds: the exponent (0 when none), X and the subtrees
// expanded before it.
struct Mirrored {
  int exponent;
  const Node* past_limit;
  std::vector<const Node*> done;
};

Mirrored mirror(const Node* root) {
  Mirrored found{0, nullptr, {}};
  ShapeTable shapes;
  const Node* x = shapes_up_to_limit(root, shapes);
  if (x == nullptr) return found;

  // 3 and 4: the descent from X.
  Mirror m{shapes, {}, false};
  int exponent = x->kind == POWER ? descend(m, true, parsed_part(m, x->left), 0, power_exponent(x))
                                  : descend(m, false, parsed_part(m, x->left), parsed_part(m, x->right), 0);
  if (m.gave_up || exponent == 0) return found;
  found.exponent = exponent;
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
  return found;
}

ExponentOutcome analyse(const Node* root) {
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
  outcome.certain = own.formed_bits < overflow_bits;
  return outcome;
}

}  // namespace

ExponentOutcome first_exponent_past_limit(const Node* root) {
  try {
    return analyse(root);
  } catch (const std::bad_alloc&) {
    return {0, false};
  }
}

int certain_exponent_message(const Node* root) {
  ExponentOutcome outcome = first_exponent_past_limit(root);
  return outcome.certain ? outcome.exponent : 0;
}
