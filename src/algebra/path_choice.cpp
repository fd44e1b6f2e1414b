// path_choice.cpp: bounds on every value the term-by-term expansion would
// compute, found in one walk over the parsed tree (explicit stack, post-order).
//
// Why the merging path gives the same bytes when summary.exact holds.
// Let S(T) be the sum of |coef| over the TERMs of an expanded tree T. For each
// parsed node the walk keeps an integer M and a count F of fractional bits
// such that every coefficient in the node's expansion, and every value formed
// on the way to it, is an integer multiple of 2^-F of magnitude at most
// M * 2^-F (leaves: the literal; sums: F = max, M = the two aligned and added;
// products: F and M of both added and multiplied; powers: e * F and M^e).
// - A sum's coefficients are those of its operands, possibly folded, so S
//   adds. A product's TERMs are the pairwise products, so S multiplies. A
//   power of a sum (a + b)^N, N <= 34, has TERMs C(N, i) * (a^i * b^(N-i))
//   with the true binomials, C >= 1, so every a^i, b^j, their product and the
//   scaled product are at most S(a + b)^N; for an integer M >= 1, M^i <= M^N,
//   and M = 0 means every value is 0. Powers of sums to 35 and more, where
//   binomial wraps modulo 2^32 and the result depends on how the tree splits
//   the sum, never take a merging path.
// - The term list adds coefficients of the root's TERMs, so its partial sums
//   are bounded by S(root) and are multiples of 2^-F(root).
// - With M < 2^53 every such value k * 2^-F has |k| < 2^53: a double holds it,
//   so each IEEE operation, whose exact result is such a value, returns it
//   exactly. pow(c, e) of a dyadic c with |c|^e * 2^(eF) < 2^53 is exact on
//   this platform (checked by a unit test). So every double is the exact
//   rational value, whatever the grouping or order of the operations: the
//   merging path, exact as well, finds the same coefficient for every monomial.
// - F <= 33 makes every non-zero value at least 2^-33 > 1e-10 in magnitude:
//   the term list drops only exact zeros, whose loss changes no sum, and its
//   pruning after the merge removes every zero left, of either sign. So both lists hold the monomials
//   whose exact coefficient is non-zero, with that coefficient, in descending
//   exponent order; the writer, given equal lists, writes equal bytes (absent
//   positions are 0.0 in both), the order message included.
// - No bound above 2^53 means no overflow, no pow message, no trapped fault;
//   exponent bounds (max, sum, e times) at most 32767 mean no exponent message;
//   no quotient means no comment line and no TERM left unexpanded.
//
// The streaming path needs no exactness: it forms every coefficient with the
// operations the tree would use, in the same order (stream_expand.cpp), so it
// needs only that the order of the operations across summands cannot show.
// That holds when no operation can overflow, trap or make pow report: the
// walk keeps G, an integer with S(T) < 2^G (leaves: the binary exponent of
// |c|; sums: max + 1; products: the sum; a TERM to the power e: e * G; a sum
// to the power N <= 34: N * max(G, 0), since by the binomial theorem each
// C(N, i) * S(a)^i * S(b)^(N-i) is at most S(a + b)^N, which bounds every
// a^i, b^(N-i), their product and C(N, i) times it; the value C(N, i) itself
// is below 2^34). With G at most 1000 for every node, a chain of roundings
// would have to grow a value by 2^23, more than 10^16 operations can do,
// before it met 2^1024.
//
//
// The budget path merges in plain doubles, so it may merge a summand only
// where the term list would keep it as well, or where merging it changes no
// sum: where every summand of the root is exactly 0 or at least 1e-10 in
// magnitude. The walk keeps L: every summand is 0 or at least 2^L in
// magnitude, or no L where it cannot tell (leaves: the binary exponent of |c|
// less one, every summand 0 for a literal 0; sums: the smaller, none where two
// TERMs fold, since they may cancel, unless one of them is 0; products: the
// sum, since an exact product of at least 2^p and 2^q is at least 2^(p+q), a
// double, and rounding cannot pass a double, and 0 times a finite value is 0;
// a TERM to the power e: e * L, as pow rounds within an ulp of a value at
// least 2^(eL); a sum to the power N: N * L, each term being C(N, i) >= 1
// times a product of N summands of the base). Below 2^-1000 an operation
// might round through the subnormals, so L is dropped there.
#include "algebra/path_choice.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "algebra/monomial.h"
#include "model/fatal.h"
#include "output/primitive.h"
#include "output/term_list.h"

