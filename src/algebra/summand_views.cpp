// summand_views.cpp: making, splitting and materializing views of the
// expanded tree. Materializing a power splits views, and making a power's
// view may materialize it, so the two call each other and share this file.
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
// zero). Splitting a product recurses into its operands, which are products
// of at least two summands each (a TERM joins the chain instead), so the
// depth stays below log2 of the count.
#include "algebra/summand_views.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "algebra/binomial.h"
#include "algebra/code_index.h"
#include "algebra/summand_count.h"
#include "algebra/work_items.h"
#include "model/monomial.h"

namespace {

// Materializing a power walks its series, which may materialize powers in
// turn: up to this depth, so that recursion stays shallow whatever the base.
constexpr int deepest_power_walk = 8;
// Powers held at once, summands: about 16 MB with their shapes.
constexpr std::uint64_t power_cache_limit = std::uint64_t{1} << 19;
// A product materialized from this many summands up is copied on the walk's
// threads: below it, the threads cost more than the copies (measured when
// each job still started threads of its own).
constexpr std::size_t smallest_parallel_copy = std::size_t{1} << 16;
// Summands of a part of a copy on threads: 128 KB of coefficients, enough
// that taking a part costs little beside it.
constexpr std::uint32_t copy_part_size = 8192;

CodeReach reach_shifted(CodeReach r, std::uint64_t code) { return CodeReach{r.low + code, r.high + code}; }
CodeReach reach_union(CodeReach a, CodeReach b) { return CodeReach{std::min(a.low, b.low), std::max(a.high, b.high)}; }
CodeReach reach_product(CodeReach a, CodeReach b) { return CodeReach{a.low + b.low, a.high + b.high}; }
CodeReach reach_scaled(CodeReach r, int e) {
  auto n = static_cast<std::uint64_t>(e);
  return CodeReach{r.low * n, r.high * n};
}

// t_i = C * (a^i * b^(N-i)) of (a + b)^N.
CodeReach term_reach(const Expansion& base, std::int32_t ref, int exponent, int index) {
  const ShapeNode& node = base.shape[static_cast<std::size_t>(ref)];
  CodeReach a = reach_of_ref(base, node.left);
  CodeReach b = reach_of_ref(base, node.right);
  return reach_product(reach_scaled(a, index), reach_scaled(b, exponent - index));
}

// t_index, ... t_0: the bounds are linear in i, so the ends of the run of
// terms hold them.
CodeReach series_reach(const Expansion& base, std::int32_t ref, int exponent, int index) {
  return reach_union(term_reach(base, ref, exponent, 0), term_reach(base, ref, exponent, index));
}

CodeReach view_reach(const Walk& w, const View& v) {
  auto of = [&](std::uint32_t view) { return w.views[view].reach; };
  switch (v.kind) {
    case SUMMAND_VIEW: return CodeReach{v.code, v.code};
    case RANGE_VIEW: return reach_shifted(reach_of_ref(*v.expansion, v.ref), v.code);
    case SUM_VIEW: return w.plan.reach[v.plan_node];
    case PRODUCT_VIEW: return reach_shifted(reach_product(of(v.a), of(v.b)), v.code);
    case REST3_VIEW: {
      CodeReach b_times_c_or_d = reach_product(of(v.b), reach_union(of(v.c), of(v.d)));
      return reach_shifted(reach_union(reach_product(of(v.a), of(v.d)), b_times_c_or_d), v.code);
    }
    case REST2_VIEW: return reach_shifted(reach_product(of(v.b), reach_union(of(v.c), of(v.d))), v.code);
    case SERIES_VIEW: return series_reach(*v.expansion, v.ref, v.exponent, v.index);
    case TERM_VIEW:
    case DROP_VIEW: return term_reach(*v.expansion, v.ref, v.exponent, v.index);
  }
  return CodeReach{0, ~std::uint64_t{0}};
}

std::uint32_t add_view(Walk& w, const View& view) {
  w.views.push_back(view);
  w.views.back().reach = view_reach(w, view);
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

// A view with a chain of constants and an exponent code of its own.
View chained_view(ViewKind kind, bool negated, std::int32_t chain, std::uint64_t code) {
  View v = blank_view(kind, negated);
  v.chain = chain;
  v.code = code;
  return v;
}

// One summand: coef times the chain, then the sign, which is exact.
std::uint32_t chained_summand(Walk& w, std::int32_t chain, double coef, std::uint64_t code, bool negated) {
  double value = chained_value(w, chain, coef);
  return summand_view(w, negated ? -value : value, code);
}

std::uint32_t range_view(Walk& w, const Expansion* expansion, std::int32_t ref, std::int32_t chain,
                         std::uint64_t code, bool negated) {
  if (is_summand_ref(ref)) {
    std::size_t i = static_cast<std::size_t>(~ref);
    return chained_summand(w, chain, expansion->coefs[i], expansion->codes[i] + code, negated);
  }
  View v = chained_view(RANGE_VIEW, negated, chain, code);
  v.expansion = expansion;
  v.ref = ref;
  return add_view(w, v);
}

// The chain inner, then the constant c, then the constants of outer.
// Factors of exactly 1 are left out: v * 1 is v for every double, exactly and
// without a flag, so no value changes. A power's series brings them at every
// level of its base (C(k, 0) and the TERM a^0 = 1), where a chain of a power
// of a long sum would otherwise grow with the sum's length. Outer's links
// run from its outermost constant inwards: their copies are placed back to
// front in room made at once, without a list of their own (every share's
// walk joins chains thousands of times; the list's allocations were a sixth
// of the instructions a share spends besides its summands on 12 planes).
std::int32_t joined_chain(Walk& w, std::int32_t inner, double c, std::int32_t outer) {
  std::int32_t joined = inner;
  if (c != 1.0) {
    w.chains.push_back(ChainLink{joined, c});
    joined = static_cast<std::int32_t>(w.chains.size() - 1);
  }
  std::size_t count = 0;
  for (std::int32_t link = outer; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous)
    if (w.chains[static_cast<std::size_t>(link)].coef != 1.0) ++count;
  if (count == 0) return joined;
  const std::size_t first = w.chains.size();
  w.chains.resize(first + count);
  std::size_t at = first + count;
  for (std::int32_t link = outer; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous) {
    const double coef = w.chains[static_cast<std::size_t>(link)].coef;
    if (coef != 1.0) w.chains[--at].coef = coef;
  }
  for (std::size_t k = first; k < first + count; ++k) {
    w.chains[k].previous = joined;
    joined = static_cast<std::int32_t>(k);
  }
  return joined;
}

// (L * R) * chain. A TERM times a TERM is one TERM; a TERM times a range or
// a product joins its chain, innermost, since it multiplies first.
std::uint32_t chained_product(Walk& w, std::uint32_t a, std::uint32_t b, std::int32_t chain, std::uint64_t code,
                              bool negated) {
  const View left = w.views[a];
  const View right = w.views[b];
  if (left.kind == SUMMAND_VIEW && right.kind == SUMMAND_VIEW)
    return chained_summand(w, chain, left.coef * right.coef, left.code + right.code + code, negated);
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
  View v = chained_view(PRODUCT_VIEW, negated, chain, code);
  v.a = a;
  v.b = b;
  return add_view(w, v);
}

std::uint32_t product_view(Walk& w, std::uint32_t a, std::uint32_t b, bool negated) {
  return chained_product(w, a, b, -1, 0, negated);
}

std::uint32_t series_view(Walk& w, const Expansion* base, std::int32_t ref, int exponent, int index,
                          bool negated);

// c^e of a single summand, as the tree raises a TERM: 1, c itself, or pow.
double summand_power(double coef, int e) { return e == 0 ? 1.0 : e == 1 ? coef : power_of_coefficient(coef, e); }

// The cache's lock, tried a while before sleeping on it: it is held for a
// lookup or an insertion, far shorter than a sleep and a wake (threads
// forming a power's powers side by side spent a tenth of their time in
// them).
std::unique_lock<std::mutex> lock_cache(PowerCache& cache) {
  for (int tries = 0; tries < 256; ++tries)
    if (cache.lock.try_lock()) return std::unique_lock<std::mutex>(cache.lock, std::adopt_lock);
  return std::unique_lock<std::mutex>(cache.lock);
}

// Powers of fewer summands are left to the thread that forms them: their
// arrays fit in the room its heap already has, and reserving them ahead
// would only fault their pages in on one thread.
constexpr std::uint64_t smallest_reserved_power = 256;

// The arrays of B^e's expansion, with room for every summand at once, as for
// a plan node: growing would copy each array and fault in about twice the
// pages.
std::unique_ptr<Expansion> power_room(const Plan& plan, std::uint64_t count) {
  auto expansion = std::make_unique<Expansion>();
  expansion->coefs.reserve(count);
  expansion->codes.reserve(count);
  expansion->shape.reserve(count - 1);
  expansion->node_reaches = !plan.single_walk;
  if (expansion->node_reaches) expansion->reach.reserve(count - 1);
  return expansion;
}

// B^e of a node of a materialized base, as the tree expands POWER(B, e),
// formed into room where it is given and the power is formed here.
std::uint32_t power_view(Walk& w, const Expansion* base, std::int32_t ref, int e,
                         std::unique_ptr<Expansion> room) {
  if (is_summand_ref(ref)) {
    std::size_t i = static_cast<std::size_t>(~ref);
    return summand_view(w, summand_power(base->coefs[i], e), base->codes[i] * static_cast<std::uint64_t>(e));
  }
  if (e == 0) return summand_view(w, 1.0, 0);
  if (e == 1) return range_view(w, base, ref, -1, 0, false);
  PowerCache& cache = w.plan.powers;
  const ShapeNode& node = base->shape[static_cast<std::size_t>(ref)];
  std::uint64_t count = power_count(node.end - node.first, e);
  const PowerKey key{base, ref, e};
  {
    std::unique_lock<std::mutex> held = lock_cache(cache);
    for (auto found = cache.powers.find(key); found != cache.powers.end(); found = cache.powers.find(key)) {
      if (found->second != nullptr) return range_view(w, found->second.get(), found->second->root, -1, 0, false);
      cache.placed.wait(held);  // another thread forms it
    }
    bool fits = count <= w.plan.materialize_below && cache.summands + count <= power_cache_limit;
    if (!fits || w.depth >= deepest_power_walk) return series_view(w, base, ref, e, e, false);
    // Powers a single walk drops are its own: only shared walks mark them.
    if (w.plan.shared) {
      cache.powers.emplace(key, nullptr);
      cache.summands += count;
    }
  }
  // Formed outside the lock; where walks share the cache, the others that
  // want it wait meanwhile, and it holds the same values whoever forms it.
  std::unique_ptr<Expansion> expansion = std::move(room);
  try {
    Walk inner{w.plan};
    inner.depth = w.depth + 1;
    std::uint32_t root = series_view(inner, base, ref, e, e, false);
    if (expansion == nullptr) expansion = power_room(w.plan, count);
    collect_expansion(inner, root, *expansion);
    if (w.plan.shared) index_codes(*expansion);
  } catch (const std::bad_alloc&) {
    if (w.plan.shared) {
      // The walks waiting for it form it themselves, or run out of memory too.
      std::lock_guard<std::mutex> held(cache.lock);
      cache.powers.erase(key);
      cache.summands -= count;
      cache.placed.notify_all();
    }
    throw;
  }
  std::unique_lock<std::mutex> held = lock_cache(cache);
  std::unique_ptr<Expansion>& slot = cache.powers[key];
  if (slot == nullptr) {
    slot = std::move(expansion);
    if (!w.plan.shared) cache.summands += slot->coefs.size();
  }
  cache.placed.notify_all();
  const Expansion* made = slot.get();
  return range_view(w, made, made->root, -1, 0, false);
}

std::uint32_t power_view(Walk& w, const Expansion* base, std::int32_t ref, int e) {
  return power_view(w, base, ref, e, nullptr);
}

// t_i = C(N, i) * (a^i * b^(N-i)): the inner product first, then C times it.
std::uint32_t series_term(Walk& w, const Expansion* base, std::int32_t ref, int n, int i, bool negated) {
  const ShapeNode node = base->shape[static_cast<std::size_t>(ref)];
  if (is_summand_ref(node.left) && is_summand_ref(node.right)) {
    auto a = static_cast<std::size_t>(~node.left);
    auto b = static_cast<std::size_t>(~node.right);
    return summand_view(w, summand_series_term(base->coefs[a], base->coefs[b], n, i, negated),
                        summand_series_code(base->codes[a], base->codes[b], n, i));
  }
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

PlanRef signed_ref(PlanRef ref, bool negated) { return PlanRef{ref.index, ref.negated != negated}; }

// Nodes [first, end) of an expansion being made that a copy filled whole,
// ranges and reaches included.
struct CopiedNodes {
  std::uint32_t first;
  std::uint32_t end;
};

// Part of a copy: summands and nodes part_first..part_end-1 under ref of
// source, into out at node_base and summand_base, where room for them is
// made: each summand times the constants, innermost first, then negated if
// asked, its code moved by code. A copied node's range and reach are its
// source's, moved. Every summand and node is copied on its own, so parts
// copied on different threads make the same values.
void copy_part(const Expansion& source, std::int32_t ref, const double* constants, int length, bool negated,
               std::uint64_t code, Expansion& out, std::uint32_t node_base, std::uint32_t summand_base,
               std::uint32_t part_first, std::uint32_t part_end) {
  const ShapeNode& top = source.shape[static_cast<std::size_t>(ref)];
  const std::uint32_t first = top.first;
  const std::uint32_t summand_end = first + std::min(top.end - first, part_end);
  for (std::uint32_t i = first + part_first; i < summand_end; ++i) {
    double value = source.coefs[i];
    for (int k = 0; k < length; ++k) value = value * constants[k];
    out.coefs[summand_base + i - first] = negated ? -value : value;
    out.codes[summand_base + i - first] = source.codes[i] + code;
  }
  const auto node_shift = static_cast<std::int32_t>(node_base) - ref;
  const auto summand_shift = static_cast<std::int32_t>(summand_base) - static_cast<std::int32_t>(first);
  auto moved = [&](std::int32_t r) { return is_summand_ref(r) ? ~(~r + summand_shift) : r + node_shift; };
  const std::size_t nodes = std::min<std::size_t>(top.end - first - 1, part_end);
  if (out.node_reaches && source.node_reaches) {
    for (std::size_t k = part_first; k < nodes; ++k) {
      const ShapeNode& node = source.shape[static_cast<std::size_t>(ref) + k];
      const CodeReach& reach = source.reach[static_cast<std::size_t>(ref) + k];
      out.shape[node_base + k] = ShapeNode{moved(node.left), moved(node.right), node.first - first + summand_base,
                                           node.end - first + summand_base};
      out.reach[node_base + k] = CodeReach{reach.low + code, reach.high + code};
    }
    return;
  }
  for (std::size_t k = part_first; k < nodes; ++k) {
    const ShapeNode& node = source.shape[static_cast<std::size_t>(ref) + k];
    out.shape[node_base + k] = ShapeNode{moved(node.left), moved(node.right), node.first - first + summand_base,
                                         node.end - first + summand_base};
    // A source without them: its whole reach bounds each node's.
    if (out.node_reaches) out.reach[node_base + k] = CodeReach{source.whole.low + code, source.whole.high + code};
  }
}

// The whole of the nodes and summands under ref of source (copy_part).
void copy_into(const Expansion& source, std::int32_t ref, const double* constants, int length, bool negated,
               std::uint64_t code, Expansion& out, std::uint32_t node_base, std::uint32_t summand_base) {
  const ShapeNode& top = source.shape[static_cast<std::size_t>(ref)];
  copy_part(source, ref, constants, length, negated, code, out, node_base, summand_base, 0, top.end - top.first);
}

// Room for the reaches of every shape node, where out keeps them.
void reach_room(Expansion& out) {
  if (out.node_reaches) out.reach.resize(out.shape.size());
}

// Room at the end of out for the nodes and summands under a node of
// `summands` summands; notes the nodes as filled by a copy.
void make_room(Expansion& out, std::size_t summands, std::vector<CopiedNodes>& copied) {
  auto node_base = static_cast<std::uint32_t>(out.shape.size());
  out.coefs.resize(out.coefs.size() + summands);
  out.codes.resize(out.codes.size() + summands);
  out.shape.resize(out.shape.size() + summands - 1);
  reach_room(out);
  copied.push_back(CopiedNodes{node_base, static_cast<std::uint32_t>(out.shape.size())});
}

// Appends a range's nodes and summands to out; returns its new reference.
std::int32_t copy_range(const Walk& w, const View& v, Expansion& out, std::vector<CopiedNodes>& copied) {
  const ShapeNode& top = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  auto node_base = static_cast<std::uint32_t>(out.shape.size());
  auto summand_base = static_cast<std::uint32_t>(out.coefs.size());
  make_room(out, top.end - top.first, copied);
  double constants[64];
  int length = chain_constants(w, v.chain, constants, 64);
  if (length >= 0) {
    copy_into(*v.expansion, v.ref, constants, length, v.negated, v.code, out, node_base, summand_base);
    return static_cast<std::int32_t>(node_base);
  }
  // Chains too long for the array: a slower walk over them for each summand.
  copy_into(*v.expansion, v.ref, constants, 0, false, v.code, out, node_base, summand_base);
  for (std::size_t i = summand_base; i < out.coefs.size(); ++i) {
    double value = chained_value(w, v.chain, out.coefs[i]);
    out.coefs[i] = v.negated ? -value : value;
  }
  return static_cast<std::int32_t>(node_base);
}

// A node that the collection splits: its range and reach are found last.
std::int32_t new_split_node(Expansion& out) {
  out.shape.push_back(ShapeNode{0, 0, 0, 0});
  if (out.node_reaches) out.reach.push_back(CodeReach{0, 0});
  return static_cast<std::int32_t>(out.shape.size() - 1);
}

void link(Expansion& out, const Pending& item, std::int32_t ref) {
  if (item.parent < 0)
    out.root = ref;
  else if (item.right)
    out.shape[static_cast<std::size_t>(item.parent)].right = ref;
  else
    out.shape[static_cast<std::size_t>(item.parent)].left = ref;
}

CodeReach whole_reach(const Expansion& out) {
  if (out.codes.empty()) return CodeReach{0, 0};
  auto bounds = std::minmax_element(out.codes.begin(), out.codes.end());
  return CodeReach{*bounds.first, *bounds.second};
}

// Later nodes lie below earlier ones, so one backward pass finds each range
// and each reach of the nodes that no copy filled.
void find_ranges(Expansion& out, const std::vector<CopiedNodes>& copied) {
  auto first_of = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? static_cast<std::uint32_t>(~ref) : out.shape[static_cast<std::size_t>(ref)].first;
  };
  auto end_of = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? static_cast<std::uint32_t>(~ref) + 1 : out.shape[static_cast<std::size_t>(ref)].end;
  };
  std::size_t next_copy = copied.size();
  for (std::size_t k = out.shape.size(); k-- > 0;) {
    // Copies are noted in the order of their nodes.
    if (next_copy > 0 && k + 1 == copied[next_copy - 1].end) {
      k = copied[--next_copy].first;
      continue;
    }
    out.shape[k].first = first_of(out.shape[k].left);
    out.shape[k].end = end_of(out.shape[k].right);
    if (!out.node_reaches) continue;
    CodeReach l = reach_of_ref(out, out.shape[k].left);
    CodeReach r = reach_of_ref(out, out.shape[k].right);
    out.reach[k] = CodeReach{std::min(l.low, r.low), std::max(l.high, r.high)};
  }
}

// The summand of a plain range's expansion at ref, with the range's sign.
double signed_summand(const View& range, std::int32_t ref) {
  double coef = range.expansion->coefs[static_cast<std::size_t>(~ref)];
  return range.negated ? -coef : coef;
}

std::uint64_t summand_code(const View& range, std::int32_t ref) {
  return range.expansion->codes[static_cast<std::size_t>(~ref)];
}

// A product of two materialized operands, materialized by the product's
// split rules on their shapes directly, with the operations and in the
// preorder that its views would give: the time of materializing a product
// of planes went to making and splitting views. False, with nothing made,
// when the chain is too long for its array.
//   T * (c + d)          ->  T*c, T*d: the range's summands times T
//   (a + b) * T          ->  a*T, b*T
//   (a + b) * (c + d)    ->  a*c, (a*d, (b*c, b*d))
bool collect_pair(const Walk& w, const View& v, const Pending& item, Expansion& out,
                  std::vector<CopiedNodes>& copied) {
  const View& left = w.views[v.a];
  const View& right = w.views[v.b];
  double constants[64];
  int length = chain_constants(w, v.chain, constants, 64);
  if (length < 0) return false;
  const std::uint64_t code = v.code + left.code + right.code;
  enum Step { PAIR, REST3, REST2 };
  struct Frame {
    Step step;
    std::int32_t a, b, c, d;  // PAIR: a * c
    std::int32_t parent;
    bool right;
  };
  auto node_of = [](const View& range, std::int32_t ref) {
    return range.expansion->shape[static_cast<std::size_t>(ref)];
  };
  auto summands_of = [&](const View& range) {
    ShapeNode top = node_of(range, range.ref);
    return static_cast<std::size_t>(top.end - top.first);
  };
  // The product's nodes and summands lie at the end of out, in preorder.
  const std::size_t summands = summands_of(left) * summands_of(right);
  auto next_node = static_cast<std::uint32_t>(out.shape.size());
  auto next_summand = static_cast<std::uint32_t>(out.coefs.size());
  out.coefs.resize(out.coefs.size() + summands);
  out.codes.resize(out.codes.size() + summands);
  out.shape.resize(out.shape.size() + summands - 1);
  reach_room(out);
  // A summand times the other operand's range: a copy of that range, made
  // once the walk has placed every one.
  struct Copy {
    const Expansion* source;
    std::int32_t ref;
    double summand;  // the first constant, then the chain's
    bool negated;
    std::uint64_t code;
    std::uint32_t node_base;
    std::uint32_t summand_base;
  };
  std::vector<Copy> copies;
  auto place_copy = [&](const View& range, std::int32_t ref, double summand, std::uint64_t summand_code_of,
                        const Pending& at) {
    const ShapeNode top = node_of(range, ref);
    copies.push_back(Copy{range.expansion, ref, summand, v.negated != range.negated, summand_code_of + code,
                          next_node, next_summand});
    copied.push_back(CopiedNodes{next_node, next_node + (top.end - top.first - 1)});
    link(out, at, static_cast<std::int32_t>(next_node));
    next_node += top.end - top.first - 1;
    next_summand += top.end - top.first;
  };
  std::vector<Frame> stack{Frame{PAIR, left.ref, 0, right.ref, 0, item.parent, item.right}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    Pending at = pending_link(0, Mark{0, 0}, f.parent, f.right);
    if (f.step != PAIR || (!is_summand_ref(f.a) && !is_summand_ref(f.c))) {
      auto node = static_cast<std::int32_t>(next_node++);
      out.shape[static_cast<std::size_t>(node)] = ShapeNode{0, 0, 0, 0};
      if (out.node_reaches) out.reach[static_cast<std::size_t>(node)] = CodeReach{0, 0};
      link(out, at, node);
      if (f.step == PAIR) {
        ShapeNode l = node_of(left, f.a);
        ShapeNode r = node_of(right, f.c);
        stack.push_back(Frame{REST3, l.left, l.right, r.left, r.right, node, true});
        stack.push_back(Frame{PAIR, l.left, 0, r.left, 0, node, false});
      } else if (f.step == REST3) {
        stack.push_back(Frame{REST2, f.a, f.b, f.c, f.d, node, true});
        stack.push_back(Frame{PAIR, f.a, 0, f.d, 0, node, false});
      } else {
        stack.push_back(Frame{PAIR, f.b, 0, f.d, 0, node, true});
        stack.push_back(Frame{PAIR, f.b, 0, f.c, 0, node, false});
      }
      continue;
    }
    if (is_summand_ref(f.a) && is_summand_ref(f.c)) {
      double value = signed_summand(left, f.a) * signed_summand(right, f.c);
      for (int k = 0; k < length; ++k) value = value * constants[k];
      out.coefs[next_summand] = v.negated ? -value : value;
      out.codes[next_summand] = summand_code(left, f.a) + summand_code(right, f.c) + code;
      link(out, at, ~static_cast<std::int32_t>(next_summand++));
    } else if (is_summand_ref(f.a)) {
      place_copy(right, f.c, signed_summand(left, f.a), summand_code(left, f.a), at);
    } else {
      place_copy(left, f.a, signed_summand(right, f.c), summand_code(right, f.c), at);
    }
  }
  unsigned threads = summands >= smallest_parallel_copy ? w.threads : 1;
  // The copies' sizes follow the operands' shapes (the operand of 9 planes:
  // 20 copies, the largest 59,000 of 262,144 summands), so on threads they
  // are copied in parts of at most copy_part_size summands, taken in turn.
  struct Part {
    std::uint32_t copy;
    std::uint32_t first;
  };
  std::vector<Part> parts;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    const ShapeNode top = copies[k].source->shape[static_cast<std::size_t>(copies[k].ref)];
    const std::uint32_t size = threads > 1 ? copy_part_size : top.end - top.first;
    for (std::uint32_t at = 0; at < top.end - top.first; at += size)
      parts.push_back(Part{static_cast<std::uint32_t>(k), at});
  }
  run_items(threads, parts.size(), [&](std::size_t k) {
    const Copy& copy = copies[parts[k].copy];
    double scale[65];
    scale[0] = copy.summand;
    std::copy(constants, constants + length, scale + 1);
    const std::uint32_t end = threads > 1 ? parts[k].first + copy_part_size : ~std::uint32_t{0};
    copy_part(*copy.source, copy.ref, scale, length + 1, copy.negated, copy.code, out, copy.node_base,
              copy.summand_base, parts[k].first, end);
  });
  return true;
}

}  // namespace

