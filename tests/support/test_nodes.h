// test_nodes.h: small helpers shared by the unit tests and benchmarks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "algebra/term_list.h"
#include "model/node.h"

// The TERM coef * x^x * y^y * z^z, built the way the expansion leaves it.
inline Node* make_term(double coef, int x, int y, int z) {
  Node* node = make_value(coef);
  node->xexp = static_cast<std::int16_t>(x);
  node->yexp = static_cast<std::int16_t>(y);
  node->zexp = static_cast<std::int16_t>(z);
  return node;
}

// A term list holding the nodes in the order given; it takes them over.
inline TermCell* list_of(const std::vector<Node*>& terms) {
  TermCell* list = nullptr;
  for (auto it = terms.rbegin(); it != terms.rend(); ++it) {
    TermCell* cell = new_cell(*it);
    cell->next = list;
    list = cell;
  }
  return list;
}

// The summands of a tree of PLUS nodes, left to right, without recursion.
inline std::vector<const Node*> summands(const Node* root) {
  std::vector<const Node*> out;
  std::vector<const Node*> stack{root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->kind == PLUS) {
      stack.push_back(n->right);
      stack.push_back(n->left);
    } else {
      out.push_back(n);
    }
  }
  return out;
}

// Inside a death test: fatal messages go to standard output, but only
// standard error is matched, so send the one to the other.
inline void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}