namespace {

constexpr int largest_fraction_bits = 33;
constexpr std::uint64_t exact_limit = std::uint64_t{1} << 53;
constexpr std::uint64_t count_limit = std::uint64_t{1} << 62;
constexpr int exponent_limit = largest_exponent + 1;  // anything above 32767
constexpr int fraction_limit = 1024;                  // anything above 33
constexpr int largest_exact_power_of_sum = 34;        // binomial is exact up to 34
constexpr int largest_magnitude_bits = 1000;
constexpr int magnitude_bits_limit = 1 << 20;         // saturation, either sign
constexpr int no_least_bits = -magnitude_bits_limit;  // L: no lower bound known
constexpr int all_zero_bits = magnitude_bits_limit;   // L: every summand is 0
constexpr int smallest_least_bits = -1000;            // far above the subnormals
constexpr int largest_least_bits = 1000;
// Every summand at least 2^-33 in magnitude is above the pruning threshold.
constexpr int least_budget_bits = -largest_fraction_bits;

// The constants above stand on these facts.
static_assert(1.0 / static_cast<double>(std::uint64_t{1} << largest_fraction_bits) > prune_threshold,
              "a non-zero multiple of 2^-33 is never negligible");
static_assert(exponent_limit == 32768, "exponents are signed 16-bit");
static_assert(largest_exact_power_of_sum == max_order, "C(34, k) fits 32 bits; C(35, 17) does not");

// One parsed node's bounds; see the comment at the top of the file.
struct Bound {
  std::uint64_t scaled;  // M, saturating at exact_limit
  int fraction_bits;     // F, saturating at fraction_limit
  int exponent[3];       // highest exponent of x, y, z, saturating
  std::uint64_t count;   // summands of the expansion, saturating
  int magnitude_bits;    // G: every value is below 2^G in magnitude
  int least_bits;        // L: every summand is 0 or at least 2^L in magnitude
  bool single;           // the expansion is one TERM, whose exponents are exponent[]
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
  return a >= limit - std::min(b, limit) ? limit : a + b;
}

std::uint64_t saturating_multiply(std::uint64_t a, std::uint64_t b, std::uint64_t limit) {
  if (a == 0 || b == 0) return 0;
  // Factors below 2^32 cannot overflow, so the usual case needs no division,
  // which costs more than the rest of a node's bound.
  constexpr std::uint64_t small = std::uint64_t{1} << 32;
  if (a < small && b < small) return a * b >= limit ? limit : a * b;
  return a > (limit - 1) / b ? limit : a * b;
}

std::uint64_t saturating_power(std::uint64_t a, int e, std::uint64_t limit) {
  if (a <= 1 || e == 0) return e == 0 ? 1 : a;
  std::uint64_t result = 1;
  for (int i = 0; i < e && result < limit; ++i) result = saturating_multiply(result, a, limit);
  return result;
}

std::uint64_t saturating_shift(std::uint64_t a, int bits, std::uint64_t limit) {
  if (a == 0) return 0;
  if (bits >= 63 || a > ((limit - 1) >> bits)) return limit;
  return a << bits;
}

int capped(long long value, int limit) { return value > limit ? limit : static_cast<int>(value); }

int capped_bits(long long value) {
  return static_cast<int>(std::max<long long>(-magnitude_bits_limit, std::min<long long>(value, magnitude_bits_limit)));
}

// L of a product or a power, or none where it nears the subnormals; a lower
// bound may always be lowered.
int least_bits_of(long long value) {
  if (value < smallest_least_bits) return no_least_bits;
  return value > largest_least_bits ? largest_least_bits : static_cast<int>(value);
}

int product_least_bits(int l, int r) {
  if (l == all_zero_bits || r == all_zero_bits) return all_zero_bits;
  if (l == no_least_bits || r == no_least_bits) return no_least_bits;
  return least_bits_of(static_cast<long long>(l) + r);
}

// Two TERMs that fold: l + 0 and 0 + r are exact, any other sum may cancel.
int folded_least_bits(int l, int r) {
  if (l == all_zero_bits) return r;
  return r == all_zero_bits ? l : no_least_bits;
}

int power_least_bits(int l, int e) {
  if (e == 0) return 0;
  if (l == all_zero_bits || l == no_least_bits) return l;
  return least_bits_of(static_cast<long long>(l) * e);
}

// The binary exponent of |c| (|c| < 2^G), read without a library call that
// could raise a flag while the traps are on.
int literal_magnitude_bits(double value) {
  if (value == 0.0) return -magnitude_bits_limit;
  int bits = 0;
  std::frexp(value, &bits);
  return bits;
}

// The fewest fractional bits that make the literal an integer; above 33 when
// no such count is small (0.1, for one).
int literal_fraction_bits(double value) {
  if (value == std::trunc(value)) return 0;  // most literals, without a call
  for (int bits = 1; bits <= largest_fraction_bits; ++bits) {
    double scaled = std::ldexp(value, bits);
    if (scaled == std::trunc(scaled)) return bits;
  }
  return fraction_limit;
}

Bound leaf_bound(const Node* term) {
  Bound b{};
  b.fraction_bits = literal_fraction_bits(term->coef);
  double scaled = std::fabs(term->coef);
  if (b.fraction_bits > 0) scaled = std::ldexp(scaled, std::min(b.fraction_bits, largest_fraction_bits));
  b.scaled = scaled < static_cast<double>(exact_limit) ? static_cast<std::uint64_t>(scaled) : exact_limit;
  b.exponent[0] = term->xexp;
  b.exponent[1] = term->yexp;
  b.exponent[2] = term->zexp;
  b.count = 1;
  b.magnitude_bits = literal_magnitude_bits(term->coef);
  b.least_bits = term->coef == 0.0 ? all_zero_bits : least_bits_of(b.magnitude_bits - 1);
  b.single = true;
  return b;
}

bool same_exponents(const Bound& l, const Bound& r) {
  return l.exponent[0] == r.exponent[0] && l.exponent[1] == r.exponent[1] && l.exponent[2] == r.exponent[2];
}

// The operations below overwrite their left operand field by field: building
// a whole Bound and copying it stalled on store forwarding, a sizeable part
// of the walk's time.

// l + r into l; two single TERMs of equal exponents fold into one.
void add_bound(Bound& l, const Bound& r) {
  int bits = std::max(l.fraction_bits, r.fraction_bits);
  std::uint64_t left = saturating_shift(l.scaled, bits - l.fraction_bits, exact_limit);
  std::uint64_t right = saturating_shift(r.scaled, bits - r.fraction_bits, exact_limit);
  bool single = l.single && r.single && same_exponents(l, r);
  l.fraction_bits = bits;
  l.scaled = saturating_add(left, right, exact_limit);
  for (int v = 0; v < 3; ++v) l.exponent[v] = std::max(l.exponent[v], r.exponent[v]);
  l.count = single ? 1 : saturating_add(l.count, r.count, count_limit);
  l.magnitude_bits = capped_bits(static_cast<long long>(std::max(l.magnitude_bits, r.magnitude_bits)) + 1);
  l.least_bits = single ? folded_least_bits(l.least_bits, r.least_bits) : std::min(l.least_bits, r.least_bits);
  l.single = single;
}

// l * r into l.
void multiply_bound(Bound& l, const Bound& r) {
  l.fraction_bits = capped(static_cast<long long>(l.fraction_bits) + r.fraction_bits, fraction_limit);
  l.scaled = saturating_multiply(l.scaled, r.scaled, exact_limit);
  for (int v = 0; v < 3; ++v)
    l.exponent[v] = capped(static_cast<long long>(l.exponent[v]) + r.exponent[v], exponent_limit);
  l.single = l.single && r.single;
  l.count = saturating_multiply(l.count, r.count, count_limit);
  l.magnitude_bits = capped_bits(static_cast<long long>(l.magnitude_bits) + r.magnitude_bits);
  l.least_bits = product_least_bits(l.least_bits, r.least_bits);
}

// B^e into B. B^0 is 1 whatever B is; B^1 is B; a TERM to a power stays one
// TERM.
void raise_bound(Bound& b, int e) {
  if (e == 1) return;
  b.least_bits = power_least_bits(b.least_bits, e);
  if (e == 0)
    b.magnitude_bits = 1;
  else if (b.single)
    b.magnitude_bits = capped_bits(static_cast<long long>(b.magnitude_bits) * e);
  else
    b.magnitude_bits = capped_bits(static_cast<long long>(std::max(b.magnitude_bits, 0)) * e);
  b.fraction_bits = capped(static_cast<long long>(b.fraction_bits) * e, fraction_limit);
  b.scaled = saturating_power(b.scaled, e, exact_limit);
  for (int v = 0; v < 3; ++v) b.exponent[v] = capped(static_cast<long long>(b.exponent[v]) * e, exponent_limit);
  b.single = b.single || e == 0;
  b.count = b.single ? 1 : power_count(b.count, e);
}

void note_root(TreeSummary& summary, const Bound& b) {
  summary.term_count = b.count;
  summary.summands_never_negligible = b.least_bits != no_least_bits && b.least_bits >= least_budget_bits;
  for (int v = 0; v < 3; ++v) summary.largest_exponent[v] = b.exponent[v];
}

void note_bound(TreeSummary& summary, const Bound& b) {
  for (int v = 0; v < 3; ++v)
    if (b.exponent[v] >= exponent_limit) summary.exponents_in_range = false;
  if (b.fraction_bits > largest_fraction_bits || b.scaled >= exact_limit) summary.exact = false;
  if (b.magnitude_bits > largest_magnitude_bits) summary.magnitude_bounded = false;
}

bool has_right_operand(const Node* node) { return node->kind != NEGATE && node->kind != POWER; }

// Leaves are most of the nodes, so they are bounded where they are met and
// never pushed as visits of their own.
Bound operand_bound(TreeSummary& summary, const Node* leaf) {
  ++summary.node_count;
  Bound b = leaf_bound(leaf);
  note_bound(summary, b);
  return b;
}

// The node's bound from its operands': the left one on top of the stack
// (beneath it, the right one when that is a subtree), a leaf's bound found
// here. The result replaces the operands' entries.
void combine(TreeSummary& summary, const Node* node, std::vector<Bound>& bounds) {
  Bound right{};
  if (has_right_operand(node)) {
    if (is_term(node->right)) {
      right = operand_bound(summary, node->right);
    } else {
      right = bounds.back();
      bounds.pop_back();
    }
  }
  Bound& left = bounds.back();
  switch (node->kind) {
    case PLUS:
    case MINUS: add_bound(left, right); break;
    case TIMES:
    case DIVIDE: multiply_bound(left, right); break;
    case NEGATE: break;
    case POWER: {
      int e = static_cast<int>(node->right->coef);
      if (!left.single && e > largest_exact_power_of_sum) summary.has_large_power_of_sum = true;
      raise_bound(left, e);
      break;
    }
    default: break;
  }
  note_bound(summary, left);
}

// Where the walk stands at a node: one entry per operator node on the path
// from the root, so a chain of a million sums needs a million entries, not two.
enum VisitStep { ENTER, LEFT_DONE, OPERANDS_DONE };

struct Visit {
  const Node* node;
  VisitStep step;
};

// Post-order: a node's left operand is bounded, then its right, then the
// node. A leaf operand's bound goes straight onto the bounds stack (left) or
// is found when its node is combined (right), which keeps that order.
TreeSummary summarize(const Node* root) {
  TreeSummary summary{false, false, true, true, true, false, 0, 0, {0, 0, 0}};
  std::vector<Bound> bounds;
  if (is_term(root)) {
    bounds.push_back(operand_bound(summary, root));
    note_root(summary, bounds.back());
    return summary;
  }
  std::vector<Visit> stack{{root, ENTER}};
  while (!stack.empty()) {
    // Set the step before a push, which may move the entry.
    Visit& top = stack.back();
    const Node* node = top.node;
    switch (top.step) {
      case ENTER:
        ++summary.node_count;
        if (node->kind == DIVIDE) summary.has_quotient = true;
        top.step = LEFT_DONE;
        if (is_term(node->left))
          bounds.push_back(operand_bound(summary, node->left));
        else
          stack.push_back(Visit{node->left, ENTER});
        break;
      case LEFT_DONE:
        // A power's exponent is its node's number, not an operand to bound.
        if (has_right_operand(node) && !is_term(node->right)) {
          top.step = OPERANDS_DONE;
          stack.push_back(Visit{node->right, ENTER});
          break;
        }
        stack.pop_back();
        combine(summary, node, bounds);
        break;
      case OPERANDS_DONE:
        stack.pop_back();
        combine(summary, node, bounds);
        break;
    }
  }
  note_root(summary, bounds.back());
  return summary;
}

}  // namespace

