// summand_walk.cpp: splits views of the expanded tree on an explicit stack.
// The split rules are the expansion's own (expand.cpp, product.cpp,
// power.cpp), applied to views instead of nodes:
//   PLUS(a, b) as parsed               ->  E(a), E(b)
//   T * (a + b)                        ->  T*a, T*b
//   (a + b) * T                        ->  a*T, b*T
//   (a + b) * (c + d)                  ->  a*c, (a*d, (b*c, b*d))
//   (a + b)^N                          ->  t_N, (t_N-1, ... t_0),
//                                          t_i = C(N, i) * (a^i * b^(N-i))
// A view's coefficient is formed as the tree forms it: the same products of
// the same operands, left before right, pow through power_of_coefficient.
// Signs are carried as a flag and applied last: negation is exact and
// commutes with products and sums bit for bit, but for the sign of a zero,
// which no output shows (a zero is negligible, and x + 0 is x for either
// zero). Views live in an arena that the walk cuts back as it pops, so
// memory follows the depth of the expanded tree, never its summands.
// Splitting a product recurses into its operands, which are products of
// at least two summands each, so the depth stays below log2 of the count.
#include "algebra/summand_walk.h"

#include <cstddef>
#include <memory>

#include "algebra/binomial.h"
#include "algebra/monomial.h"
#include "algebra/path_choice.h"
#include "algebra/stream_plan.h"

namespace {

enum ViewKind : std::uint8_t {
  SUMMAND_VIEW,  // one TERM: coef, code
  RANGE_VIEW,    // node ref of expansion, each summand times the chain
  SUM_VIEW,      // plan node (PLAN_SUM) plan_node
  PRODUCT_VIEW,  // a * b, each product times the chain
  REST3_VIEW,    // (a*d, (b*c, b*d)) of (a + b) * (c + d), likewise
  REST2_VIEW,    // (b*c, b*d), likewise
  SERIES_VIEW,   // t_index, (t_index-1, ... t_0) of node ref to the exponent
};

struct View {
  ViewKind kind;
  bool negated;
  std::int32_t ref;
  std::int32_t chain;  // RANGE, products: the outermost constant, -1 for none
  int exponent;        // SERIES
  int index;           // SERIES
  std::uint32_t a, b, c, d;
  std::uint32_t plan_node;
  const Expansion* expansion;
  double coef;
  std::uint64_t code;  // SUMMAND; otherwise added to every summand's code
};

// A constant that a range's summands are multiplied by, innermost first.
struct ChainLink {
  std::int32_t previous;
  double coef;
};

struct Mark {
  std::size_t views;
  std::size_t chains;
};

// Materializing a power walks its series, which may materialize powers in
// turn: up to this depth, so that recursion stays shallow whatever the base.
constexpr int deepest_power_walk = 8;
// Powers held at once, summands: about 16 MB with their shapes.
constexpr std::uint64_t power_cache_limit = std::uint64_t{1} << 19;

struct Walk {
  Plan& plan;
  int depth;  // of walks that materialize powers, this one included
  std::vector<View> views;
  std::vector<ChainLink> chains;