std::vector<SeriesPower> series_powers(const Plan& plan) {
  std::vector<SeriesPower> out;
  const PlanNode& node = plan.nodes[plan.root.index];
  if (node.kind != PLAN_POWER) return out;
  const Expansion& base = plan.expansions[node.expansion];
  if (is_summand_ref(base.root)) return out;
  // Operands before the nodes over them, so that forming a node finds their
  // powers made or being made, and the larger operand's subtree first: the
  // largest powers, of the root's larger operand, wait only for that subtree
  // and start while the threads form the smaller one's (preorder read
  // backwards formed the smaller subtree first and left the largest power,
  // 0.8 ms on its own, to start after all the rest).
  std::vector<std::int32_t> order;
  std::vector<std::pair<std::int32_t, bool>> pending{{base.root, false}};
  auto size_of = [&base](std::int32_t ref) {
    if (is_summand_ref(ref)) return 1u;
    const ShapeNode& at = base.shape[static_cast<std::size_t>(ref)];
    return at.end - at.first;
  };
  while (!pending.empty()) {
    auto [ref, expanded] = pending.back();
    pending.pop_back();
    if (expanded) {
      if (ref != base.root) order.push_back(ref);
      continue;
    }
    const ShapeNode& at = base.shape[static_cast<std::size_t>(ref)];
    pending.emplace_back(ref, true);
    bool left_first = size_of(at.left) >= size_of(at.right);
    std::int32_t first = left_first ? at.left : at.right;
    std::int32_t second = left_first ? at.right : at.left;
    // Pushed second-first, so that the larger is taken first.
    if (!is_summand_ref(second)) pending.emplace_back(second, false);
    if (!is_summand_ref(first)) pending.emplace_back(first, false);
  }
  // No more than the cache would hold: past it, a power is streamed where
  // it is read, not kept, and forming it ahead would be wasted.
  std::uint64_t summands = 0;
  for (std::int32_t k : order) {
    const ShapeNode& operand = base.shape[static_cast<std::size_t>(k)];
    for (int e = node.exponent; e >= 2; --e) {
      std::uint64_t count = power_count(operand.end - operand.first, e);
      if (count > plan.materialize_below) continue;
      summands += count;
      if (summands > power_cache_limit) return out;
      out.push_back(SeriesPower{k, e});
    }
  }
  return out;
}

