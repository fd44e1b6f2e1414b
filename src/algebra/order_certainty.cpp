// order_certainty.cpp: proves, in one walk over the parsed tree (explicit
// stack, post-order), that the expansion would end with the order message.
// An integer walk bounding the degree comes first, so that trees of low order
// are not walked with floating-point bounds at all.
//
// Why the answer is the one the expansion, term list and writer would give.
// For each parsed node the walk keeps facts about the summands of
// normalize(node, 0). normalize(node, 1) builds the same tree with every
// coefficient negated (signs go in as exact factors -1, and rounding to
// nearest is symmetric), so a sign only flips a direction below.
// 1. Shape. Without quotients an expansion is a tree of PLUS over TERMs, and
//    no PLUS in it has two TERM operands of equal exponents: fold_sum merges
//    such a pair, a product pairs L*a with L*b and b*c with b*d for operands
//    that differ already, and the innermost pair of a power's series,
//    C*a*b^(N-1) and b^N, differs because a and b do. So terms fold only at a
//    parsed sum of two single TERMs of equal exponents; products, a power's
//    series and the second walk of B^1 under a sign fold nothing. The count
//    of summands below is exact (saturating), and a power of a sum of several
//    summands is never a single TERM.
// 2. Lead. Graded lexicographic order (total degree first) is a monomial
//    order: the greatest monomial of a product is the product of the
//    greatest, reached only by products of leading summands; that of X^N is
//    lead^N, reached only by products of N leading summands, binomial factors
//    (unsigned, so >= 0) and exact 1s. Summands proven 0 (a literal 0, and
//    products and positive powers of nodes whose summands all are) are +-0,
//    which changes no sum they join, so the lead is taken over the others.
// 3. Survival. When the leading summands are all >= 0 (or all <= 0), every
//    rounded sum of them, folds and merges alike, is at least the largest in
//    magnitude: rounding is monotone. The largest of X^N is at least |m|^N
//    for the largest m of X: the series term of the highest power of the part
//    holding m is 1 * m^N * 1 (C(N, N) = C(N, 0) = 1), formed by pow and
//    exact products with 1. The lower bound loses one rounding per product,
//    two ulps per pow (glibc's is within one) and the error of its own
//    arithmetic, and is given up below 2^-1000, so that no result it bounds
//    is subnormal. A bound of at least 1e-10 means the largest leading
//    summand is not negligible: the term list takes it into the lead's cell,
//    whose merged coefficient is at least as large, so the final pruning of
//    the merged list keeps it. Every other cell holds the exponents of some
//    summand, of total degree at most D = the lead's. So max_degree is D,
//    and the writer refuses it if D > 34.
// 4. Nothing written first. Every exponent formed (sums, products, the powers
//    a^i of a series) is at most the node's highest exponent, which must stay
//    at or below 32767. S bounds the sum of |coef| over the summands, so every
//    coefficient and every fold; the term list's merges stay below 3 * S (see
//    lead_survives); products multiply S. In a power X^N of n summands each series summand is at most
//    n - 1 binomial factors (one per PLUS of X), each min(C(N, i), 2^32 - 1)
//    as binomial returns C(N, i) mod 2^32 (never 0 for N <= 32767: 2 divides
//    C(N, i) fewer than 15 times), times a product of N coefficients of X. So
//    S(X^N) <= min(S^N, 2^(32(n-1)) * C(N+n-1, n-1) * M^N), M(X^N) <=
//    min(S^N, 2^(32(n-1)) * M^N) for the largest coefficient M, and the
//    values formed on the way (a^i, b^(N-i), products before the factor C,
//    the factors themselves) obey the same bounds with S and M raised to at
//    least 1. All below 2^1023 means no overflow: no pow line, no trapped
//    fault (nothing is divided, and no infinity makes an invalid operation).
// 5. Quotients. A DIVIDE whose ancestors are all PLUS, MINUS or NEGATE stays
//    one non-TERM summand of its own: it holds no TERM, folds with nothing and
//    no order counts it, while its operands are expanded and bounded like any
//    node. A DIVIDE anywhere else is not analysed.
// Bounds are log2 of magnitudes, clamped, and each result is moved outward by
// more than its own rounding, so the analysis neither overflows nor traps.
#include "algebra/order_certainty.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "algebra/summand_count.h"
#include "model/limits.h"

