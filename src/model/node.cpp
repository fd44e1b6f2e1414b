// node.cpp: making, copying and releasing expression trees.
// Trees can be as deep as the input is long (a sum of a million terms is a
// chain of a million PLUS nodes), so every walk here uses an explicit stack.
#include "model/node.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "model/fatal.h"
#include "model/record_heap.h"

namespace {

Node* allocate_node() {
  void* memory = allocate_record(sizeof(Node));
  if (memory == nullptr) fail_node_allocation();
  return static_cast<Node*>(memory);
}

// A literal's node has its own message.
Node* allocate_value_node() {
  void* memory = allocate_record(sizeof(Node));
  if (memory == nullptr) fail_value_allocation();
  return static_cast<Node*>(memory);
}

// A work stack that reports exhausted memory like a failed node allocation.
template <typename T>
void push_or_fail(std::vector<T>& stack, const T& item) {
  try {
    stack.push_back(item);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}

}  // namespace

void check_power_exponent(double exponent) {
  if (exponent < 0) fail_negative_exponent(exponent);
  // Truncate toward zero and keep the low 16 bits, then compare with the value.
  double truncated = std::trunc(exponent);
  bool fits = truncated < 4294967296.0 && !std::isnan(exponent);
  std::int16_t low_bits = 0;
  if (fits) low_bits = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncated)));
  if (!fits || static_cast<double>(low_bits) != exponent)
    fail_non_integer_exponent(exponent);
}

Node* make_node(std::int16_t kind, Node* left, Node* right) {
  Node* node = allocate_node();
  *node = Node{kind, 1.0, 0, 0, 0, left, right};
  switch (kind) {
    case XVAR: node->kind = TERM; node->xexp = 1; break;
    case YVAR: node->kind = TERM; node->yexp = 1; break;
    case ZVAR: node->kind = TERM; node->zexp = 1; break;
    case POWER: check_power_exponent(right->coef); break;
    default: break;
  }
  return node;
}

Node* make_value(double value) {
  Node* node = allocate_value_node();
  *node = Node{TERM, value, 0, 0, 0, nullptr, nullptr};
  return node;
}

Node* copy_tree(const Node* node) {
  // Most copies are of single TERMs (a factor of a product, a power's base):
  // they need no stack.
  if (node->left == nullptr && node->right == nullptr) {
    Node* copy = allocate_node();
    *copy = *node;
    return copy;
  }
  // Each entry pairs a source node with the link that must receive its copy;
  // the right operand is pushed first so the left subtree is copied first.
  // The stack is kept from call to call, so it is allocated once, not per copy.
  struct Pending {
    const Node* source;
    Node** target;
  };
  static std::vector<Pending> stack;
  stack.clear();
  Node* root = nullptr;
  push_or_fail(stack, Pending{node, &root});
  while (!stack.empty()) {
    Pending item = stack.back();
    stack.pop_back();
    Node* copy = allocate_node();
    *copy = *item.source;
    copy->left = nullptr;
    copy->right = nullptr;
    *item.target = copy;
    if (item.source->right != nullptr) push_or_fail(stack, Pending{item.source->right, &copy->right});
    if (item.source->left != nullptr) push_or_fail(stack, Pending{item.source->left, &copy->left});
  }
  return root;
}

void free_node(Node* node) { release_record(node, sizeof(Node)); }

void free_tree(Node* node) {
  if (node == nullptr) return;
  if (node->left == nullptr && node->right == nullptr) {
    free_node(node);
    return;
  }
  // Unlink operands onto the stack before releasing their parent; the order
  // of release is not observable. The stack is kept from call to call.
  static std::vector<Node*> stack;
  stack.clear();
  push_or_fail(stack, node);
  while (!stack.empty()) {
    Node* current = stack.back();
    stack.pop_back();
    if (current->right != nullptr) push_or_fail(stack, current->right);
    if (current->left != nullptr) push_or_fail(stack, current->left);
    free_node(current);
  }
}
