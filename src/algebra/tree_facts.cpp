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
#include "model/monomial.h"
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

// The variables in the order each lead's ties of total degree are broken.
constexpr int lead_variables[lead_order_count][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};

// Lexicographic in the given order of the variables, for equal total degrees.
bool is_lex_greater(const int* a, const int* b, const int* variables) {
  for (int i = 0; i < 3; ++i) {
    int v = variables[i];
    if (a[v] != b[v]) return a[v] > b[v];
  }
  return false;
}

Direction opposite(Direction d) { return d == MIXED ? MIXED : d == NON_NEGATIVE ? NON_POSITIVE : NON_NEGATIVE; }

Direction product_direction(Direction a, Direction b) {
  if (a == MIXED || b == MIXED) return MIXED;
  return a == b ? NON_NEGATIVE : NON_POSITIVE;
}

// normalize(node, 1) negates every coefficient exactly.
void negate_facts(NodeFacts& f) {
  for (Lead& lead : f.leads) lead.direction = opposite(lead.direction);
  f.lone_coef = -f.lone_coef;
}

// The leads of l + r into l, summands proven 0 aside.
void add_leads(NodeFacts& l, const NodeFacts& r) {
  if (!r.has_lead) return;
  if (!l.has_lead) {
    l.has_lead = true;
    std::copy(r.leads, r.leads + lead_order_count, l.leads);
    return;
  }
  // Every lead of a node has the same total degree, the highest among them.
  int l_degree = total_degree(l.leads[0].monomial);
  int r_degree = total_degree(r.leads[0].monomial);
  if (r_degree != l_degree) {
    if (r_degree > l_degree) std::copy(r.leads, r.leads + lead_order_count, l.leads);
    return;
  }
  for (int k = 0; k < lead_order_count; ++k) {
    Lead& to = l.leads[k];
    const Lead& from = r.leads[k];
    if (same_monomial(from.monomial, to.monomial)) {
      if (to.direction != from.direction) to.direction = MIXED;
      to.bits = std::max(to.bits, from.bits);
    } else if (is_lex_greater(from.monomial, to.monomial, lead_variables[k])) {
      to = from;
    }
  }
}

// A lone summand's exact coefficient fixes whether it is 0, its sign and its
// magnitude, in every order alike, and with the others 0 it is S and the
// largest |coef| as well: a fold of x - x bounds the power of it by 1, not 2.
void lead_of_lone(NodeFacts& f) {
  f.has_lead = f.lone_coef != 0;
  Direction direction = std::signbit(f.lone_coef) ? NON_POSITIVE : NON_NEGATIVE;
  double magnitude_bits = bits_of(std::fabs(f.lone_coef));
  double bits = f.has_lead ? rounded_down(magnitude_bits) : zero_bits;
  double above = f.has_lead ? rounded_up(magnitude_bits) : zero_bits;
  f.sum_bits = std::min(f.sum_bits, above);
  f.largest_bits = std::min(f.largest_bits, above);
  for (Lead& lead : f.leads) {
    lead.direction = direction;
    lead.bits = bits;
  }
}

// A lone summand whose exact double is 0 leaves every summand 0. Where it is
// not, the bounds of a product or a power already hold it closely.
void settle_lone_zero(NodeFacts& f) {
  if (f.lone_coef != 0) return;
  f.has_lead = false;
  f.sum_bits = f.largest_bits = zero_bits;
}

// An exact coefficient is formed only where its bound shows it finite.
bool finite_by_bound(double bits) { return bits < overflow_bits; }

NodeFacts leaf_facts(const Node* term) {
  NodeFacts f{};
  f.count = 1;
  f.highest[0] = f.monomial[0] = term->xexp;
  f.highest[1] = f.monomial[1] = term->yexp;
  f.highest[2] = f.monomial[2] = term->zexp;
  for (Lead& lead : f.leads) std::copy(f.monomial, f.monomial + 3, lead.monomial);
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
  Direction direction = std::signbit(term->coef) ? NON_POSITIVE : NON_NEGATIVE;
  double lead_bits = f.has_lead ? rounded_down(bits) : zero_bits;
  for (Lead& lead : f.leads) {
    lead.direction = direction;
    lead.bits = lead_bits;
  }
  f.lone = true;
  f.lone_coef = term->coef;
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
  // A fold forms the one coefficient l + r; otherwise at most one side may
  // hold a summand that is not proven 0.
  bool lone = l.lone && r.lone && (fold ? finite_by_bound(l.largest_bits) : !(l.has_lead && r.has_lead));
  double lone_coef = fold ? l.lone_coef + r.lone_coef : r.has_lead ? r.lone_coef : l.lone_coef;
  add_leads(l, r);
  l.lone = lone;
  if (!lone) return;
  l.lone_coef = lone_coef;
  lead_of_lone(l);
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
  }
  // A side whose summands are all 0 makes every pair 0, whatever the other.
  bool zero = (l.lone && !l.has_lead) || (r.lone && !r.has_lead);
  l.has_lead = l.has_lead && r.has_lead;
  for (int k = 0; k < lead_order_count; ++k) {
    Lead& to = l.leads[k];
    const Lead& from = r.leads[k];
    for (int v = 0; v < 3; ++v) to.monomial[v] += from.monomial[v];
    to.direction = product_direction(to.direction, from.direction);
    to.bits = to.bits <= zero_bits || from.bits <= zero_bits ? zero_bits : rounded_down(to.bits + from.bits);
  }
  // Each summand of a product is one product of a summand of each side.
  l.lone = zero || (l.lone && r.lone && finite_by_bound(l.largest_bits));
  if (!l.lone) return;
  l.lone_coef = zero ? 0.0 : l.lone_coef * r.lone_coef;
  settle_lone_zero(l);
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
  for (int v = 0; v < 3; ++v) l.highest[v] = l.monomial[v] = 0;
  l.has_lead = false;
  l.lone = false;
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
  for (int v = 0; v < 3; ++v) b.highest[v] = b.monomial[v] = 0;
  b.has_lead = true;
  for (Lead& lead : b.leads) {
    std::fill(lead.monomial, lead.monomial + 3, 0);
    lead.direction = NON_NEGATIVE;
    lead.bits = 0;
  }
  b.lone = true;
  b.lone_coef = 1;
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
  }
  for (Lead& lead : b.leads) {
    for (int v = 0; v < 3; ++v) lead.monomial[v] *= e;
    if (lead.direction == NON_POSITIVE && e % 2 == 0) lead.direction = NON_NEGATIVE;
    lead.bits = lead.bits <= zero_bits ? zero_bits : rounded_down(e * lead.bits - rounding_bits(4));
  }
  // The lone summand of B^e is pow of B's, times exact 1s (zero_summands.cpp);
  // the expansion's own call gives the same double.
  b.lone = b.lone && finite_by_bound(b.largest_bits);
  if (!b.lone) return;
  b.lone_coef = power_of_coefficient(b.lone_coef, e);
  settle_lone_zero(b);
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
    negate_facts(r);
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
    negate_facts(operand);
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
