// term_cells.h: test helpers that compare two term lists cell by cell and
// print one, for tests that hold two expansion paths to the same bytes.
#pragma once

#include <cstring>
#include <sstream>
#include <string>

#include "algebra/term_list.h"
#include "model/node.h"

// Each cell as coef, then its exponents, with enough digits to tell any two
// doubles apart.
inline std::string describe_terms(const TermCell* list) {
  std::ostringstream out;
  out.precision(17);
  for (const TermCell* c = list; c != nullptr; c = c->next)
    out << c->term->coef << "x" << c->term->xexp << "y" << c->term->yexp << "z" << c->term->zexp << " ";
  return out.str();
}

// Same length, same exponents and bit-identical coefficients, cell by cell:
// what the writer would need to print the same bytes.
inline bool identical_terms(const TermCell* a, const TermCell* b) {
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    const Node* s = a->term;
    const Node* t = b->term;
    if (s->kind != TERM || t->kind != TERM) return false;
    if (s->xexp != t->xexp || s->yexp != t->yexp || s->zexp != t->zexp) return false;
    if (std::memcmp(&s->coef, &t->coef, sizeof s->coef) != 0) return false;
  }
  return a == nullptr && b == nullptr;
}
