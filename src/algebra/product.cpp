// product.cpp: multiplying out a TIMES whose operands are expanded.
// The partial products are built from operands that are already expanded,
// so they go straight to expand_product without being normalized again.
#include "algebra/product.h"

#include "model/monomial.h"
#include "model/node.h"

namespace {

// PLUS(_, PLUS(_, PLUS(_, _))), whose four empty links receive the products.
Node* make_sums_skeleton() {
  Node* inner = make_node(PLUS, nullptr, nullptr);
  Node* middle = make_node(PLUS, nullptr, inner);
  return make_node(PLUS, nullptr, middle);
}

Node** skeleton_link(Node* skeleton, int q) {
  Node* spine = skeleton;
  for (int i = 0; i < q && i < 2; ++i) spine = spine->right;
  return q == 3 ? &spine->right : &spine->left;
}

// (a + b) * (c + d)  ->  a*c + (a*d + (b*c + b*d)), each from fresh copies;
// the old product is released whole once all four are formed.
void form_sums_product(TaskStack& stack, const Task& task) {
  Node* product = *task.slot;
  int q = task.stage - SUMS_FIRST;
  if (q == 4) {
    free_tree(product);
    *task.slot = task.partial;
    return;
  }
  Node* left_sum = product->left;
  Node* right_sum = product->right;
  Node* left_copy = copy_tree(q < 2 ? left_sum->left : left_sum->right);
  Node* right_copy = copy_tree(q % 2 == 0 ? right_sum->left : right_sum->right);
  Node** link = skeleton_link(task.partial, q);
  *link = make_node(TIMES, left_copy, right_copy);
  push_product_resume(stack, task.slot, task.stage + 1, task.partial);
  push_product(stack, link);
}

void start_product(TaskStack& stack, const Task& task) {
  Node* product = *task.slot;
  Node* left = product->left;
  Node* right = product->right;
  bool left_term = left->kind == TERM;
  bool right_term = right->kind == TERM;
  bool left_sum = left->kind == PLUS;
  bool right_sum = right->kind == PLUS;
  if (left_term && right_term) {
    multiply_terms(product);
  } else if (left_term && right_sum) {
    // L * (a + b)  ->  L*a + L*b, L copied for the first. A long sum is far
    // larger than the caches: a and b are fetched together, not in turn.
    __builtin_prefetch(right->left);
    __builtin_prefetch(right->right);
    right->left = make_node(TIMES, copy_tree(left), right->left);
    push_product_resume(stack, task.slot, TERM_SUM_SECOND, nullptr);
    push_product(stack, &right->left);
  } else if (left_sum && right_term) {
    // (a + b) * R  ->  a*R + b*R, R copied for the first; a and b fetched
    // together
    __builtin_prefetch(left->left);
    __builtin_prefetch(left->right);
    left->left = make_node(TIMES, left->left, copy_tree(right));
    push_product_resume(stack, task.slot, SUM_TERM_SECOND, nullptr);
    push_product(stack, &left->left);
  } else if (left_sum && right_sum) {
    Task first = task;
    first.stage = SUMS_FIRST;
    first.partial = make_sums_skeleton();
    form_sums_product(stack, first);
  }
  // Any other pair holds a quotient or an unexpanded power: it stays.
}

// The sum node of L*(a+b) or (a+b)*R now holds both partial products;
// the TIMES node takes them over and becomes the PLUS, left unfolded.
void join_partial_products(Node* product, Node* sum) {
  product->kind = PLUS;
  product->left = sum->left;
  product->right = sum->right;
  free_node(sum);
}

}  // namespace

void step_product(TaskStack& stack, const Task& task) {
  Node* product = *task.slot;
  switch (task.stage) {
    case PRODUCT_START:
      start_product(stack, task);
      return;
    case TERM_SUM_SECOND: {
      Node* sum = product->right;
      sum->right = make_node(TIMES, product->left, sum->right);
      product->left = nullptr;
      push_product_resume(stack, task.slot, TERM_SUM_JOIN, nullptr);
      push_product(stack, &sum->right);
      return;
    }
    case TERM_SUM_JOIN:
      join_partial_products(product, product->right);
      return;
    case SUM_TERM_SECOND: {
      Node* sum = product->left;
      sum->right = make_node(TIMES, sum->right, product->right);
      product->right = nullptr;
      push_product_resume(stack, task.slot, SUM_TERM_JOIN, nullptr);
      push_product(stack, &sum->right);
      return;
    }
    case SUM_TERM_JOIN:
      join_partial_products(product, product->left);
      return;
    default:
      form_sums_product(stack, task);
      return;
  }
}