  Mark mark() const { return Mark{views.size(), chains.size()}; }
  void cut_back(const Mark& m) {
    views.resize(m.views);
    chains.resize(m.chains);
  }
};

std::uint32_t add_view(Walk& w, const View& view) {
  w.views.push_back(view);
  return static_cast<std::uint32_t>(w.views.size() - 1);
}

View blank_view(ViewKind kind, bool negated) {
  View v{};
  v.kind = kind;
  v.negated = negated;
  v.chain = -1;
  return v;
}

std::uint32_t summand_view(Walk& w, double coef, std::uint64_t code) {
  View v = blank_view(SUMMAND_VIEW, false);
  v.coef = coef;
  v.code = code;
  return add_view(w, v);
}

// The chain's constants, innermost first.
int chain_constants(const Walk& w, std::int32_t chain, double* out, int room) {
  int count = 0;
  for (std::int32_t link = chain; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous) ++count;
  if (count > room) return -1;
  int i = count;
  for (std::int32_t link = chain; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous)
    out[--i] = w.chains[static_cast<std::size_t>(link)].coef;
  return count;
}

double chained_value(const Walk& w, std::int32_t chain, double value) {
  // A chain is as long as the products nest around the range, at most 30
  // deep for a count below 2^30; the fallback walk covers any length.
  double constants[64];
  int count = chain_constants(w, chain, constants, 64);
  if (count >= 0) {
    for (int i = 0; i < count; ++i) value = value * constants[i];
    return value;
  }
  std::vector<double> all;
  for (std::int32_t link = chain; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous)
    all.push_back(w.chains[static_cast<std::size_t>(link)].coef);
  for (auto it = all.rbegin(); it != all.rend(); ++it) value = value * *it;
  return value;
}

std::uint32_t range_view(Walk& w, const Expansion* expansion, std::int32_t ref, std::int32_t chain,
                         std::uint64_t code, bool negated) {
  if (is_summand_ref(ref)) {
    std::size_t i = static_cast<std::size_t>(~ref);
    double value = chained_value(w, chain, expansion->coefs[i]);
    return summand_view(w, negated ? -value : value, expansion->codes[i] + code);
  }
  View v = blank_view(RANGE_VIEW, negated);
  v.expansion = expansion;
  v.ref = ref;
  v.chain = chain;
  v.code = code;
  return add_view(w, v);
}

std::uint32_t plan_view(Walk& w, PlanRef ref);

// The chain inner, then the constant c, then the constants of outer.
std::int32_t joined_chain(Walk& w, std::int32_t inner, double c, std::int32_t outer) {
  std::vector<double> constants;
  for (std::int32_t link = outer; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous)
    constants.push_back(w.chains[static_cast<std::size_t>(link)].coef);
  w.chains.push_back(ChainLink{inner, c});
  for (auto it = constants.rbegin(); it != constants.rend(); ++it) {
    auto previous = static_cast<std::int32_t>(w.chains.size() - 1);
    w.chains.push_back(ChainLink{previous, *it});
  }
  return static_cast<std::int32_t>(w.chains.size() - 1);
}

// (L * R) * chain. A TERM times a TERM is one TERM; a TERM times a range or
// a product joins its chain, innermost, since it multiplies first.
std::uint32_t chained_product(Walk& w, std::uint32_t a, std::uint32_t b, std::int32_t chain, std::uint64_t code,
                              bool negated) {
  const View left = w.views[a];
  const View right = w.views[b];
  if (left.kind == SUMMAND_VIEW && right.kind == SUMMAND_VIEW) {
    double value = chained_value(w, chain, left.coef * right.coef);
    return summand_view(w, negated ? -value : value, left.code + right.code + code);
  }
  if (left.kind == SUMMAND_VIEW || right.kind == SUMMAND_VIEW) {
    const View& constant = left.kind == SUMMAND_VIEW ? left : right;
    const View& other = left.kind == SUMMAND_VIEW ? right : left;
    if (other.kind == RANGE_VIEW) {
      std::int32_t joined = joined_chain(w, other.chain, constant.coef, chain);
      return range_view(w, other.expansion, other.ref, joined, other.code + constant.code + code,
                        negated != other.negated);
    }
    if (other.kind == PRODUCT_VIEW) {
      View v = other;
      v.chain = joined_chain(w, other.chain, constant.coef, chain);
      v.code = other.code + constant.code + code;
      v.negated = negated != other.negated;
      return add_view(w, v);
    }
  }
  View v = blank_view(PRODUCT_VIEW, negated);
  v.a = a;
  v.b = b;
  v.chain = chain;
  v.code = code;
  return add_view(w, v);
}

std::uint32_t product_view(Walk& w, std::uint32_t a, std::uint32_t b, bool negated) {
  return chained_product(w, a, b, -1, 0, negated);
}

std::uint32_t series_view(Walk& w, const Expansion* base, std::int32_t ref, int exponent, int index,
                          bool negated);
void collect_expansion(Walk& w, std::uint32_t root, Expansion& out);

// B^e of a node of a materialized base, as the tree expands POWER(B, e).
std::uint32_t power_view(Walk& w, const Expansion* base, std::int32_t ref, int e) {
  if (e == 0) return summand_view(w, 1.0, 0);
  if (e == 1) return range_view(w, base, ref, -1, 0, false);
  if (is_summand_ref(ref)) {
    std::size_t i = static_cast<std::size_t>(~ref);
    return summand_view(w, power_of_coefficient(base->coefs[i], e),
                        base->codes[i] * static_cast<std::uint64_t>(e));
  }
  PowerCache& cache = w.plan.powers;
  auto found = cache.powers.find(PowerKey{base, ref, e});
  if (found != cache.powers.end()) return range_view(w, found->second.get(), found->second->root, -1, 0, false);
  const ShapeNode& node = base->shape[static_cast<std::size_t>(ref)];
  std::uint64_t count = power_count(node.end - node.first, e);
  bool fits = count <= w.plan.materialize_below && cache.summands + count <= power_cache_limit;
  if (!fits || w.depth >= deepest_power_walk) return series_view(w, base, ref, e, e, false);
  Walk inner{w.plan, w.depth + 1, {}, {}};
  std::uint32_t root = series_view(inner, base, ref, e, e, false);
  auto expansion = std::make_unique<Expansion>();
  collect_expansion(inner, root, *expansion);
  cache.summands += expansion->coefs.size();
  const Expansion* made = expansion.get();
  cache.powers.emplace(PowerKey{base, ref, e}, std::move(expansion));
  return range_view(w, made, made->root, -1, 0, false);
}

// t_i = C(N, i) * (a^i * b^(N-i)): the inner product first, then C times it.
std::uint32_t series_term(Walk& w, const Expansion* base, std::int32_t ref, int n, int i, bool negated) {
  const ShapeNode node = base->shape[static_cast<std::size_t>(ref)];
  double c = static_cast<double>(binomial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(i)));
  std::uint32_t constant = summand_view(w, c, 0);
  std::uint32_t u = power_view(w, base, node.left, i);
  std::uint32_t v = power_view(w, base, node.right, n - i);
  return product_view(w, constant, product_view(w, u, v, false), negated);
}