// Summands of T^e for an expansion T of n summands: each term of the binomial
// sum multiplies out to n(a^i) * n(b^(e-i)) summands, which gives the number
// of ways to pick e of the n summands with repetition, C(e + n - 1, n - 1),
// whatever the shape of T.
std::uint64_t power_count(std::uint64_t n, int e) {
  // Counts above 2^40 are all too many for any path; C(n + 1, 2) passes it
  // for n above 2^21, and below that no product here passes 2^62.
  constexpr std::uint64_t enough = std::uint64_t{1} << 40;
  if (n > (std::uint64_t{1} << 21)) return count_limit;
  std::uint64_t top = static_cast<std::uint64_t>(e) + n - 1;
  std::uint64_t k = std::min<std::uint64_t>(static_cast<std::uint64_t>(e), n - 1);
  std::uint64_t result = 1;
  // C(top - k + i, i) grows with i, so it may stop once it is enough.
  for (std::uint64_t i = 1; i <= k; ++i) {
    if (result > enough) return count_limit;
    result = result * (top - k + i) / i;
  }
  return result;
}

TreeSummary summarize_tree(const Node* root) {
  try {
    return summarize(root);
  } catch (const std::bad_alloc&) {
    fail_node_allocation();
  }
}

bool merge_is_exact(const TreeSummary& summary) {
  return !summary.has_quotient && !summary.has_large_power_of_sum && summary.exponents_in_range &&
         summary.exact;
}

