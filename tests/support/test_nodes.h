// test_nodes.h: small helpers shared by the unit tests and benchmarks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <unistd.h>

#include "model/node.h"

// The TERM coef * x^x * y^y * z^z, built the way the expansion leaves it.
inline Node* make_term(double coef, int x, int y, int z) {
  Node* node = make_value(coef);
  node->xexp = static_cast<std::int16_t>(x);
  node->yexp = static_cast<std::int16_t>(y);
  node->zexp = static_cast<std::int16_t>(z);
  return node;
}

// Inside a death test: fatal messages go to standard output, but only
// standard error is matched, so send the one to the other.
inline void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}