std::uint32_t series_view(Walk& w, const Expansion* base, std::int32_t ref, int exponent, int index,
                          bool negated) {
  if (index == 0) return series_term(w, base, ref, exponent, 0, negated);
  View v = blank_view(SERIES_VIEW, negated);
  v.expansion = base;
  v.ref = ref;
  v.exponent = exponent;
  v.index = index;
  return add_view(w, v);
}

std::uint32_t operand_view(Walk& w, PlanRef ref) {
  const PlanNode& node = w.plan.nodes[ref.index];
  switch (node.kind) {
    case PLAN_SUMMAND: return summand_view(w, ref.negated ? -node.coef : node.coef, node.code);
    case PLAN_EXPANDED: {
      const Expansion* expansion = &w.plan.expansions[node.expansion];
      return range_view(w, expansion, expansion->root, -1, 0, ref.negated);
    }
    case PLAN_SUM: {
      View v = blank_view(SUM_VIEW, ref.negated);
      v.plan_node = ref.index;
      return add_view(w, v);
    }
    case PLAN_PRODUCT: break;  // plan_view's
    case PLAN_POWER: {
      const Expansion* base = &w.plan.expansions[node.expansion];
      return series_view(w, base, base->root, node.exponent, node.exponent, ref.negated);
    }
  }
  return summand_view(w, 0.0, 0);
}

