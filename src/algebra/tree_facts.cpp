// tree_facts.cpp: the facts of every parsed node from its operands', in one
// fold over the tree (model/tree_fold.h). Each rule below is the bound that
// the proof at the top of path_choice.cpp (M, F, G, L) or order_certainty.cpp
// (the shape, S, the lead) states for that kind of node.
// The operations overwrite their left operand field by field: building a
// whole record and copying it stalled on store forwarding, a sizeable part
// of the walk's time.
#include "algebra/tree_facts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "algebra/log_bounds.h"
#include "algebra/summand_count.h"
#include "model/fatal.h"
#include "model/limits.h"
#include "model/tree_fold.h"

namespace {

constexpr int largest_fraction_bits = 33;
constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
constexpr int fraction_limit = 1024;          // anything above 33
constexpr int largest_magnitude_bits = 1000;
constexpr int magnitude_bits_limit = 1 << 20;  // saturation, either sign
constexpr int binomial_bits = 32;              // binomial returns less than 2^32
constexpr int smallest_least_bits = -1000;     // L: far above the subnormals
constexpr int largest_least_bits = 1000;

// The constants above stand on this fact.
static_assert(1.0 / static_cast<double>(std::uint64_t{1} << largest_fraction_bits) > prune_threshold,
              "a non-zero multiple of 2^-33 is never negligible");

int capped(long long value, int limit) { return value > limit ? limit : static_cast<int>(value); }

int capped_bits(long long value) {
  return static_cast<int>(std::max<long long>(-magnitude_bits_limit, std::min<long long>(value, magnitude_bits_limit)));
}

// The binary exponent of |c| (|c| < 2^G), as frexp gives it, read from the
// bits of a normal double without a call: one per literal of a long sum.
int literal_magnitude_bits(double value) {
  if (value == 0.0) return -magnitude_bits_limit;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased != 0 && biased != 0x7FF) return biased - 1022;
  int exponent = 0;
  std::frexp(value, &exponent);
  return exponent;
}

// The fewest fractional bits that make the literal an integer; above 33 when
// no such count is small (0.1, for one).
int literal_fraction_bits(double value) {
  if (value == std::trunc(value)) return 0;  // most literals, without a call
  for (int bits = 1; bits <= largest_fraction_bits; ++bits) {
    double scaled = std::ldexp(value, bits);
    if (scaled == std::trunc(scaled)) return bits;
  }
  return fraction_limit;
}

// L of a product or a power, or none where it nears the subnormals; a lower
// bound may always be lowered.
int least_bits_of(long long value) {
  if (value < smallest_least_bits) return no_least_bits;
  return value > largest_least_bits ? largest_least_bits : static_cast<int>(value);
}

int product_least_bits(int l, int r) {
  if (l == all_zero_bits || r == all_zero_bits) return all_zero_bits;
  if (l == no_least_bits || r == no_least_bits) return no_least_bits;
  return least_bits_of(static_cast<long long>(l) + r);
}

// Two TERMs that fold: l + 0 and 0 + r are exact, any other sum may cancel.
int folded_least_bits(int l, int r) {
  if (l == all_zero_bits) return r;
  return r == all_zero_bits ? l : no_least_bits;
}

int power_least_bits(int l, int e) {
  if (l == all_zero_bits || l == no_least_bits) return l;
  return least_bits_of(static_cast<long long>(l) * e);
}

int total_degree(const int* m) { return m[0] + m[1] + m[2]; }

