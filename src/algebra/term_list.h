// term_list.h: the ordered, merged and pruned list of summands that every
// expansion path ends in; the writer (output/) reads it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/limits.h"
#include "model/node.h"

struct TermCell {
  Node* term;  // owned, with everything below it; never null
  TermCell* next;
};

// The one prune rule: a TERM with such a coefficient is negligible.
inline bool is_negligible_coef(double coef) { return std::fabs(coef) < prune_threshold; }

// The one monomial key: comparing keys as unsigned numbers compares
// (xexp, yexp, zexp) lexicographically as signed 16-bit values.
std::uint64_t monomial_key(std::int16_t xexp, std::int16_t yexp, std::int16_t zexp);

struct MergedMonomial {
  std::uint64_t key;  // monomial_key of its exponents, one per monomial
  double coef;        // every summand of the monomial already merged
};

// The list merge_terms ends with for TERM summands that merged into these:
// descending keys, negligible ones pruned. Reorders the vector.
TermCell* term_list_of_monomials(std::vector<MergedMonomial>& monomials);

TermCell* new_cell(Node* term);

// Dissolves the PLUS nodes under node, pushing one cell per summand onto the
// front of list.
void collect_terms(Node* node, TermCell*& list);

// Consumes the list; returns the merged, ordered and pruned list.
TermCell* merge_terms(TermCell* list);

// Takes over the whole expanded tree.
TermCell* build_term_list(Node* tree);

void free_terms(TermCell* list);
