// parsed_shapes.cpp: the shapes of the parsed nodes before the first
// exponent past the limit, in one fold over the tree (model/tree_fold.h):
// the rules are those of the proof at the top of exponent_certainty.cpp (1
// and 5).
#include "algebra/parsed_shapes.h"

#include "model/tree_fold.h"

namespace {

struct ShapeWalk {
  using Value = ParsedShape;
  ShapeTable& shapes;
  const Node* past_limit;  // X, once found
  bool saw_quotient;

  // Each non-leaf result passes through here, so the table holds only shapes within the limit: the
  // node that exceeds it goes into past_limit, not into shapes.
  bool finish(const Node* node, const ParsedShape& s) {
    if (passes_limit(s.highest)) {
      past_limit = node;
      return false;
    }
    shapes[node] = s;
    return true;
  }

  ParsedShape leaf(const Node* term) { return leaf_shape(term); }
  bool sum(const Node* node, ParsedShape& l, ParsedShape& r) {
    // Two single TERMs of equal exponents fold into one, so l.monomial still holds: x*y + x*y
    // stays single, x + y does not. Once single is false, monomial has no meaning.
    bool fold = l.single && r.single && std::equal(l.monomial, l.monomial + 3, r.monomial);
    for (int v = 0; v < 3; ++v) l.highest[v] = std::max(l.highest[v], r.highest[v]);
    l.single = fold;
    return finish(node, l);
  }
  bool difference(const Node* node, ParsedShape& l, ParsedShape& r) { return sum(node, l, r); }
  bool product(const Node* node, ParsedShape& l, ParsedShape& r) {
    for (int v = 0; v < 3; ++v) {
      // Multiplying adds exponents, so x^20000 * x^20000 reaches 40000 and finish stops there.
      l.highest[v] = capped_exponent(l.highest[v] + r.highest[v]);
      l.monomial[v] = capped_exponent(l.monomial[v] + r.monomial[v]);
    }
    l.single = l.single && r.single;
    return finish(node, l);
  }
  bool quotient(const Node*, ParsedShape&, ParsedShape&) {
    // Tells this stop apart from one at the limit, since both return false.
    saw_quotient = true;
    return false;
  }
  bool power(const Node* node, ParsedShape& b, int e) {
    if (e == 0) {
      // B^0 is the constant 1 whatever B is, so the base's exponents are dropped.
      b = ParsedShape{};
      b.single = true;
    } else if (e >= 2) {
      // An exponent of 1 changes nothing; above that, single carries over, as only a power of one
      // TERM is one TERM.
      for (int v = 0; v < 3; ++v) {
        b.highest[v] = capped_exponent(b.highest[v] * e);
        b.monomial[v] = capped_exponent(b.monomial[v] * e);
      }
    }
    return finish(node, b);
  }
  bool negation(const Node* node, ParsedShape& operand) { return finish(node, operand); }
};

}  // namespace

ParsedShape leaf_shape(const Node* term) {
  ParsedShape s{};
  s.highest[0] = s.monomial[0] = term->xexp;
  s.highest[1] = s.monomial[1] = term->yexp;
  s.highest[2] = s.monomial[2] = term->zexp;
  s.single = true;
  return s;
}

// For a TERM the result refers to the caller's leaf, which must outlive it; at() throws for any
// other node not recorded.
const ParsedShape& shape_in(const ShapeTable& shapes, const Node* node, ParsedShape& leaf) {
  if (is_term(node)) {
    leaf = leaf_shape(node);
    return leaf;
  }
  return shapes.at(node);
}

const Node* shapes_up_to_limit(const Node* root, ShapeTable& shapes) {
  ShapeWalk walk{shapes, nullptr, false};
  ParsedShape whole{};
  // A lone TERM is answered without a walk, leaving the table empty.
  if (is_term(root) || fold_tree(root, walk, whole) || walk.saw_quotient) return nullptr;
  return walk.past_limit;
}

// For -((a + b)^1) this returns the PLUS node.
const Node* sum_below_wrappers(const Node* node) {
  while (!is_term(node) && (node->kind == NEGATE || (node->kind == POWER && power_exponent(node) == 1)))
    node = node->left;
  return node;
}
