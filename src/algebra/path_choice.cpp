// path_choice.cpp: chooses the expansion path from the facts of the parsed
// tree (tree_facts.h), whose M, F and G fields, or else the order proof's
// bounds, bound every value the term-by-term expansion would compute, and
// whose L bounds every summand of the root from below, as proven here.
//
// Why the merging path gives the same bytes when facts.exact holds.
// Let S(T) be the sum of |coef| over the TERMs of an expanded tree T. For each
// parsed node the walk keeps an integer M and a count F of fractional bits
// such that every coefficient in the node's expansion, and every value formed
// on the way to it, is an integer multiple of 2^-F of magnitude at most
// M * 2^-F (leaves: the literal; sums: F = max, M = the two aligned and added;
// products: F and M of both added and multiplied; powers: e * F and M^e).
// - A sum's coefficients are those of its operands, possibly folded, so S
//   adds. A product's TERMs are the pairwise products, so S multiplies. A
//   power of a sum (a + b)^N, N <= 34, has TERMs C(N, i) * (a^i * b^(N-i))
//   with the true binomials, C >= 1, so every a^i, b^j, their product and the
//   scaled product are at most S(a + b)^N; for an integer M >= 1, M^i <= M^N,
//   and M = 0 means every value is 0. Powers of sums to 35 and more, where
//   binomial wraps modulo 2^32 and the result depends on how the tree splits
//   the sum, never take a merging path.
// - The term list adds coefficients of the root's TERMs, so its partial sums
//   are bounded by S(root) and are multiples of 2^-F(root).
// - With M < 2^53 every such value k * 2^-F has |k| < 2^53: a double holds it,
//   so each IEEE operation, whose exact result is such a value, returns it
//   exactly. pow(c, e) of a dyadic c with |c|^e * 2^(eF) < 2^53 is exact on
//   this platform (checked by a unit test). So every double is the exact
//   rational value, whatever the grouping or order of the operations: the
//   merging path, exact as well, finds the same coefficient for every monomial.
// - F <= 33 makes every non-zero value at least 2^-33 > 1e-10 in magnitude:
//   the term list drops only exact zeros, whose loss changes no sum, and its
//   pruning after the merge removes every zero left, of either sign. So both lists hold the monomials
//   whose exact coefficient is non-zero, with that coefficient, in descending
//   exponent order; the writer, given equal lists, writes equal bytes (absent
//   positions are 0.0 in both), the order message included.
// - No bound above 2^53 means no overflow, no pow message, no trapped fault;
//   exponent bounds (max, sum, e times) at most 32767 mean no exponent message;
//   no quotient means no comment line and no TERM left unexpanded.
//
// The streaming path needs no exactness: it forms every coefficient with the
// operations the tree would use, in the same order (stream_expand.cpp), so it
// needs only that the order of the operations across summands cannot show.
// That holds when no operation can overflow, trap or make pow report: the
// walk keeps G, an integer with S(T) < 2^G (leaves: the binary exponent of
// |c|; sums: max + 1; products: the sum; a TERM to the power e: e * G; a sum
// to the power N <= 34: N * max(G, 0), since by the binomial theorem each
// C(N, i) * S(a)^i * S(b)^(N-i) is at most S(a + b)^N, which bounds every
// a^i, b^(N-i), their product and C(N, i) times it; the value C(N, i) itself
// is below 2^34). With G at most 1000 for every node, a chain of roundings
// would have to grow a value by 2^23, more than 10^16 operations can do,
// before it met 2^1024.
// Where G passes 1000, the order proof's bounds (order_certainty.cpp, its 4)
// may still hold: every value formed, which the root's formed bound covers
// for the whole tree, below 2^1023, and 3 * S(root), which bounds every merge
// of the term list, below 2^1023 as well. They allow for the rounding of
// every operation, so nothing can overflow, trap or make pow report either.
//
// Powers of sums above 34. The tree expands (a + b)^N, a and b the left and
// right operands of the top PLUS of the expanded base, into the series
// PLUS(t_N, PLUS(t_N-1, ... t_0)), t_i = binomial(N, i) * (a^i * b^(N-i)):
// a^i and b^(N-i) are powers of the expanded a and b (a series again where
// one is a PLUS, pow where it is a TERM), the inner product is formed before
// the binomial times it, and the series' PLUS nodes fold nothing
// (order_certainty.cpp, its 1). binomial gives C(N, i) modulo 2^32, so above
// 34 the coefficients depend on the split, which merging, with the true
// multinomials, does not follow. The streaming walk does: it materializes
// the base with the tree's shape, PLUS for PLUS and summand for summand
// (collect_expansion), and expands a power of a node of that shape by the
// node's own two operands, with the same binomial of the same arguments
// (summand_views.cpp). Nothing there depends on N <= 34, so each summand is
// formed by the same operations, wrapped binomials included. Both bounds
// hold above 34 too: binomial(N, i) <= C(N, i), so the binomial theorem
// still bounds every value by S(a + b)^N (G's rule), and the order proof's
// second bound counts, for a base of n summands, at most n - 1 factors below
// 2^32, one per PLUS node of the base that a summand's history crosses. What
// binomial keeps it keeps per thread, and every way it computes C(N, i) gives
// the same value, so walks on any number of threads meet the same values.
//
// The budget path merges in plain doubles, so it may merge a summand only
// where the term list would keep it as well, or where merging it changes no
// sum: where every summand of the root is exactly 0 or at least 1e-10 in
// magnitude. It takes no power of a sum above 34, and only input that G
// bounds: its merged sums are not the tree's values, which the order proof
// bounds. The walk keeps L: every summand is 0 or at least 2^L in
// magnitude, or no L where it cannot tell (leaves: the binary exponent of |c|
// less one, every summand 0 for a literal 0; sums: the smaller, none where two
// TERMs fold, since they may cancel, unless one of them is 0; products: the
// sum, since an exact product of at least 2^p and 2^q is at least 2^(p+q), a
// double, and rounding cannot pass a double, and 0 times a finite value is 0;
// a TERM to the power e: e * L, as pow rounds within an ulp of a value at
// least 2^(eL); a sum to the power N: N * L, each term being binomial(N, i)
// >= 1 times a product of N summands of the base, wrapped or not, as 2
// divides C(N, i) fewer than 15 times for N <= 32767; a quotient: none,
// though no quotient streams or merges). Below 2^-1000 an operation might
// round through the subnormals, so L is dropped there.
#include "algebra/path_choice.h"

