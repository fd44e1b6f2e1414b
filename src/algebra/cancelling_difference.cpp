// cancelling_difference.cpp: proves that the term list of P - P is empty.
//
// Why the list is the one the expansion and the term list would give.
// The root is MINUS(A, B), PLUS(NEGATE(A), B) or PLUS(A, NEGATE(B)) with A
// and B equal node for node (kinds, exponents and the bits of every literal).
// normalize(B, 1) forms the doubles of normalize(A, 0) negated, in the same
// order (signs go in as exact factors -1, and rounding to nearest is
// symmetric; order_certainty.cpp, its 1), and the side with the sign is the
// negation of the other either way. So the root's summands are those of A,
// s_1 ... s_n, and -s_1 ... -s_n, or the reverse, and their root PLUS folds
// only where both sides are one TERM, into the TERM s + (-s) = +0.
// Suppose no two summands of A have equal exponents. Then each cell of the
// term list sees, of one monomial, exactly s and -s, in either order. The
// first taken enters if |s| >= 1e-10 (or unconditionally, as the very first
// cell of the list), and the second is then either dropped as negligible,
// leaving a negligible cell, or added, giving s + (-s) = +0 exactly for a
// finite s. The final pruning removes both: the list is empty, what the
// writer prints as the order-0 polynomial 0.
// Nothing is written on the way: stream_is_faithful (path_choice.cpp) holds
// that no exponent passes 32767, no quotient stands anywhere, and every value
// the tree forms stays below 2^1023, so nothing overflows, pow writes no
// line and no operation traps (0 times a finite value is no invalid one).
//
// When no two summands of A share their exponents. A is B0^N for N >= 1 (or
// B0 itself, N = 1), where B0 expands into n summands that are TERMs (the
// walk below: literals, variables, products and powers of single TERMs, and
// sums of these, folding where the tree folds). B0^N expands into a PLUS tree
// whose summands are, for each way of writing N = k_1 + ... + k_n with
// k_j >= 0, exactly one TERM of exponents k_1 v_1 + ... + k_n v_n, v_j the
// exponents of B0's summand j: the series of (a + b)^N takes each split
// i + (N - i) once, a^i and b^(N - i) recurse on the two operands of the top
// PLUS of the expanded base (a power of a TERM being one TERM, and a^0 the
// TERM 1), and a product takes every pair once. If v_1 - v_n, ..., v_(n-1) -
// v_n are linearly independent, two ways k and k' with equal exponents give
// sum (k_j - k'_j)(v_j - v_n) = 0 over j < n, so k = k': no two summands
// share their exponents. Exponents have three components, so n <= 4.
#include "algebra/cancelling_difference.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "algebra/path_choice.h"
#include "model/tree_fold.h"

