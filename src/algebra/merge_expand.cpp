// merge_expand.cpp: evaluates the parsed tree bottom-up into merged
// polynomials, on an explicit stack, then lays the result out as a term list.
// Memory running out here ends the program as it would in the tree expansion.
#include "algebra/merge_expand.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "algebra/sparse_polynomial.h"
#include "model/fatal.h"

namespace {

struct Visit {
  const Node* node;
  bool operands_done;
};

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

// Pops the operands' values (right on top) and pushes the node's.
void combine(const Node* node, std::vector<Polynomial>& values) {
  Polynomial right;
  if (node->kind != NEGATE && node->kind != POWER) {
    right = std::move(values.back());
    values.pop_back();
  }
  Polynomial left = std::move(values.back());
  values.pop_back();
  switch (node->kind) {
    case PLUS: values.push_back(merge_sum(std::move(left), std::move(right), 1.0)); return;
    case MINUS: values.push_back(merge_sum(std::move(left), std::move(right), -1.0)); return;
    case TIMES: values.push_back(multiply_polynomials(left, right)); return;
    case NEGATE:
      negate_polynomial(left);
      values.push_back(std::move(left));
      return;
    case POWER:
      values.push_back(raise_polynomial(left, static_cast<int>(node->right->coef)));
      return;
    default:
      // path_choice keeps quotients on the tree path, and no other kind
      // reaches a parsed tree: returning would leave the value stack short.
      assert(false && "no quotient takes a merging path");
      return;
  }
}

Polynomial evaluate(const Node* root) {
  std::vector<Visit> stack{{root, false}};
  std::vector<Polynomial> values;
  while (!stack.empty()) {
    Visit visit = stack.back();
    stack.pop_back();
    const Node* node = visit.node;
    if (node->kind == TERM) {
      values.push_back(monomial_polynomial(node->coef, node->xexp, node->yexp, node->zexp));
    } else if (visit.operands_done) {
      combine(node, values);
    } else {
      stack.push_back(Visit{node, true});
      if (node->kind != NEGATE && node->kind != POWER) stack.push_back(Visit{node->right, false});
      stack.push_back(Visit{node->left, false});
    }
  }
  return std::move(values.back());
}

// The term list's order and pruning over the merged coefficients.
TermCell* term_list_of(const Polynomial& polynomial) {
  std::vector<MergedMonomial> monomials;
  monomials.reserve(polynomial.terms.size());
  for (const auto& entry : polynomial.terms) {
    std::uint64_t packed = entry.first;
    auto exponent = [packed](int variable) { return static_cast<std::int16_t>(unpacked_exponent(packed, variable)); };
    monomials.push_back(MergedMonomial{monomial_key(exponent(0), exponent(1), exponent(2)), entry.second});
  }
  return term_list_of_monomials(monomials);
}

}  // namespace

TermCell* merged_term_list(Node* root) {
  try {
    Polynomial result = evaluate(root);
    free_tree(root);
    return term_list_of(result);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}
