// term_list.h: the ordered, merged and pruned list of summands.
#pragma once

#include "model/node.h"

struct TermCell {
  Node* term;  // owned, with everything below it; never null
  TermCell* next;
};

constexpr double prune_threshold = 1e-10;

TermCell* new_cell(Node* term);

// Dissolves the PLUS nodes under node, pushing one cell per summand onto the
// front of list.
void collect_terms(Node* node, TermCell*& list);

// Consumes the list; returns the merged, ordered and pruned list.
TermCell* merge_terms(TermCell* list);

// Takes over the whole expanded tree.
TermCell* build_term_list(Node* tree);

void free_terms(TermCell* list);