// Products nest as deep as the input (2*(2*(2*...))), so their views are
// made bottom-up on a stack, the left operand first.
std::uint32_t plan_view(Walk& w, PlanRef ref) {
  if (w.plan.nodes[ref.index].kind != PLAN_PRODUCT) return operand_view(w, ref);
  struct Step {
    PlanRef ref;
    bool operands_done;
  };
  std::vector<Step> steps{Step{ref, false}};
  std::vector<std::uint32_t> made;
  while (!steps.empty()) {
    Step step = steps.back();
    steps.pop_back();
    const PlanNode& node = w.plan.nodes[step.ref.index];
    if (node.kind != PLAN_PRODUCT) {
      made.push_back(operand_view(w, step.ref));
    } else if (!step.operands_done) {
      steps.push_back(Step{step.ref, true});
      steps.push_back(Step{node.right, false});
      steps.push_back(Step{node.left, false});
    } else {
      std::uint32_t b = made.back();
      made.pop_back();
      std::uint32_t a = made.back();
      made.pop_back();
      made.push_back(product_view(w, a, b, step.ref.negated));
    }
  }
  return made.back();
}

PlanRef signed_ref(PlanRef ref, bool negated) { return PlanRef{ref.index, ref.negated != negated}; }

struct Halves {
  std::uint32_t first;
  std::uint32_t second;
};

// The two operands of a view that is a PLUS, left first.
Halves split(Walk& w, std::uint32_t index) {
  const View v = w.views[index];
  switch (v.kind) {
    case RANGE_VIEW: {
      const ShapeNode& node = v.expansion->shape[static_cast<std::size_t>(v.ref)];
      std::int32_t left = node.left;
      std::int32_t right = node.right;
      std::uint32_t first = range_view(w, v.expansion, left, v.chain, v.code, v.negated);
      return Halves{first, range_view(w, v.expansion, right, v.chain, v.code, v.negated)};
    }
    case SUM_VIEW: {
      const PlanNode& node = w.plan.nodes[v.plan_node];
      PlanRef left = signed_ref(node.left, v.negated);
      PlanRef right = signed_ref(node.right, v.negated);
      std::uint32_t first = plan_view(w, left);
      return Halves{first, plan_view(w, right)};
    }
    case PRODUCT_VIEW: {
      auto times = [&](std::uint32_t x, std::uint32_t y) { return chained_product(w, x, y, v.chain, v.code, v.negated); };
      if (w.views[v.a].kind == SUMMAND_VIEW) {
        Halves r = split(w, v.b);
        std::uint32_t first = times(v.a, r.first);
        return Halves{first, times(v.a, r.second)};
      }
      if (w.views[v.b].kind == SUMMAND_VIEW) {
        Halves l = split(w, v.a);
        std::uint32_t first = times(l.first, v.b);
        return Halves{first, times(l.second, v.b)};
      }
      Halves l = split(w, v.a);
      Halves r = split(w, v.b);
      std::uint32_t first = times(l.first, r.first);
      View rest = v;
      rest.kind = REST3_VIEW;
      rest.a = l.first;
      rest.b = l.second;
      rest.c = r.first;
      rest.d = r.second;
      return Halves{first, add_view(w, rest)};
    }
    case REST3_VIEW: {
      std::uint32_t first = chained_product(w, v.a, v.d, v.chain, v.code, v.negated);
      View rest = v;
      rest.kind = REST2_VIEW;
      return Halves{first, add_view(w, rest)};
    }
    case REST2_VIEW: {
      std::uint32_t first = chained_product(w, v.b, v.c, v.chain, v.code, v.negated);
      return Halves{first, chained_product(w, v.b, v.d, v.chain, v.code, v.negated)};
    }
    case SERIES_VIEW: {
      std::uint32_t first = series_term(w, v.expansion, v.ref, v.exponent, v.index, v.negated);
      return Halves{first, series_view(w, v.expansion, v.ref, v.exponent, v.index - 1, v.negated)};
    }
    case SUMMAND_VIEW: break;
  }
  return Halves{index, index};
}