namespace {

struct Exponents {
  std::int64_t e[3];
};

// The exponents of a subtree's summands, and whether it is one TERM.
struct Summands {
  bool single;
  std::vector<Exponents> exponents;
};

// Four summands with affinely independent exponents are the most three
// variables allow.
constexpr std::size_t most_summands = 4;

bool same_literal(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_tree(const Node* a, const Node* b) {
  // Operands pairs still to compare; depth never follows the input's size.
  std::vector<std::pair<const Node*, const Node*>> pending{{a, b}};
  while (!pending.empty()) {
    auto [p, q] = pending.back();
    pending.pop_back();
    if (p == nullptr || q == nullptr) {
      if (p != q) return false;
      continue;
    }
    if (p->kind != q->kind || !same_literal(p->coef, q->coef) || p->xexp != q->xexp || p->yexp != q->yexp ||
        p->zexp != q->zexp)
      return false;
    pending.emplace_back(p->left, q->left);
    pending.emplace_back(p->right, q->right);
  }
  return true;
}

Summands one_term(std::int64_t x, std::int64_t y, std::int64_t z) { return Summands{true, {Exponents{{x, y, z}}}}; }

bool equal_exponents(const Exponents& a, const Exponents& b) {
  return a.e[0] == b.e[0] && a.e[1] == b.e[1] && a.e[2] == b.e[2];
}

// The summands' exponents, folded over the tree; the walk stops, and nothing
// is proven, where it would not follow the expansion.
struct SummandWalk {
  using Value = Summands;

  Summands leaf(const Node* term) { return one_term(term->xexp, term->yexp, term->zexp); }
  // a + b: two single TERMs of equal exponents fold into one; anything else
  // keeps both sides' summands.
  bool sum(const Node*, Summands& l, Summands& r) {
    if (l.single && r.single && equal_exponents(l.exponents[0], r.exponents[0])) return true;
    if (l.exponents.size() + r.exponents.size() > most_summands) return false;
    l.single = false;
    l.exponents.insert(l.exponents.end(), r.exponents.begin(), r.exponents.end());
    return true;
  }
  bool difference(const Node* node, Summands& l, Summands& r) { return sum(node, l, r); }
  // Only products and powers of single TERMs, which stay one TERM.
  bool product(const Node*, Summands& l, Summands& r) {
    if (!l.single || !r.single) return false;
    for (int v = 0; v < 3; ++v) l.exponents[0].e[v] += r.exponents[0].e[v];
    return true;
  }
  bool quotient(const Node*, Summands&, Summands&) { return false; }
  bool power(const Node*, Summands& b, int exponent) {
    if (!b.single || exponent < 0) return false;
    for (int v = 0; v < 3; ++v) b.exponents[0].e[v] *= exponent;
    return true;
  }
  bool negation(const Node*, Summands&) { return true; }
};

Exponents difference(const Exponents& a, const Exponents& b) {
  return Exponents{{a.e[0] - b.e[0], a.e[1] - b.e[1], a.e[2] - b.e[2]}};
}

Exponents cross(const Exponents& a, const Exponents& b) {
  return Exponents{{a.e[1] * b.e[2] - a.e[2] * b.e[1], a.e[2] * b.e[0] - a.e[0] * b.e[2],
                    a.e[0] * b.e[1] - a.e[1] * b.e[0]}};
}

bool is_zero(const Exponents& a) { return a.e[0] == 0 && a.e[1] == 0 && a.e[2] == 0; }

// v_j - v_n linearly independent. Exponents are at most 32767 * 32767 in
// magnitude here, so the cross product and determinant fit 64 bits.
bool affinely_independent(const std::vector<Exponents>& v) {
  const Exponents& last = v.back();
  switch (v.size()) {
    case 1: return true;
    case 2: return !is_zero(difference(v[0], last));
    case 3: return !is_zero(cross(difference(v[0], last), difference(v[1], last)));
    case 4: {
      Exponents c = cross(difference(v[0], last), difference(v[1], last));
      Exponents d = difference(v[2], last);
      return c.e[0] * d.e[0] + c.e[1] * d.e[1] + c.e[2] * d.e[2] != 0;
    }
    default: return false;
  }
}

// A power's exponent of at most 32767 (exponents_in_range) keeps products of
// the base's exponents within 64 bits; exponents beyond are never reached.
bool summands_are_distinct(const Node* node) {
  const Node* base = node;
  if (node->kind == POWER) {
    if (node->right->coef < 1.0) return false;
    base = node->left;
  }
  SummandWalk walk;
  Summands b;
  return fold_tree(base, walk, b) && !b.exponents.empty() && b.exponents.size() <= most_summands &&
         affinely_independent(b.exponents);
}

// The two sides of P - P; false where the root has no such shape.
bool mirrored_sides(const Node* root, const Node*& left, const Node*& right) {
  if (root->kind == MINUS) {
    left = root->left;
    right = root->right;
    return true;
  }
  if (root->kind != PLUS) return false;
  left = root->left->kind == NEGATE ? root->left->left : root->left;
  right = root->right->kind == NEGATE ? root->right->left : root->right;
  return (root->left->kind == NEGATE) != (root->right->kind == NEGATE);
}

}  // namespace

bool difference_cancels_exactly(const Node* root, const TreeFacts& facts) {
  if (root == nullptr || !stream_is_faithful(facts)) return false;
  const Node* left = nullptr;
  const Node* right = nullptr;
  return mirrored_sides(root, left, right) && same_tree(left, right) && summands_are_distinct(left);
}
