// zero_summands.cpp: the term list of an expansion whose summands are all
// exactly 0 but one, from the facts of the parsed tree (tree_facts.h).
//
// Why the list is the one the expansion and the term list would give.
// For a parsed node the walk keeps lone: every summand of normalize(node, 0)
// but at most one is +-0, and that one's coefficient is lone_coef, the very
// double the expansion forms. It holds, by the kind of node, when:
// - a TERM: its literal.
// - l + r: both hold and at most one side has a summand that is not 0; or
//   both are single TERMs of equal exponents, which fold_sum turns into the
//   one TERM l + r, a double addition the walk repeats.
// - l * r: both hold, or one side holds with every summand 0. Every summand
//   of the product is one product of a summand of each side, one rounded
//   multiplication, and the product does not fold. A pair with a side +-0 is
//   +-0, the other side being finite. (The sign of a 0 never shows: +-0 is
//   pruned, and adding it to a coefficient that is not 0 changes nothing.)
// - B^e: B holds. e = 0 gives the TERM 1, e = 1 the base expanded again. For
//   a TERM, pow(c, e). For B = PLUS(a, b) with the summand s that is not 0 in
//   b (a in the mirror case): the series term i >= 1 holds a^i, whose
//   summands are +-0 by the same rule on a (pow(+-0, i) = +-0), so its every
//   summand is +-0 times finite factors; the term i = 0 is
//   C(N, 0) * a^0 * b^N = 1 * (1 * b^N), so its summands are those of b^N
//   multiplied by exact 1s: by induction, +-0 and pow(s, N). A fold of the
//   series' sums adds +-0 to a coefficient, which changes no coefficient
//   that is not 0.
// - -X and the right side of a difference: normalize(X, 1) forms the same
//   doubles negated, signs going in as exact factors -1.
// - a quotient never holds.
// The walk forms a product, fold or power only where its bound is below
// 2^1023, and 0 only where the exact double is 0: then has_lead is false.
// So the walk's doubles are the expansion's, and "not 0" is decided exactly.
//
// The conditions of lone_summand_is_certain: no exponent can pass 32767, so
// no exponent message (every summand counts, those that are 0 as well); the
// bound of every value formed in the whole tree is below 2^1023, so nothing
// overflows, pow writes no line and no fault traps (0 times a finite value
// is no invalid operation); no quotient, so no comment line and every
// summand is a TERM.
// The term list over such summands: a TERM of +-0 is negligible. If it is
// taken first (the rightmost summand) it enters the list and may absorb the
// one summand s of its exponents, giving s + (+-0) = s exactly when s is not
// 0; any other is dropped unmerged. The final pruning removes every cell of
// +-0 left, and s whenever it is negligible (taken first it enters, and is
// pruned at the end; taken later it is dropped at once). So the list is one
// cell of s when s is at least 1e-10 in magnitude, and empty otherwise: what
// merge_terms makes of the list holding s alone.
#include "algebra/zero_summands.h"

#include "model/node.h"

bool lone_summand_is_certain(const TreeFacts& facts) {
  return facts.exponents_in_range && facts.order_covered && !facts.has_quotient && facts.root.lone;
}

TermCell* lone_summand_list(const TreeFacts& facts) {
  const NodeFacts& root = facts.root;
  if (!root.has_lead) return nullptr;
  // Every order's lead is the one summand; its exponents are at most 32767.
  const int* exponents = root.leads[0].monomial;
  Node* term = make_value(root.lone_coef);
  term->xexp = static_cast<std::int16_t>(exponents[0]);
  term->yexp = static_cast<std::int16_t>(exponents[1]);
  term->zexp = static_cast<std::int16_t>(exponents[2]);
  return merge_terms(new_cell(term));
}