struct Pending {
  std::uint32_t view;
  Mark mark;
  std::int32_t parent;  // materializing: the node whose link receives it
  bool right;
};

// Summands first..end-1 of a range, right to left, each times the constants
// innermost first; a negation is folded into the last constant, which flips
// the sign of the same product bit for bit. Chains of up to four constants
// (products nested around a materialized operand) get loops of their own.
template <int Length, bool Dense>
void stream_scaled(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                   const double* constants, int length, std::uint64_t code, SummandSink& sink) {
  double* dense = sink.accumulators.data();
  for (std::uint32_t i = end; i-- > first;) {
    double value = coefs[i];
    if (Length >= 0) {
      for (int k = 0; k < Length; ++k) value = value * constants[k];
    } else {
      for (int k = 0; k < length; ++k) value = value * constants[k];
    }
    if (is_negligible_coef(value)) continue;
    double& sum = Dense ? dense[codes[i] + code] : sink.sparse[codes[i] + code];
    sum = value + sum;
  }
}

template <bool Dense>
void stream_chain(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                  const double* constants, int length, std::uint64_t code, SummandSink& sink) {
  switch (length) {
    case 0: stream_scaled<0, Dense>(coefs, codes, first, end, constants, length, code, sink); return;
    case 1: stream_scaled<1, Dense>(coefs, codes, first, end, constants, length, code, sink); return;
    case 2: stream_scaled<2, Dense>(coefs, codes, first, end, constants, length, code, sink); return;
    case 3: stream_scaled<3, Dense>(coefs, codes, first, end, constants, length, code, sink); return;
    case 4: stream_scaled<4, Dense>(coefs, codes, first, end, constants, length, code, sink); return;
    default: stream_scaled<-1, Dense>(coefs, codes, first, end, constants, length, code, sink); return;
  }
}

// Summands first..end-1 right to left, each times the constants; the one the
// term list takes first escapes the negligible test.
void stream_constants_times(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                            const double* constants, int length, std::uint64_t code, SummandSink& sink) {
  if (first == end) return;
  if (!sink.started) {
    --end;
    double value = coefs[end];
    for (int k = 0; k < length; ++k) value = value * constants[k];
    sink.take(value, codes[end] + code);
  }
  if (sink.dense)
    stream_chain<true>(coefs, codes, first, end, constants, length, code, sink);
  else
    stream_chain<false>(coefs, codes, first, end, constants, length, code, sink);
}

// A range's summands, right to left, times its chain.
void stream_range(const Walk& w, const View& v, SummandSink& sink) {
  const ShapeNode& node = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  std::uint32_t end = node.end;
  if (!sink.started) {
    // The last summand is taken without the negligible test.
    --end;
    double value = chained_value(w, v.chain, v.expansion->coefs[end]);
    sink.take(v.negated ? -value : value, v.expansion->codes[end] + v.code);
  }
  double constants[65];
  int length = chain_constants(w, v.chain, constants, 64);
  if (length < 0) {
    for (std::uint32_t i = end; i-- > node.first;) {
      double value = chained_value(w, v.chain, v.expansion->coefs[i]);
      sink.take(v.negated ? -value : value, v.expansion->codes[i] + v.code);
    }
    return;
  }
  if (v.negated) {
    if (length == 0) constants[length++] = -1.0;  // x * -1 is exactly -x
    else constants[length - 1] = -constants[length - 1];
  }
  stream_constants_times(v.expansion->coefs.data(), v.expansion->codes.data(), node.first, end, constants, length,
                         v.code, sink);
}