std::unique_ptr<Expansion> series_power_room(const Plan& plan, const SeriesPower& power) {
  const Expansion& base = plan.expansions[plan.nodes[plan.root.index].expansion];
  const ShapeNode& operand = base.shape[static_cast<std::size_t>(power.ref)];
  std::uint64_t count = power_count(operand.end - operand.first, power.exponent);
  if (count < smallest_reserved_power) return nullptr;
  return power_room(plan, count);
}

void form_series_power(Plan& plan, const SeriesPower& power, std::unique_ptr<Expansion> room) {
  const PlanNode& node = plan.nodes[plan.root.index];
  Walk w{plan};
  power_view(w, &plan.expansions[node.expansion], power.ref, power.exponent, std::move(room));
}

double summand_series_term(double a, double b, int n, int i, bool negated) {
  double c = static_cast<double>(binomial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(i)));
  double term = c * (summand_power(a, i) * summand_power(b, n - i));
  return negated ? -term : term;
}

std::uint64_t summand_series_code(std::uint64_t a, std::uint64_t b, int n, int i) {
  return a * static_cast<std::uint64_t>(i) + b * static_cast<std::uint64_t>(n - i);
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
  // Chains are short but for long products of constants (x*y*0.9*0.9...),
  // which the slower walk below covers.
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

// The two operands of a view that is a PLUS, left first.
Halves split_view(Walk& w, std::uint32_t index) {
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
        Halves r = split_view(w, v.b);
        std::uint32_t first = times(v.a, r.first);
        return Halves{first, times(v.a, r.second)};
      }
      if (w.views[v.b].kind == SUMMAND_VIEW) {
        Halves l = split_view(w, v.a);
        std::uint32_t first = times(l.first, v.b);
        return Halves{first, times(l.second, v.b)};
      }
      Halves l = split_view(w, v.a);
      Halves r = split_view(w, v.b);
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
    case TERM_VIEW: return split_view(w, formed_term(w, index));
    case SUMMAND_VIEW:
    case DROP_VIEW: break;
  }
  return Halves{index, index};
}

