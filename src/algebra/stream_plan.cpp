// stream_plan.cpp: the plan of the parsed tree, made in the one walk over it
// (model/tree_fold.h): folds single TERMs, notes counts and materializes
// small operands of products.
// A single TERM's coefficient is formed as the tree forms it: a fold adds
// left + right, a product multiplies left * right, a power goes through
// power_of_coefficient; the sign of a reference is applied last, which is
// exact (see summand_walk.cpp).
#include "algebra/stream_plan.h"

#include <algorithm>
#include <utility>

#include "algebra/summand_count.h"
#include "algebra/summand_walk.h"
#include "model/monomial.h"
#include "model/tree_fold.h"

namespace {

// Materializing a node later changes its kind, not its summands' codes.
CodeReach node_reach(const Plan& plan, const PlanNode& node) {
  const CodeReach* reach = plan.reach.data();
  switch (node.kind) {
    case PLAN_SUMMAND: return CodeReach{node.code, node.code};
    case PLAN_SUM: {
      const CodeReach& l = reach[node.left.index];
      const CodeReach& r = reach[node.right.index];
      return CodeReach{std::min(l.low, r.low), std::max(l.high, r.high)};
    }
    case PLAN_PRODUCT: {
      const CodeReach& l = reach[node.left.index];
      const CodeReach& r = reach[node.right.index];
      return CodeReach{l.low + r.low, l.high + r.high};
    }
    case PLAN_POWER: {
      const Expansion& base = plan.expansions[node.expansion];
      CodeReach b = reach_of_ref(base, base.root);
      auto e = static_cast<std::uint64_t>(node.exponent);
      return CodeReach{b.low * e, b.high * e};
    }
    case PLAN_EXPANDED: break;
  }
  const Expansion& expansion = plan.expansions[node.expansion];
  return reach_of_ref(expansion, expansion.root);
}

PlanRef add_node(Plan& plan, const PlanNode& node) {
  plan.reach.push_back(node_reach(plan, node));
  plan.nodes.push_back(node);
  return PlanRef{static_cast<std::uint32_t>(plan.nodes.size() - 1), false};
}

PlanRef summand(Plan& plan, double coef, std::uint64_t code) {
  PlanNode node{};
  node.kind = PLAN_SUMMAND;
  node.coef = coef;
  node.code = code;
  node.count = 1;
  return add_node(plan, node);
}

bool is_summand(const Plan& plan, PlanRef ref) { return plan.nodes[ref.index].kind == PLAN_SUMMAND; }

double signed_coef(const Plan& plan, PlanRef ref) {
  double coef = plan.nodes[ref.index].coef;
  return ref.negated ? -coef : coef;
}

// A sum or product node over left and right, streaming count summands.
PlanRef binary_node(Plan& plan, PlanKind kind, PlanRef left, PlanRef right, std::uint64_t count) {
  PlanNode node{};
  node.kind = kind;
  node.left = left;
  node.right = right;
  node.count = count;
  return add_node(plan, node);
}

// PLUS(L, R) of two TERMs with equal exponents folds: L.coef + R.coef.
PlanRef sum_of(Plan& plan, PlanRef left, PlanRef right) {
  if (is_summand(plan, left) && is_summand(plan, right) &&
      plan.nodes[left.index].code == plan.nodes[right.index].code)
    return summand(plan, signed_coef(plan, left) + signed_coef(plan, right), plan.nodes[left.index].code);
  return binary_node(plan, PLAN_SUM, left, right,
                     saturating_add(plan.nodes[left.index].count, plan.nodes[right.index].count));
}

PlanRef product_of(Plan& plan, PlanRef left, PlanRef right) {
  if (is_summand(plan, left) && is_summand(plan, right))
    return summand(plan, signed_coef(plan, left) * signed_coef(plan, right),
                   plan.nodes[left.index].code + plan.nodes[right.index].code);
  return binary_node(plan, PLAN_PRODUCT, left, right,
                     saturating_multiply(plan.nodes[left.index].count, plan.nodes[right.index].count));
}

// Releases the expansions under a node that has just been materialized.
void release_below(Plan& plan, std::uint32_t index) {
  std::vector<std::uint32_t> pending{index};
  while (!pending.empty()) {
    PlanNode& node = plan.nodes[pending.back()];
    pending.pop_back();
    switch (node.kind) {
      case PLAN_EXPANDED:
      case PLAN_POWER:
        plan.expansions[node.expansion] = Expansion{};
        break;
      case PLAN_SUM:
      case PLAN_PRODUCT:
        pending.push_back(node.left.index);
        pending.push_back(node.right.index);
        break;
      case PLAN_SUMMAND: break;
    }
  }
}

void materialize(Plan& plan, std::uint32_t index) {
  Expansion expansion = materialize_plan_node(plan, index);
  PlanNode& node = plan.nodes[index];
  if (node.kind == PLAN_POWER) {
    plan.expansions[node.expansion] = Expansion{};
  } else {
    release_below(plan, node.left.index);
    release_below(plan, node.right.index);
  }
  plan.expansions.push_back(std::move(expansion));
  node.kind = PLAN_EXPANDED;
  node.expansion = static_cast<std::uint32_t>(plan.expansions.size() - 1);
}

// B^e for e >= 2: a TERM through pow; a sum through its binomial series,
// over the base materialized with its sign, as the tree expands it.
PlanRef power_of(Plan& plan, PlanRef base, int e) {
  if (is_summand(plan, base))
    return summand(plan, power_of_coefficient(signed_coef(plan, base), e),
                   plan.nodes[base.index].code * static_cast<std::uint64_t>(e));
  if (plan.nodes[base.index].kind != PLAN_EXPANDED) materialize(plan, base.index);
  std::uint32_t expansion = plan.nodes[base.index].expansion;
  if (base.negated)
    for (double& coef : plan.expansions[expansion].coefs) coef = -coef;
  PlanNode node{};
  node.kind = PLAN_POWER;
  node.exponent = e;
  node.expansion = expansion;
  node.count = power_count(plan.nodes[base.index].count, e);
  return add_node(plan, node);
}

// Operands of products small enough are materialized once, so that the
// walk meets flat arrays; a power materializes its base whatever its size.
PlanRef finished_operand(Plan& plan, PlanRef ref) {
  const PlanNode& node = plan.nodes[ref.index];
  bool lazy = node.kind == PLAN_SUM || node.kind == PLAN_PRODUCT || node.kind == PLAN_POWER;
  if (lazy && node.count <= plan.materialize_below) materialize(plan, ref.index);
  return ref;
}

// The operations of the walk (model/tree_fold.h): each parsed node's plan
// node, a reference standing for its expansion.
struct PlanFold {
  using Value = PlanRef;
  Plan& plan;

