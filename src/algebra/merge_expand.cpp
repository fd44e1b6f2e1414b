// merge_expand.cpp: evaluates the parsed tree bottom-up into merged
// polynomials, in the one walk over the tree (model/tree_fold.h), then lays
// the result out as a term list.
// Memory running out here ends the program as it would in the tree expansion.
#include "algebra/merge_expand.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "algebra/monomial_code.h"
#include "algebra/sparse_polynomial.h"
#include "model/fatal.h"
#include "model/tree_fold.h"

namespace {

// Adds the smaller polynomial into the larger, so a long chain of sums costs
// time in proportion to its terms.
Polynomial merge_sum(Polynomial left, Polynomial right, double right_sign) {
  if (left.terms.size() >= right.terms.size()) {
    add_polynomial(left, right, right_sign);
    return left;
  }
  if (right_sign < 0) negate_polynomial(right);
  add_polynomial(right, left, 1.0);
  return right;
}

// The operations of the walk (model/tree_fold.h): each node's merged
// polynomial from its operands'.
struct MergeFold {
  using Value = Polynomial;
  Polynomial leaf(const Node* term) { return monomial_polynomial(term->coef, term->xexp, term->yexp, term->zexp); }
  bool sum(const Node*, Polynomial& l, Polynomial& r) {
    l = merge_sum(std::move(l), std::move(r), 1.0);
    return true;
  }
  bool difference(const Node*, Polynomial& l, Polynomial& r) {
    l = merge_sum(std::move(l), std::move(r), -1.0);
    return true;
  }
  bool product(const Node*, Polynomial& l, Polynomial& r) {
    l = multiply_polynomials(l, r);
    return true;
  }
  bool quotient(const Node*, Polynomial&, Polynomial&) {
    // path_choice keeps quotients on the tree path.
    assert(false && "no quotient takes a merging path");
    return false;
  }
  bool power(const Node*, Polynomial& base, int e) {
    base = raise_polynomial(base, e);
    return true;
  }
  bool negation(const Node*, Polynomial& operand) {
    negate_polynomial(operand);
    return true;
  }
};

// The term list's order and pruning over the merged coefficients.
TermCell* term_list_of(const Polynomial& polynomial) {
  std::vector<MergedMonomial> monomials;
  monomials.reserve(polynomial.terms.size());
  const MonomialCode code = packed_code();
  for (const auto& [c, coef] : polynomial.terms) monomials.push_back(merged_monomial(code, c, coef));
  return term_list_of_monomials(monomials);
}

}  // namespace

TermCell* merged_term_list(Node* root) {
  try {
    MergeFold fold;
    Polynomial result;
    fold_tree(root, fold, result);
    free_tree(root);
    return term_list_of(result);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}