Halves split_series_late(Walk& w, std::uint32_t index) {
  View term = w.views[index];
  term.kind = TERM_VIEW;
  std::uint32_t first = add_view(w, term);
  return Halves{first, series_view(w, term.expansion, term.ref, term.exponent, term.index - 1, term.negated)};
}

std::uint32_t formed_term(Walk& w, std::uint32_t index) {
  const View v = w.views[index];
  return series_term(w, v.expansion, v.ref, v.exponent, v.index, v.negated);
}

std::uint32_t drop_view(Walk& w, std::uint32_t term) {
  View drop = w.views[term];
  drop.kind = DROP_VIEW;
  return add_view(w, drop);
}

void drop_term_powers(Walk& w, std::uint32_t index) {
  const View& v = w.views[index];
  const ShapeNode& node = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  PowerCache& cache = w.plan.powers;
  auto drop = [&](std::int32_t ref, int e) {
    auto found = cache.powers.find(PowerKey{v.expansion, ref, e});
    if (found == cache.powers.end()) return;
    cache.summands -= found->second->coefs.size();
    cache.powers.erase(found);
  };
  std::lock_guard<std::mutex> held(cache.lock);
  drop(node.left, v.index);
  drop(node.right, v.exponent - v.index);
}

// Left to right in preorder, each node before its operands.
void collect_expansion(Walk& w, std::uint32_t root, Expansion& out) {
  out.root = ~0;
  std::vector<CopiedNodes> copied;
  std::vector<Pending> stack{pending_link(root, w.mark(), -1, false)};
  while (!stack.empty()) {
    Pending item = pop_pending(w, stack);
    const View v = w.views[item.view];
    if (v.kind == SUMMAND_VIEW) {
      out.coefs.push_back(v.coef);
      out.codes.push_back(v.code);
      link(out, item, ~static_cast<std::int32_t>(out.coefs.size() - 1));
      continue;
    }
    if (v.kind == RANGE_VIEW) {
      link(out, item, copy_range(w, v, out, copied));
      continue;
    }
    if (v.kind == PRODUCT_VIEW && is_plain_range(w.views[v.a]) && is_plain_range(w.views[v.b]) &&
        collect_pair(w, v, item, out, copied))
      continue;
    std::int32_t node = new_split_node(out);
    link(out, item, node);
    Halves halves = split_view(w, item.view);
    Mark after = w.mark();
    stack.push_back(pending_link(halves.second, after, node, true));
    stack.push_back(pending_link(halves.first, after, node, false));
  }
  find_ranges(out, copied);
  if (!out.node_reaches) out.whole = whole_reach(out);
}
