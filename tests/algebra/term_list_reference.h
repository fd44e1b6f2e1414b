// term_list_reference.h: the merge and the pruning after it written out
// literally, walk from the head and all, as the yardstick for the indexed
// merge_terms. Quadratic: only for test-sized lists.
#pragma once

#include <cmath>

#include "algebra/term_list.h"
#include "model/node.h"
#include "model/record_heap.h"

namespace reference {

inline bool is_negligible(const Node* t) { return std::fabs(t->coef) < prune_threshold; }

inline bool is_below(const Node* u, const Node* t) {
  if (u->xexp != t->xexp) return u->xexp < t->xexp;
  if (u->yexp != t->yexp) return u->yexp < t->yexp;
  return u->zexp < t->zexp;
}

inline bool same_exponents(const Node* u, const Node* t) {
  return u->xexp == t->xexp && u->yexp == t->yexp && u->zexp == t->zexp;
}

// A TERM that is not negligible: walk from the head past non-TERMs and larger
// TERMs, then merge into a TERM of the same exponents or go in before the
// first smaller one.
inline void insert_term(TermCell*& output, Node* t) {
  TermCell** link = &output;
  for (; *link != nullptr; link = &(*link)->next) {
    Node* u = (*link)->term;
    if (!is_term(u)) continue;
    if (same_exponents(u, t)) {
      u->coef = t->coef + u->coef;
      free_tree(t);
      return;
    }
    if (is_below(u, t)) break;
  }
  TermCell* cell = new_cell(t);
  cell->next = *link;
  *link = cell;
}

inline TermCell* merge_terms(TermCell* input) {
  TermCell* output = nullptr;
  while (input != nullptr) {
    TermCell* next = input->next;
    Node* t = input->term;
    if (output == nullptr) {
      output = new_cell(t);
    } else if (!is_term(t)) {
      TermCell* cell = new_cell(t);
      cell->next = output;
      output = cell;
    } else if (is_negligible(t)) {
      free_tree(t);
    } else {
      insert_term(output, t);
    }
    release_record(input, sizeof(TermCell));
    input = next;
  }
  TermCell** link = &output;
  while (*link != nullptr) {
    TermCell* cell = *link;
    if (is_term(cell->term) && is_negligible(cell->term)) {
      *link = cell->next;
      free_tree(cell->term);
      release_record(cell, sizeof(TermCell));
    } else {
      link = &cell->next;
    }
  }
  return output;
}

}  // namespace reference