  PlanRef leaf(const Node* term) {
    return summand(plan, term->coef, code_of(plan.code, term->xexp, term->yexp, term->zexp));
  }
  bool sum(const Node*, PlanRef& l, PlanRef& r) {
    l = sum_of(plan, l, r);
    return true;
  }
  bool difference(const Node*, PlanRef& l, PlanRef& r) {
    r.negated = !r.negated;
    l = sum_of(plan, l, r);
    return true;
  }
  bool product(const Node*, PlanRef& l, PlanRef& r) {
    l = product_of(plan, finished_operand(plan, l), finished_operand(plan, r));
    return true;
  }
  bool quotient(const Node*, PlanRef&, PlanRef&) { return false; }  // quotients never stream (path_choice)
  bool power(const Node*, PlanRef& base, int e) {
    // B^0 is 1 whatever B is; B^1 is B.
    if (e == 0)
      base = summand(plan, 1.0, 0);
    else if (e >= 2)
      base = power_of(plan, base, e);
    return true;
  }
  bool negation(const Node*, PlanRef& operand) {
    operand.negated = !operand.negated;
    return true;
  }
};

}  // namespace

std::uint64_t materialize_limit(std::uint64_t root_count) {
  return std::min<std::uint64_t>(std::uint64_t{1} << 18, std::max<std::uint64_t>(root_count / 256, 64));
}

void build_plan(const Node* root, Plan& plan) {
  PlanFold fold{plan};
  fold_tree(root, fold, plan.root);
}