namespace {

constexpr double kZeroBits = -1e7;      // log2 of 0, and the floor of every bound
constexpr double kCapBits = 1e7;        // anything this large is far out of range
constexpr double kLargestBits = 1023;   // every value formed stays below 2^1023
constexpr double kSmallestBits = -1000; // lower bounds below this are given up
constexpr double kUnitRoundoffBits = 0x1p-52;  // > log2(1 + 2^-53), one rounding
constexpr int kBinomialBits = 32;       // binomial returns less than 2^32

enum Direction : std::uint8_t {
  NON_NEGATIVE,  // every leading summand is >= 0
  NON_POSITIVE,  // every leading summand is <= 0
  MIXED,
};

// What is known of the summands of one parsed node's expansion; see the
// comment at the top of the file. Bounds are log2 of magnitudes.
struct Facts {
  double sum_bits;      // upper bound: sum of |coef| over the TERM summands
  double largest_bits;  // upper bound: the largest |coef|
  double formed_bits;   // upper bound: every value formed in the subtree
  std::uint64_t count;  // TERM summands, saturating
  int highest[3];       // highest exponent of x, y, z over the summands, saturating
  bool single;          // one TERM, of exponents monomial[]
  int monomial[3];
  bool has_lead;        // some summand is not proven 0
  int lead[3];          // greatest exponents among those, graded lexicographic
  Direction direction;  // of every summand at lead[]
  double lead_bits;     // lower bound: the largest |coef| at lead[]
};

double clamped(double bits) { return std::min(kCapBits, std::max(kZeroBits, bits)); }

// Covers the rounding of the operation that gave bits, and of log2 and exp2.
double slack(double bits) { return 0x1p-30 + std::fabs(bits) * 0x1p-50; }
double rounded_up(double bits) { return clamped(bits + slack(bits)); }
double rounded_down(double bits) {
  double lowered = clamped(bits - slack(bits));
  return lowered < kSmallestBits ? kZeroBits : lowered;
}

double bits_of(double magnitude) { return magnitude > 0 ? clamped(std::log2(magnitude)) : kZeroBits; }

// log2(2^a + 2^b); exp2 of a large negative number underflows to 0 quietly.
double add_bits(double a, double b) {
  double high = std::max(a, b);
  double low = std::min(a, b);
  return rounded_up(high + std::log2(1.0 + std::exp2(low - high)));
}

// Extra bits for k roundings of the expansion along one value's history.
double rounding_bits(std::uint64_t k) { return static_cast<double>(k) * kUnitRoundoffBits; }

int capped_exponent(long long e) { return e > exponent_limit ? exponent_limit : static_cast<int>(e); }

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

Facts leaf_facts(const Node* term) {
  Facts f{};
  double magnitude = std::fabs(term->coef);
  double bits = bits_of(magnitude);
  f.sum_bits = f.largest_bits = f.formed_bits = magnitude > 0 ? rounded_up(bits) : kZeroBits;
  f.count = 1;
  f.highest[0] = f.monomial[0] = f.lead[0] = term->xexp;
  f.highest[1] = f.monomial[1] = f.lead[1] = term->yexp;
  f.highest[2] = f.monomial[2] = f.lead[2] = term->zexp;
  f.single = true;
  f.has_lead = magnitude != 0;
  f.direction = std::signbit(term->coef) ? NON_POSITIVE : NON_NEGATIVE;
  f.lead_bits = f.has_lead ? rounded_down(bits) : kZeroBits;
  return f;
}

void negate_facts(Facts& f) { f.direction = opposite(f.direction); }

void take_lead(Facts& to, const Facts& from) {
  to.has_lead = from.has_lead;
  std::copy(from.lead, from.lead + 3, to.lead);
  to.direction = from.direction;
  to.lead_bits = from.lead_bits;
}

// l + r into l: a fold of two single TERMs of equal exponents, or a PLUS.
void add_facts(Facts& l, const Facts& r) {
  bool fold = l.single && r.single && same_monomial(l.monomial, r.monomial);
  l.sum_bits = add_bits(l.sum_bits, r.sum_bits);
  l.largest_bits = fold ? add_bits(l.largest_bits, r.largest_bits) : std::max(l.largest_bits, r.largest_bits);
  l.formed_bits = std::max({l.formed_bits, r.formed_bits, l.sum_bits});
  l.count = fold ? 1 : saturating_add(l.count, r.count);
  l.single = fold;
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
void multiply_facts(Facts& l, const Facts& r) {
  l.sum_bits = rounded_up(l.sum_bits + r.sum_bits);
  l.largest_bits = rounded_up(l.largest_bits + r.largest_bits);
  l.formed_bits = std::max({l.formed_bits, r.formed_bits, l.sum_bits});
  l.count = saturating_multiply(l.count, r.count);
  l.single = l.single && r.single;
  for (int v = 0; v < 3; ++v) {
    l.highest[v] = capped_exponent(static_cast<long long>(l.highest[v]) + r.highest[v]);
    l.monomial[v] += r.monomial[v];
    l.lead[v] += r.lead[v];
  }
  l.has_lead = l.has_lead && r.has_lead;
  l.direction = product_direction(l.direction, r.direction);
  l.lead_bits = l.lead_bits <= kZeroBits || r.lead_bits <= kZeroBits ? kZeroBits
                                                                    : rounded_down(l.lead_bits + r.lead_bits);
}

// B^0 is 1 whatever B is; B is still expanded, so its bounds stay.
void raise_to_zero(Facts& b) {
  b.sum_bits = b.largest_bits = 0;
  b.formed_bits = std::max(b.formed_bits, 0.0);
  b.count = 1;
  b.single = true;
  for (int v = 0; v < 3; ++v) b.highest[v] = b.monomial[v] = b.lead[v] = 0;
  b.has_lead = true;
  b.direction = NON_NEGATIVE;
  b.lead_bits = 0;
}

// The bounds of B^e, e >= 2, on the coefficients (a single TERM goes through
// pow) or on the series of a sum (see 4 at the top of the file).
void raise_bounds(Facts& b, int e) {
  if (b.single) {
    b.sum_bits = b.largest_bits = rounded_up(e * b.largest_bits + rounding_bits(4));
    b.formed_bits = std::max(b.formed_bits, b.sum_bits);
    return;
  }
  std::uint64_t n = b.count;
  std::uint64_t count = power_count(n, e);
  double wrap_bits = clamped(static_cast<double>(n - 1) * kBinomialBits);
  double count_bits = bits_of(static_cast<double>(count));
  double rounding = rounding_bits(saturating_add(saturating_multiply(2, n), 4));
  double sum = e * b.sum_bits;
  double largest = e * b.largest_bits;
  double on_the_way = std::min(e * std::max(b.sum_bits, 0.0), wrap_bits + count_bits + e * std::max(b.largest_bits, 0.0));
  b.sum_bits = rounded_up(std::min(sum, wrap_bits + count_bits + largest) + rounding);
  b.largest_bits = rounded_up(std::min(sum, wrap_bits + largest) + rounding);
  b.formed_bits = std::max({b.formed_bits, static_cast<double>(kBinomialBits), rounded_up(on_the_way + rounding)});
  b.count = count;
}

// B^e into B, e >= 2.
void raise_facts(Facts& b, int e) {
  raise_bounds(b, e);
  for (int v = 0; v < 3; ++v) {
    b.highest[v] = capped_exponent(static_cast<long long>(b.highest[v]) * e);
    b.monomial[v] *= e;
    b.lead[v] *= e;
  }
  if (b.direction == NON_POSITIVE && e % 2 == 0) b.direction = NON_NEGATIVE;
  b.lead_bits = b.lead_bits <= kZeroBits ? kZeroBits : rounded_down(e * b.lead_bits - rounding_bits(4));
}

// A quotient is one non-TERM summand: no TERM of its own, only its
// operands' bounds.
Facts quotient_facts(const Facts& l, const Facts& r) {
  Facts f{};
  f.sum_bits = f.largest_bits = kZeroBits;
  f.formed_bits = std::max(l.formed_bits, r.formed_bits);
  return f;
}

bool within_limits(const Facts& f) {
  for (int v = 0; v < 3; ++v)
    if (f.highest[v] >= exponent_limit) return false;
  return f.formed_bits < kLargestBits;
}

bool has_right_operand(const Node* node) { return node->kind != NEGATE && node->kind != POWER; }

// Operators whose operands' summands are its own summands, signs aside: a
// quotient under them stays a summand of its own.
bool passes_summands_up(const Node* node) {
  return node->kind == PLUS || node->kind == MINUS || node->kind == NEGATE;
}

struct Visit {
  const Node* node;
  bool operands_done;
  bool among_summands;  // every ancestor passes summands up
};

// The node's facts from its operands' (the right one on top of the stack).
// False when the node is outside what the analysis covers.
bool combine(const Visit& visit, std::vector<Facts>& facts) {
  const Node* node = visit.node;
  Facts right{};
  if (has_right_operand(node)) {
    right = facts.back();
    facts.pop_back();
  }
  Facts& left = facts.back();
  switch (node->kind) {
    case PLUS: add_facts(left, right); break;
    case MINUS:
      negate_facts(right);
      add_facts(left, right);
      break;
    case NEGATE: negate_facts(left); break;
    case TIMES: multiply_facts(left, right); break;
    case DIVIDE:
      if (!visit.among_summands) return false;
      left = quotient_facts(left, right);
      break;
    case POWER: {
      int e = static_cast<int>(node->right->coef);
      if (e == 0) raise_to_zero(left);
      else if (e >= 2) raise_facts(left, e);
      break;
    }
    default: return false;
  }
  return within_limits(left);
}

// Post-order: operands left before right, each node's facts once both are
// known. False as soon as a node falls outside what is covered.
bool analyse(const Node* root, Facts& result) {
  std::vector<Visit> stack{{root, false, true}};
  std::vector<Facts> facts;
  while (!stack.empty()) {
    Visit visit = stack.back();
    stack.pop_back();
    const Node* node = visit.node;
    if (is_term(node)) {
      facts.push_back(leaf_facts(node));
      if (!within_limits(facts.back())) return false;
    } else if (visit.operands_done) {
      if (!combine(visit, facts)) return false;
    } else {
      bool among_summands = visit.among_summands && passes_summands_up(node);
      stack.push_back(Visit{node, true, visit.among_summands});
      // A power's exponent is its node's number, not an operand.
      if (has_right_operand(node)) stack.push_back(Visit{node->right, false, among_summands});
      stack.push_back(Visit{node->left, false, among_summands});
    }
  }
  result = facts.back();
  return true;
}

// The lead survives the term list: its largest summand is not negligible, and
// the merges stay in range. A cell's coefficient is a rounded sum of some of
// the summands, in some order; each rounded partial sum is at most the rounded
// sum of their magnitudes, whose every step adds less than 3 times its addend
// (a step either rounds the addend away or adds it with an error of at most an
// ulp of the partial sum, which is then below twice the addend). So 3 * S
// bounds every merge however many summands there are, and (1 + 2^-53)^count
// a shorter one.
bool lead_survives(const Facts& root) {
  static const double threshold_bits = std::log2(prune_threshold) + 0x1p-20;
  constexpr double kThreeTimesBits = 1.585;  // above log2(3)
  if (!root.has_lead || root.direction == MIXED || root.lead_bits < threshold_bits) return false;
  double merging = std::min(rounding_bits(root.count), kThreeTimesBits);
  return rounded_up(root.sum_bits + merging) < kLargestBits;
}

long long term_degree(const Node* term) { return term->xexp + term->yexp + term->zexp; }

// An upper bound on the total degree of every TERM summand, in integers only:
// where it is at most 34 there is nothing to prove, and a long sum of low
// degree is spared the floating-point walk. Leaf operands, most of the nodes,
// are read where they are met rather than pushed.
int degree_bound(const Node* root) {
  constexpr long long kDegreeCap = 1 << 20;
  if (is_term(root)) return static_cast<int>(term_degree(root));
  std::vector<Visit> stack{{root, false, true}};
  std::vector<long long> degrees;
  while (!stack.empty()) {
    Visit& top = stack.back();
    const Node* node = top.node;
    if (!top.operands_done) {
      top.operands_done = true;
      const Node* right = has_right_operand(node) ? node->right : nullptr;
      if (right != nullptr && !is_term(right)) stack.push_back(Visit{right, false, true});
      if (is_term(node->left))
        degrees.push_back(term_degree(node->left));
      else
        stack.push_back(Visit{node->left, false, true});
      continue;
    }
    stack.pop_back();
    long long right = 0;
    if (has_right_operand(node)) {
      if (is_term(node->right)) {
        right = term_degree(node->right);
      } else {
        right = degrees.back();
        degrees.pop_back();
      }
    }
    long long& left = degrees.back();
    switch (node->kind) {
      case PLUS:
      case MINUS: left = std::max(left, right); break;
      case TIMES:
      case DIVIDE: left = std::min(kDegreeCap, left + right); break;
      case POWER: left = std::min(kDegreeCap, left * static_cast<long long>(node->right->coef)); break;
      default: break;
    }
  }
  return static_cast<int>(degrees.back());
}

}  // namespace

int certain_refused_order(const Node* root) {
  Facts facts{};
  try {
    if (degree_bound(root) <= max_order) return 0;
    if (!analyse(root, facts)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!lead_survives(facts)) return 0;
  int order = total_degree(facts.lead);
  return order > max_order ? order : 0;
}