#include "algebra/log_bounds.h"
#include "model/limits.h"

namespace {

// Every summand at least 2^-33 in magnitude is above the pruning threshold.
constexpr int least_budget_bits = -33;
static_assert(1.0 / static_cast<double>(std::uint64_t{1} << -least_budget_bits) > prune_threshold,
              "a summand of at least 2^-33 is never negligible");
static_assert(no_least_bits < least_budget_bits && all_zero_bits > least_budget_bits,
              "the two marks of L sort below and above every bound");

// The order proof's bounds (order_certainty.cpp, its 4): every value formed
// below 2^1023, and the term list's merges, at most 3 times the root's sum
// of magnitudes, as well.
bool log_bounds_in_range(const NodeFacts& root) {
  constexpr double three_times_bits = 1.585;  // above log2(3)
  return root.formed_bits < overflow_bits && rounded_up(root.sum_bits + three_times_bits) < overflow_bits;
}

}  // namespace

bool merge_is_exact(const TreeFacts& facts) {
  return facts.exponents_in_range && !facts.has_quotient && !facts.has_large_power_of_sum && facts.exact;
}

bool stream_is_faithful(const TreeFacts& facts) {
  return facts.exponents_in_range && !facts.has_quotient &&
         (facts.magnitude_bounded || log_bounds_in_range(facts.root));
}

bool budget_merge_is_bounded(const TreeFacts& facts) {
  return stream_is_faithful(facts) && !facts.has_large_power_of_sum && facts.magnitude_bounded;
}

bool merge_drops_no_summand(const TreeFacts& facts) {
  // No bound known lies below every bound, every summand 0 above them all.
  return facts.root.least_bits >= least_budget_bits;
}

ExpansionPath choose_expansion_path(const TreeFacts& facts, PathSet allowed) {
  if (is_reference_run(allowed)) return TREE_PATH;
  auto allows = [allowed](ExpansionPath path) { return (allowed & path_bit(path)) != 0; };
  // Merging pays only where products multiply summands; when the expansion
  // has no more summands than the input has nodes, term by term is as fast.
  if (facts.root.count <= facts.node_count) return TREE_PATH;
  if (allows(EXACT_MERGE_PATH) && merge_is_exact(facts)) return EXACT_MERGE_PATH;
  if (!stream_is_faithful(facts)) return TREE_PATH;
  bool beyond_stream_limit = facts.root.count > stream_limit;
  if (beyond_stream_limit && budget_merge_is_bounded(facts) && merge_drops_no_summand(facts))
    return allows(BUDGET_MERGE_PATH) ? BUDGET_MERGE_PATH : TREE_PATH;
  if (!beyond_stream_limit || stream_past_limit) return allows(STREAM_PATH) ? STREAM_PATH : TREE_PATH;
  return TREE_PATH;
}