bool stream_is_faithful(const TreeSummary& summary) {
  return !summary.has_quotient && !summary.has_large_power_of_sum && summary.exponents_in_range &&
         summary.magnitude_bounded;
}

PathChoice choose_expansion_path(const Node* root, bool multiplies_sums, PathSet allowed) {
  PathChoice choice{TREE_PATH, TreeSummary{}};
  // Without a product of sums nothing multiplies summands out: term by term
  // is linear then, and the analysis walk is skipped.
  if (allowed == tree_path_only || !multiplies_sums) return choice;
  const TreeSummary& summary = choice.summary = summarize_tree(root);
  auto allows = [allowed](ExpansionPath path) { return (allowed & path_bit(path)) != 0; };
  // Merging pays only where products multiply summands; when the expansion
  // has no more summands than the input has nodes, term by term is as fast.
  if (summary.term_count <= summary.node_count) return choice;
  if (allows(EXACT_MERGE_PATH) && merge_is_exact(summary))
    choice.path = EXACT_MERGE_PATH;
  else if (!stream_is_faithful(summary))
    choice.path = TREE_PATH;
  else if (summary.term_count > stream_limit && summary.summands_never_negligible)
    choice.path = allows(BUDGET_MERGE_PATH) ? BUDGET_MERGE_PATH : TREE_PATH;
  else if (summary.term_count <= stream_limit || stream_past_limit)
    choice.path = allows(STREAM_PATH) ? STREAM_PATH : TREE_PATH;
  return choice;
}