bool same_monomial(const int* a, const int* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Graded lexicographic: total degree first, then x, y and z.
bool is_greater(const int* a, const int* b) {
  if (total_degree(a) != total_degree(b)) return total_degree(a) > total_degree(b);
  for (int v = 0; v < 3; ++v)
    if (a[v] != b[v]) return a[v] > b[v];
  return false;
}

Direction opposite(Direction d) { return d == MIXED ? MIXED : d == NON_NEGATIVE ? NON_POSITIVE : NON_NEGATIVE; }

Direction product_direction(Direction a, Direction b) {
  if (a == MIXED || b == MIXED) return MIXED;
  return a == b ? NON_NEGATIVE : NON_POSITIVE;
}

void take_lead(NodeFacts& to, const NodeFacts& from) {
  to.has_lead = from.has_lead;
  std::copy(from.lead, from.lead + 3, to.lead);
  to.direction = from.direction;
  to.lead_bits = from.lead_bits;
}

NodeFacts leaf_facts(const Node* term) {
  NodeFacts f{};
  f.count = 1;
  f.highest[0] = f.monomial[0] = f.lead[0] = term->xexp;
  f.highest[1] = f.monomial[1] = f.lead[1] = term->yexp;
  f.highest[2] = f.monomial[2] = f.lead[2] = term->zexp;
  f.single = true;
  f.fraction_bits = literal_fraction_bits(term->coef);
  double scaled = std::fabs(term->coef);
  if (f.fraction_bits > 0) scaled = std::ldexp(scaled, std::min(f.fraction_bits, largest_fraction_bits));
  f.scaled = scaled < static_cast<double>(exact_limit) ? static_cast<std::uint64_t>(scaled) : exact_limit;
  f.magnitude_bits = literal_magnitude_bits(term->coef);
  f.least_bits = term->coef == 0.0 ? all_zero_bits : least_bits_of(f.magnitude_bits - 1);
  double magnitude = std::fabs(term->coef);
  double bits = bits_of(magnitude);
  f.sum_bits = f.largest_bits = f.formed_bits = magnitude > 0 ? rounded_up(bits) : zero_bits;
  f.has_lead = magnitude != 0;
  f.direction = std::signbit(term->coef) ? NON_POSITIVE : NON_NEGATIVE;
  f.lead_bits = f.has_lead ? rounded_down(bits) : zero_bits;
  return f;
}

// l + r into l: a fold of two single TERMs of equal exponents, or a PLUS.
void add_facts(NodeFacts& l, const NodeFacts& r) {
  bool fold = l.single && r.single && same_monomial(l.monomial, r.monomial);
  int bits = std::max(l.fraction_bits, r.fraction_bits);
  std::uint64_t left = saturating_shift(l.scaled, bits - l.fraction_bits, exact_limit);
  std::uint64_t right = saturating_shift(r.scaled, bits - r.fraction_bits, exact_limit);
  l.fraction_bits = bits;
  l.scaled = saturating_add(left, right, exact_limit);
  l.magnitude_bits = capped_bits(static_cast<long long>(std::max(l.magnitude_bits, r.magnitude_bits)) + 1);
  l.least_bits = fold ? folded_least_bits(l.least_bits, r.least_bits) : std::min(l.least_bits, r.least_bits);
  l.sum_bits = add_bits(l.sum_bits, r.sum_bits);
  l.largest_bits = fold ? add_bits(l.largest_bits, r.largest_bits) : std::max(l.largest_bits, r.largest_bits);
  l.formed_bits = std::max({l.formed_bits, r.formed_bits, l.sum_bits});
  l.count = fold ? 1 : saturating_add(l.count, r.count);
  l.single = fold;
  l.quotient = l.quotient || r.quotient;
  for (int v = 0; v < 3; ++v) l.highest[v] = std::max(l.highest[v], r.highest[v]);
  if (!r.has_lead) return;
  if (!l.has_lead || is_greater(r.lead, l.lead)) {
    take_lead(l, r);
  } else if (same_monomial(r.lead, l.lead)) {
    if (l.direction != r.direction) l.direction = MIXED;
    l.lead_bits = std::max(l.lead_bits, r.lead_bits);
  }
}

// l * r into l: every pair of summands, one rounding each.
void multiply_facts(NodeFacts& l, const NodeFacts& r) {
  l.fraction_bits = capped(static_cast<long long>(l.fraction_bits) + r.fraction_bits, fraction_limit);
  l.scaled = saturating_multiply(l.scaled, r.scaled, exact_limit);
  l.magnitude_bits = capped_bits(static_cast<long long>(l.magnitude_bits) + r.magnitude_bits);
  l.least_bits = product_least_bits(l.least_bits, r.least_bits);
  l.sum_bits = rounded_up(l.sum_bits + r.sum_bits);
  l.largest_bits = rounded_up(l.largest_bits + r.largest_bits);
  l.formed_bits = std::max({l.formed_bits, r.formed_bits, l.sum_bits});
  l.count = saturating_multiply(l.count, r.count);
  l.single = l.single && r.single;
  for (int v = 0; v < 3; ++v) {
    l.highest[v] = capped(static_cast<long long>(l.highest[v]) + r.highest[v], exponent_limit);
    l.monomial[v] += r.monomial[v];
    l.lead[v] += r.lead[v];
  }
  l.has_lead = l.has_lead && r.has_lead;
  l.direction = product_direction(l.direction, r.direction);
  l.lead_bits =
      l.lead_bits <= zero_bits || r.lead_bits <= zero_bits ? zero_bits : rounded_down(l.lead_bits + r.lead_bits);
}

// A quotient is one non-TERM summand: no TERM of its own, only its operands'
// bounds. M, F and G bound it as a product would.
void quotient_facts(NodeFacts& l, const NodeFacts& r) {
  l.fraction_bits = capped(static_cast<long long>(l.fraction_bits) + r.fraction_bits, fraction_limit);
  l.scaled = saturating_multiply(l.scaled, r.scaled, exact_limit);
  l.magnitude_bits = capped_bits(static_cast<long long>(l.magnitude_bits) + r.magnitude_bits);
  l.least_bits = no_least_bits;
  l.sum_bits = l.largest_bits = zero_bits;
  l.formed_bits = std::max(l.formed_bits, r.formed_bits);
  l.count = 0;
  l.single = false;
  l.quotient = true;
  for (int v = 0; v < 3; ++v) l.highest[v] = l.monomial[v] = l.lead[v] = 0;
  l.has_lead = false;
  l.direction = NON_NEGATIVE;
  l.lead_bits = zero_bits;
}

// B^0 is 1 whatever B is; B is still expanded, so its formed bound stays.
void raise_to_zero(NodeFacts& b) {
  b.fraction_bits = 0;
  b.scaled = 1;
  b.magnitude_bits = 1;
  b.least_bits = 0;
  b.sum_bits = b.largest_bits = 0;
  b.formed_bits = std::max(b.formed_bits, 0.0);
  b.count = 1;
  b.single = true;
  b.quotient = false;
  for (int v = 0; v < 3; ++v) b.highest[v] = b.monomial[v] = b.lead[v] = 0;
  b.has_lead = true;
  b.direction = NON_NEGATIVE;
  b.lead_bits = 0;
}

// The order proof's bounds of B^e, e >= 2, on the coefficients (a single
// TERM goes through pow) or on the series of a sum of n summands (its 4).
void raise_log_bounds(NodeFacts& b, int e, std::uint64_t n, std::uint64_t count) {
  if (b.single) {
    b.sum_bits = b.largest_bits = rounded_up(e * b.largest_bits + rounding_bits(4));
    b.formed_bits = std::max(b.formed_bits, b.sum_bits);
    return;
  }
  double wrap_bits = clamped(static_cast<double>(n - 1) * binomial_bits);
  double count_bits = bits_of(static_cast<double>(count));
  double rounding = rounding_bits(saturating_add(saturating_multiply(2, n), 4));
  double sum = e * b.sum_bits;
  double largest = e * b.largest_bits;
  double on_the_way =
      std::min(e * std::max(b.sum_bits, 0.0), wrap_bits + count_bits + e * std::max(b.largest_bits, 0.0));
  b.sum_bits = rounded_up(std::min(sum, wrap_bits + count_bits + largest) + rounding);
  b.largest_bits = rounded_up(std::min(sum, wrap_bits + largest) + rounding);
  b.formed_bits = std::max({b.formed_bits, static_cast<double>(binomial_bits), rounded_up(on_the_way + rounding)});
}

// B^e into B, e >= 2. A TERM to a power stays one TERM.
void raise_facts(NodeFacts& b, int e) {
  std::uint64_t n = b.count;
  std::uint64_t count = b.single ? 1 : power_count(n, e);
  b.magnitude_bits = b.single ? capped_bits(static_cast<long long>(b.magnitude_bits) * e)
                              : capped_bits(static_cast<long long>(std::max(b.magnitude_bits, 0)) * e);
  b.least_bits = power_least_bits(b.least_bits, e);
  b.fraction_bits = capped(static_cast<long long>(b.fraction_bits) * e, fraction_limit);
  b.scaled = saturating_power(b.scaled, e, exact_limit);
  raise_log_bounds(b, e, n, count);
  b.count = count;
  for (int v = 0; v < 3; ++v) {
    b.highest[v] = capped(static_cast<long long>(b.highest[v]) * e, exponent_limit);
    b.monomial[v] *= e;
    b.lead[v] *= e;
  }
  if (b.direction == NON_POSITIVE && e % 2 == 0) b.direction = NON_NEGATIVE;
  b.lead_bits = b.lead_bits <= zero_bits ? zero_bits : rounded_down(e * b.lead_bits - rounding_bits(4));
}

// The operations of the one walk (model/tree_fold.h).
struct FactsFold {
  using Value = NodeFacts;
  TreeFacts& tree;

  // Notes what a node's facts mean for the whole tree. An exponent past the
  // limit rules out every path but the tree's and the order proof, so the
  // walk stops there, before any exponent can grow further.
  bool note(const NodeFacts& f) {
    for (int v = 0; v < 3; ++v)
      if (f.highest[v] >= exponent_limit) {
        tree.exponents_in_range = false;
        return false;
      }
    if (f.fraction_bits > largest_fraction_bits || f.scaled >= exact_limit) tree.exact = false;
    if (f.magnitude_bits > largest_magnitude_bits) tree.magnitude_bounded = false;
    if (f.formed_bits >= overflow_bits) tree.order_covered = false;
    return true;
  }

  // A quotient stays a summand of its own only under sums, differences and
  // signs (the order proof's 5); under anything else it is not analysed.
  void note_operand_quotients(const NodeFacts& l, const NodeFacts* r) {
    if (l.quotient || (r != nullptr && r->quotient)) tree.order_covered = false;
  }

  NodeFacts leaf(const Node* term) {
    ++tree.node_count;
    NodeFacts f = leaf_facts(term);
    note(f);
    return f;
  }
  bool sum(const Node*, NodeFacts& l, NodeFacts& r) {
    ++tree.node_count;
    add_facts(l, r);
    return note(l);
  }
  bool difference(const Node*, NodeFacts& l, NodeFacts& r) {
    ++tree.node_count;
    r.direction = opposite(r.direction);
    add_facts(l, r);
    return note(l);
  }
  bool product(const Node*, NodeFacts& l, NodeFacts& r) {
    ++tree.node_count;
    note_operand_quotients(l, &r);
    multiply_facts(l, r);
    return note(l);
  }
  bool quotient(const Node*, NodeFacts& l, NodeFacts& r) {
    ++tree.node_count;
    tree.has_quotient = true;
    note_operand_quotients(l, &r);
    quotient_facts(l, r);
    return note(l);
  }
  bool power(const Node*, NodeFacts& b, int e) {
    ++tree.node_count;
    note_operand_quotients(b, nullptr);
    if (!b.single && e > max_order) tree.has_large_power_of_sum = true;
    if (e == 0)
      raise_to_zero(b);
    else if (e >= 2)
      raise_facts(b, e);
    return note(b);
  }
  bool negation(const Node*, NodeFacts& operand) {
    ++tree.node_count;
    operand.direction = opposite(operand.direction);
    return true;
  }
};

}  // namespace

TreeFacts analyse_tree(const Node* root) {
  TreeFacts tree{};
  tree.exponents_in_range = true;
  tree.exact = true;
  tree.magnitude_bounded = true;
  tree.order_covered = true;
  FactsFold fold{tree};
  try {
    fold_tree(root, fold, tree.root);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
  return tree;
}

NodeFacts product_of_facts(NodeFacts left, const NodeFacts& right) {
  multiply_facts(left, right);
  return left;
}

NodeFacts power_of_facts(NodeFacts base, int e) {
  raise_facts(base, e);
  return base;
}
