// power.cpp: raising an expanded base to a whole power.
// A sum to the power N becomes its N+1 binomial terms, one task stage each,
// so nested powers of sums (a sum of many terms) never recurse.
#include "algebra/power.h"

#include <cstdint>

#include "algebra/binomial.h"
#include "model/monomial.h"
#include "model/node.h"

namespace {

// (a + b)^N  ->  sum over i of C(N, i) * a^i * b^(N-i), the term of a^N
// outermost; a^i and b^(N-i) are expanded as each term is formed, and the
// sign waits for the last walk over the whole sum.
void form_series_term(TaskStack& stack, const Task& task) {
  Node* power = *task.slot;
  Node* sum = power->left;
  int count = static_cast<int>(power->right->coef);
  int i = task.stage - SERIES_FIRST;
  if (i > count) {
    free_tree(power);
    *task.slot = task.partial;
    push_series(stack, task.slot, task.negate);
    return;
  }
  // make_node let only 16-bit exponents through, and 0 <= i <= count.
  std::uint32_t c = binomial(static_cast<std::int16_t>(count), static_cast<std::int16_t>(i));
  Node* left_power = make_node(POWER, copy_tree(sum->left), make_value(i));
  Node* right_power = make_node(POWER, copy_tree(sum->right), make_value(count - i));
  Node* factors = make_node(TIMES, left_power, right_power);
  Node* term = make_node(TIMES, make_value(static_cast<double>(c)), factors);
  Node* series = i == 0 ? term : make_node(PLUS, term, task.partial);
  push_power_resume(stack, task.slot, task.negate, task.stage + 1, series);
  push_power(stack, &factors->right, 0);
  push_power(stack, &factors->left, 0);
}

void start_power(TaskStack& stack, const Task& task) {
  Node* power = *task.slot;
  Node* base = power->left;
  Node* exponent_node = power->right;
  int exponent = static_cast<int>(exponent_node->coef);
  if (exponent == 0) {
    // B^0  ->  1 (or -1), without looking at B: 0^0 is 1
    free_tree(base);
    free_node(exponent_node);
    *power = Node{TERM, task.negate == 1 ? -1.0 : 1.0, 0, 0, 0, nullptr, nullptr};
    return;
  }
  if (exponent == 1) {
    // B^1  ->  B; only a negated B needs another walk, an expanded tree
    // walked again without the sign stays as it is
    free_node(exponent_node);
    free_node(power);
    *task.slot = base;
    if (task.negate == 1) push_normalize(stack, task.slot, 1);
    return;
  }
  switch (base->kind) {
    case TERM:
      raise_term(power, task.negate);
      return;
    case PLUS: {
      Task first = task;
      first.stage = SERIES_FIRST;
      form_series_term(stack, first);
      return;
    }
    default:
      // A quotient or unexpanded product to a power stays; its sign cannot
      // go into the base, so -(B^e)  ->  TIMES(-1, B^e), which stays too.
      if (task.negate == 1) *task.slot = make_node(TIMES, make_value(-1.0), power);
      return;
  }
}

}  // namespace

void step_power(TaskStack& stack, const Task& task) {
  if (task.stage == POWER_START)
    start_power(stack, task);
  else
    form_series_term(stack, task);
}

void step_series(TaskStack& stack, const Task& task) {
  Node* node = *task.slot;
  if (node->kind == PLUS) {
    // PLUS(t_i, rest): the term, then the rest, then the pair is folded
    push_fold_sum(stack, task.slot);
    push_series(stack, &node->right, task.negate);
    push_series(stack, &node->left, task.negate);
    return;
  }
  // c * (a^i * b^(N-i))  ->  the sign into c, then the inner product, then c times it
  if (task.negate == 1) node->left->coef *= -1.0;
  push_product(stack, task.slot);
  push_product(stack, &node->right);
}
