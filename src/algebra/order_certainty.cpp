// order_certainty.cpp: proves, from the facts of the parsed tree
// (tree_facts.h), that the expansion would end with the order message.
//
// Why the answer is the one the expansion, term list and writer would give.
// For each parsed node the facts hold what is known of the summands of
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
// 2. Lead. Graded lexicographic order (total degree first), with any of the
//    six orders of x, y and z, is a monomial order: the greatest monomial of a
//    product is the product of the greatest, reached only by products of
//    leading summands; that of X^N is lead^N, reached only by products of N
//    leading summands, binomial factors (unsigned, so >= 0) and exact 1s.
//    Summands proven 0 (a literal 0, a fold, product or power whose exact
//    double is 0, and products and positive powers of nodes whose summands
//    all are; zero_summands.cpp proves which coefficients are known exactly)
//    are +-0, which changes no sum they join, so the lead is taken over the
//    others. The walk keeps one lead in each of a few such orders
//    (tree_facts.h); in each, the lead's total degree is the highest of any
//    summand not proven 0, so all of them have the same D, and one of them
//    meeting 3 below is enough.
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

#include "algebra/log_bounds.h"
#include "model/limits.h"

namespace {

// The lead survives the term list: its largest summand is not negligible, and
// the merges stay in range. A cell's coefficient is a rounded sum of some of
// the summands, in some order; each rounded partial sum is at most the rounded
// sum of their magnitudes, whose every step adds less than 3 times its addend
// (a step either rounds the addend away or adds it with an error of at most an
// ulp of the partial sum, which is then below twice the addend). So 3 * S
// bounds every merge however many summands there are, and (1 + 2^-53)^count
// a shorter one.
bool lead_survives(const NodeFacts& root, const Lead& lead) {
  static const double threshold_bits = std::log2(prune_threshold) + 0x1p-20;
  constexpr double three_times_bits = 1.585;  // above log2(3)
  if (!root.has_lead || lead.direction == MIXED || lead.bits < threshold_bits) return false;
  double merging = std::min(rounding_bits(root.count), three_times_bits);
  return rounded_up(root.sum_bits + merging) < overflow_bits;
}

}  // namespace

int certain_refused_order(const TreeFacts& facts) {
  if (!facts.exponents_in_range || !facts.order_covered) return 0;
  // Every lead has the total degree D, so one that survives is enough.
  for (const Lead& lead : facts.root.leads) {
    if (!lead_survives(facts.root, lead)) continue;
    int order = lead.monomial[0] + lead.monomial[1] + lead.monomial[2];
    return order > max_order ? order : 0;
  }
  return 0;
}