// A product of two materialized operands, right to left, by the product's
// split rules on the operands' shapes directly, without views: this is where
// a power of a sum spends its time, each term a product of two powers.
// False, with nothing taken, when the chain is too long for its array.
bool stream_pair(const Walk& w, const View& v, SummandSink& sink) {
  const View& left = w.views[v.a];
  const View& right = w.views[v.b];
  const Expansion& a = *left.expansion;
  const Expansion& b = *right.expansion;
  // constants[0] is the summand of the operand that is down to one: the
  // other operand's range is then a range times the chain behind it.
  double constants[66];
  int length = chain_constants(w, v.chain, constants + 1, 64) + 1;
  if (length == 0) return false;
  if (v.negated != (left.negated != right.negated)) {
    if (length == 1) constants[length++] = -1.0;
    else constants[length - 1] = -constants[length - 1];
  }
  const std::uint64_t code = v.code + left.code + right.code;
  auto emit = [&](double value, std::uint64_t monomial) {
    for (int k = 1; k < length; ++k) value = value * constants[k];
    sink.take(value, monomial + code);
  };
  struct Pair {
    std::int32_t left;
    std::int32_t right;
  };
  std::vector<Pair> stack{Pair{left.ref, right.ref}};
  while (!stack.empty()) {
    Pair pair = stack.back();
    stack.pop_back();
    bool left_summand = is_summand_ref(pair.left);
    bool right_summand = is_summand_ref(pair.right);
    if (left_summand && right_summand) {
      auto i = static_cast<std::size_t>(~pair.left);
      auto j = static_cast<std::size_t>(~pair.right);
      emit(a.coefs[i] * b.coefs[j], a.codes[i] + b.codes[j]);
    } else if (left_summand) {
      // a * b_j is b_j * a: b's range times a, then the chain
      auto i = static_cast<std::size_t>(~pair.left);
      const ShapeNode& node = b.shape[static_cast<std::size_t>(pair.right)];
      constants[0] = a.coefs[i];
      stream_constants_times(b.coefs.data(), b.codes.data(), node.first, node.end, constants, length,
                             a.codes[i] + code, sink);
    } else if (right_summand) {
      auto j = static_cast<std::size_t>(~pair.right);
      const ShapeNode& node = a.shape[static_cast<std::size_t>(pair.left)];
      constants[0] = b.coefs[j];
      stream_constants_times(a.coefs.data(), a.codes.data(), node.first, node.end, constants, length,
                             b.codes[j] + code, sink);
    } else {
      // a*c, (a*d, (b*c, b*d)), met from the right: b*d on top.
      const ShapeNode& l = a.shape[static_cast<std::size_t>(pair.left)];
      const ShapeNode& r = b.shape[static_cast<std::size_t>(pair.right)];
      stack.push_back(Pair{l.left, r.left});
      stack.push_back(Pair{l.left, r.right});
      stack.push_back(Pair{l.right, r.left});
      stack.push_back(Pair{l.right, r.right});
    }
  }
  return true;
}

bool is_plain_range(const View& v) { return v.kind == RANGE_VIEW && v.chain < 0; }

// Appends a range's nodes and summands to out; returns its new reference.
std::int32_t copy_range(const Walk& w, const View& v, Expansion& out) {
  const Expansion& source = *v.expansion;
  const ShapeNode& top = source.shape[static_cast<std::size_t>(v.ref)];
  auto node_base = static_cast<std::int32_t>(out.shape.size());
  auto summand_base = static_cast<std::int32_t>(out.coefs.size());
  auto first = static_cast<std::int32_t>(top.first);
  double constants[64];
  int length = chain_constants(w, v.chain, constants, 64);
  for (std::uint32_t i = top.first; i < top.end; ++i) {
    double value = source.coefs[i];
    if (length < 0) value = chained_value(w, v.chain, value);
    for (int k = 0; k < length; ++k) value = value * constants[k];
    out.coefs.push_back(v.negated ? -value : value);
    out.codes.push_back(source.codes[i] + v.code);
  }
  auto moved = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? ~(~ref - first + summand_base) : ref - v.ref + node_base;
  };
  std::size_t nodes = top.end - top.first - 1;
  for (std::size_t k = 0; k < nodes; ++k) {
    const ShapeNode& node = source.shape[static_cast<std::size_t>(v.ref) + k];
    out.shape.push_back(ShapeNode{moved(node.left), moved(node.right), 0, 0});
  }
  return node_base;
}

