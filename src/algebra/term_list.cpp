// term_list.cpp: dissolves the expanded sum into cells, then merges, orders and
// prunes the monomials. merge_terms gives the list that inserting each term by
// a walk from the head would give, but finds each term's place through an index,
// so a million summands take close to linear time rather than quadratic.
#include "algebra/term_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "model/fatal.h"
#include "model/record_heap.h"

namespace {

bool is_negligible(const Node* term) { return is_negligible_coef(term->coef); }

std::uint64_t exponent_key(const Node* term) { return monomial_key(term->xexp, term->yexp, term->zexp); }

// Keys offset each exponent by this, so the smallest int16 becomes 0.
constexpr std::int32_t key_bias = -std::numeric_limits<std::int16_t>::min();

std::int16_t key_exponent(std::uint64_t key, int shift) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(key >> shift & 0xFFFF) - key_bias);
}

struct KeyedCell {
  std::uint64_t key;
  TermCell* cell;
};

// The output list of the walk-from-the-head merge is always its non-TERM cells,
// last taken first, followed by its TERM cells in strictly descending order:
// non-TERMs only ever enter at the front, TERMs only directly before a TERM or
// at the end. So the two parts are kept apart here and joined at the end.
struct MergeState {
  std::vector<TermCell*> non_terms;                     // in the order taken
  std::vector<KeyedCell> terms;                         // one per key, as created
  std::unordered_map<std::uint64_t, TermCell*> by_key;  // the cell holding each key
};

void add_term_cell(MergeState& state, TermCell* cell) {
  std::uint64_t key = exponent_key(cell->term);
  state.by_key.emplace(key, cell);
  state.terms.push_back(KeyedCell{key, cell});
}

void release_cell(TermCell* cell) {
  free_tree(cell->term);
  release_record(cell, sizeof(TermCell));
}

// The first cell taken enters with no test of kind or size: a negligible TERM
// stays and can absorb later terms of its exponents.
void take_first(MergeState& state, TermCell* cell) {
  if (is_term(cell->term))
    add_term_cell(state, cell);
  else
    state.non_terms.push_back(cell);
}

// Every later cell: a non-TERM goes in front, a negligible TERM is dropped before
// any merging, a TERM merges into the cell of its exponents or makes that cell.
// The input cell itself is relinked rather than copied, so merging allocates
// no cells of its own.
void take_next(MergeState& state, TermCell* cell) {
  Node* t = cell->term;
  if (!is_term(t)) {
    state.non_terms.push_back(cell);
    return;
  }
  if (is_negligible(t)) {
    release_cell(cell);
    return;
  }
  auto found = state.by_key.find(exponent_key(t));
  if (found == state.by_key.end()) {
    add_term_cell(state, cell);
    return;
  }
  Node* u = found->second->term;
  u->coef = t->coef + u->coef;  // the order of the operands is that of the walk
  release_cell(cell);
}

// Joins the two parts and prunes what is still negligible after merging.
TermCell* join_and_prune(MergeState& state) {
  std::sort(state.terms.begin(), state.terms.end(),
            [](const KeyedCell& a, const KeyedCell& b) { return a.key > b.key; });
  TermCell* head = nullptr;
  TermCell** tail = &head;
  for (auto it = state.non_terms.rbegin(); it != state.non_terms.rend(); ++it) {
    *tail = *it;
    tail = &(*it)->next;
  }
  for (const KeyedCell& entry : state.terms) {
    if (is_negligible(entry.cell->term)) {
      release_cell(entry.cell);
      continue;
    }
    *tail = entry.cell;
    tail = &entry.cell->next;
  }
  *tail = nullptr;
  return head;
}

}  // namespace

// Each exponent is offset by 2^15 into 16 unsigned bits, so that comparing keys
// as unsigned numbers compares (xexp, yexp, zexp) lexicographically as signed.
std::uint64_t monomial_key(std::int16_t xexp, std::int16_t yexp, std::int16_t zexp) {
  auto biased = [](std::int16_t e) { return static_cast<std::uint64_t>(static_cast<std::int32_t>(e) + key_bias); };
  return biased(xexp) << 32 | biased(yexp) << 16 | biased(zexp);
}

TermCell* term_list_of_monomials(std::vector<MergedMonomial>& monomials) {
  // The streaming's accumulators give them in order already: a check is
  // one comparison each, a sort of sorted keys a dozen.
  auto by_key = [](const MergedMonomial& a, const MergedMonomial& b) { return a.key < b.key; };
  if (!std::is_sorted(monomials.begin(), monomials.end(), by_key)) std::sort(monomials.begin(), monomials.end(), by_key);
  // Built from the smallest key up, each cell in front of the last.
  TermCell* list = nullptr;
  for (const MergedMonomial& monomial : monomials) {
    if (is_negligible_coef(monomial.coef)) continue;
    Node* term = make_value(monomial.coef);
    term->xexp = key_exponent(monomial.key, 32);
    term->yexp = key_exponent(monomial.key, 16);
    term->zexp = key_exponent(monomial.key, 0);
    TermCell* cell = new_cell(term);
    cell->next = list;
    list = cell;
  }
  return list;
}

TermCell* new_cell(Node* term) {
  void* memory = allocate_record(sizeof(TermCell));
  if (memory == nullptr) fail_list_allocation();
  TermCell* cell = static_cast<TermCell*>(memory);
  *cell = TermCell{term, nullptr};
  return cell;
}

void collect_terms(Node* node, TermCell*& list) {
  // Operands still to visit, the next one on top: the right operand is pushed
  // first so that summands are taken from left to right.
  std::vector<Node*> pending;
  try {
    pending.push_back(node);
    while (!pending.empty()) {
      Node* current = pending.back();
      pending.pop_back();
      if (current->kind != PLUS) {
        TermCell* cell = new_cell(current);
        cell->next = list;
        list = cell;
        continue;
      }
      pending.push_back(current->right);
      pending.push_back(current->left);
      free_node(current);
    }
  } catch (const std::bad_alloc&) {
    fail_list_allocation();
  }
}

TermCell* merge_terms(TermCell* list) {
  try {
    MergeState state;
    TermCell* cell = list;
    while (cell != nullptr) {
      TermCell* next = cell->next;
      if (cell == list)
        take_first(state, cell);
      else
        take_next(state, cell);
      cell = next;
    }
    return join_and_prune(state);
  } catch (const std::bad_alloc&) {
    fail_list_allocation();
  }
}

TermCell* build_term_list(Node* tree) {
  TermCell* list = nullptr;
  collect_terms(tree, list);
  return merge_terms(list);
}

void free_terms(TermCell* list) {
  while (list != nullptr) {
    TermCell* next = list->next;
    release_cell(list);
    list = next;
  }
}