void link(Expansion& out, const Pending& item, std::int32_t ref) {
  if (item.parent < 0)
    out.root = ref;
  else if (item.right)
    out.shape[static_cast<std::size_t>(item.parent)].right = ref;
  else
    out.shape[static_cast<std::size_t>(item.parent)].left = ref;
}

// Later nodes lie below earlier ones, so one backward pass finds each range.
void find_ranges(Expansion& out) {
  auto first_of = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? static_cast<std::uint32_t>(~ref) : out.shape[static_cast<std::size_t>(ref)].first;
  };
  auto end_of = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? static_cast<std::uint32_t>(~ref) + 1 : out.shape[static_cast<std::size_t>(ref)].end;
  };
  for (std::size_t k = out.shape.size(); k-- > 0;) {
    out.shape[k].first = first_of(out.shape[k].left);
    out.shape[k].end = end_of(out.shape[k].right);
  }
}

// Left to right in preorder, each node before its operands.
void collect_expansion(Walk& w, std::uint32_t root, Expansion& out) {
  out.root = ~0;
  std::vector<Pending> stack{Pending{root, w.mark(), -1, false}};
  while (!stack.empty()) {
    Pending item = stack.back();
    stack.pop_back();
    w.cut_back(item.mark);
    const View v = w.views[item.view];
    if (v.kind == SUMMAND_VIEW) {
      out.coefs.push_back(v.coef);
      out.codes.push_back(v.code);
      link(out, item, ~static_cast<std::int32_t>(out.coefs.size() - 1));
      continue;
    }
    if (v.kind == RANGE_VIEW) {
      link(out, item, copy_range(w, v, out));
      continue;
    }
    auto node = static_cast<std::int32_t>(out.shape.size());
    out.shape.push_back(ShapeNode{0, 0, 0, 0});
    link(out, item, node);
    Halves halves = split(w, item.view);
    Mark after = w.mark();
    stack.push_back(Pending{halves.second, after, node, true});
    stack.push_back(Pending{halves.first, after, node, false});
  }
  find_ranges(out);
}

}  // namespace

void stream_summands(Plan& plan, SummandSink& sink) {
  Walk w{plan, 0, {}, {}};
  std::uint32_t root = plan_view(w, plan.root);
  std::vector<Pending> stack{Pending{root, w.mark(), -1, false}};
  while (!stack.empty()) {
    Pending item = stack.back();
    stack.pop_back();
    w.cut_back(item.mark);
    const View v = w.views[item.view];
    if (v.kind == SUMMAND_VIEW) {
      sink.take(v.coef, v.code);
      continue;
    }
    if (v.kind == RANGE_VIEW) {
      stream_range(w, v, sink);
      continue;
    }
    if (v.kind == PRODUCT_VIEW && is_plain_range(w.views[v.a]) && is_plain_range(w.views[v.b]) &&
        stream_pair(w, v, sink))
      continue;
    // The right operand on top: the term list meets the last summand first.
    Halves halves = split(w, item.view);
    Mark after = w.mark();
    stack.push_back(Pending{halves.first, after, -1, false});
    stack.push_back(Pending{halves.second, after, -1, false});
  }
}

Expansion materialize_plan_node(Plan& plan, std::uint32_t index) {
  Walk w{plan, 1, {}, {}};
  std::uint32_t root = plan_view(w, PlanRef{index, false});
  Expansion out;
  collect_expansion(w, root, out);
  return out;
}
