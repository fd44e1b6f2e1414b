// summand_walk.cpp: walks views of the expanded tree on an explicit stack:
// streaming their summands right to left into the term list's merge, or
// materializing them left to right with their shape. Ranges of materialized
// summands, and products of two materialized operands, are streamed by
// loops of their own, which is where the time goes.
#include "algebra/summand_walk.h"

#include <algorithm>
#include <cstddef>

#include "algebra/code_index.h"
#include "algebra/stream_plan.h"
#include "algebra/summand_views.h"

namespace {

struct Pending {
  std::uint32_t view;
  Mark mark;
  std::int32_t parent;  // materializing: the node whose link receives it
  bool right;
};

// The top of the stack, with the views made since it was pushed dropped:
// none of them is reachable from what is left to walk.
Pending pop_pending(Walk& w, std::vector<Pending>& stack) {
  Pending item = stack.back();
  stack.pop_back();
  w.cut_back(item.mark);
  return item;
}

enum ShareOverlap { OVERLAP_NONE, OVERLAP_PART, OVERLAP_WHOLE };

ShareOverlap overlap_of(const SummandSink& sink, const CodeReach& reach) {
  if (reach.high < sink.low || reach.low >= sink.high) return OVERLAP_NONE;
  return reach.low >= sink.low && reach.high < sink.high ? OVERLAP_WHOLE : OVERLAP_PART;
}

// Summands first..end-1 of a range, right to left, each times the constants
// innermost first; a negation is folded into the last constant, which flips
// the sign of the same product bit for bit. Chains of up to four constants
// (products nested around a materialized operand) get loops of their own.
template <int Length, bool Dense>
void stream_scaled(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                   const double* constants, int length, std::uint64_t code, SummandSink& sink) {
  double* dense = sink.accumulators.data();
  const std::uint64_t low = sink.low;
  const std::uint64_t span = sink.high - sink.low;
  for (std::uint32_t i = end; i-- > first;) {
    const std::uint64_t monomial = codes[i] + code;
    if (monomial - low >= span) continue;  // another sink's, after the first
    double value = coefs[i];
    if (Length >= 0) {
      for (int k = 0; k < Length; ++k) value = value * constants[k];
    } else {
      for (int k = 0; k < length; ++k) value = value * constants[k];
    }
    if (is_negligible_coef(value)) continue;
    double& sum = Dense ? dense[monomial - low] : sink.sparse[monomial];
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

// Entries from..to-1 of the code index that lie in first..end-1 (all of
// them when Inside), times the constants. One code's summands are one chain
// of additions: summed in a register, not through the accumulator's memory
// at every step; a dense accumulator written back unchanged keeps its bits.
template <int Length, bool Inside>
void stream_code_runs(const CodeIndex& index, std::size_t from, std::size_t to, std::uint32_t first,
                      std::uint32_t end, const double* constants, int length, std::uint64_t code,
                      SummandSink& sink) {
  const std::uint64_t* codes = index.codes.get();
  const double* coefs = index.coefs.get();
  const std::uint32_t* summands = index.summands.get();
  std::size_t j = from;
  while (j < to) {
    const std::uint64_t c = codes[j];
    double* sum = sink.dense ? &sink.accumulators[c + code - sink.low] : nullptr;
    double partial = sum != nullptr ? *sum : 0.0;
    for (; j < to && codes[j] == c; ++j) {
      if (!Inside && (summands[j] < first || summands[j] >= end)) continue;
      double value = coefs[j];
      if (Length >= 0) {
        for (int k = 0; k < Length; ++k) value = value * constants[k];
      } else {
        for (int k = 0; k < length; ++k) value = value * constants[k];
      }
      if (is_negligible_coef(value)) continue;
      if (sum == nullptr) {
        sum = &sink.sparse[c + code];
        partial = *sum;
      }
      partial = value + partial;
    }
    if (sum != nullptr) *sum = partial;
  }
}

template <bool Inside>
void stream_code_chain(const CodeIndex& index, std::size_t from, std::size_t to, std::uint32_t first,
                       std::uint32_t end, const double* constants, int length, std::uint64_t code,
                       SummandSink& sink) {
  switch (length) {
    case 0: stream_code_runs<0, Inside>(index, from, to, first, end, constants, length, code, sink); return;
    case 1: stream_code_runs<1, Inside>(index, from, to, first, end, constants, length, code, sink); return;
    case 2: stream_code_runs<2, Inside>(index, from, to, first, end, constants, length, code, sink); return;
    case 3: stream_code_runs<3, Inside>(index, from, to, first, end, constants, length, code, sink); return;
    case 4: stream_code_runs<4, Inside>(index, from, to, first, end, constants, length, code, sink); return;
    default: stream_code_runs<-1, Inside>(index, from, to, first, end, constants, length, code, sink); return;
  }
}

// The summands of first..end-1 whose codes the sink owns, through the code
// index: block by block from the right, and in a block code by code, each
// code's summands right to left. Other monomials' summands come in another
// order, which no sum can show: each monomial meets its own summands in the
// order of the loop above.
void stream_by_code(const Expansion& e, std::uint32_t first, std::uint32_t end, const double* constants,
                    int length, std::uint64_t code, SummandSink& sink) {
  const CodeIndex& index = e.by_code;
  const std::uint64_t low = sink.low > code ? sink.low - code : 0;
  const std::uint64_t high = sink.high - code;
  const std::uint64_t* codes = index.codes.get();
  for (std::uint32_t block = (end - 1) / code_block + 1; block-- > first / code_block;) {
    std::uint32_t start = block * code_block;
    auto stop = static_cast<std::uint32_t>(std::min<std::size_t>(e.codes.size(), start + code_block));
    auto from = static_cast<std::size_t>(std::lower_bound(codes + start, codes + stop, low) - codes);
    auto to = static_cast<std::size_t>(std::lower_bound(codes + from, codes + stop, high) - codes);
    if (start >= first && stop <= end)
      stream_code_chain<true>(index, from, to, first, end, constants, length, code, sink);
    else
      stream_code_chain<false>(index, from, to, first, end, constants, length, code, sink);
  }
}

// Summands first..end-1 right to left, each times the constants; the one the
// term list takes first escapes the negligible test.
void stream_constants_times(const Expansion& e, std::uint32_t first, std::uint32_t end, const double* constants,
                            int length, std::uint64_t code, SummandSink& sink, bool partial) {
  if (first == end) return;
  const double* coefs = e.coefs.data();
  const std::uint64_t* codes = e.codes.data();
  if (!sink.started) {
    --end;
    double value = coefs[end];
    for (int k = 0; k < length; ++k) value = value * constants[k];
    sink.take(value, codes[end] + code);
    if (first == end) return;
  }
  // A sink that owns only part of a long range's codes reads only its own.
  if (partial && is_code_indexed(e) && end - first >= code_block) {
    stream_by_code(e, first, end, constants, length, code, sink);
    return;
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
  bool partial = overlap_of(sink, v.reach) == OVERLAP_PART;
  stream_constants_times(*v.expansion, node.first, end, constants, length, v.code, sink, partial);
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
  // a_i * b_j is b_j * a_i, whichever side a_i is on: the range's summands
  // times a_i, then the chain.
  auto summand_times_range = [&](const Expansion& one, std::int32_t summand_ref, const Expansion& other,
                                 std::int32_t range_ref) {
    auto i = static_cast<std::size_t>(~summand_ref);
    const ShapeNode& node = other.shape[static_cast<std::size_t>(range_ref)];
    constants[0] = one.coefs[i];
    std::uint64_t offset = one.codes[i] + code;
    CodeReach reach = reach_of_ref(other, range_ref);
    ShareOverlap overlap = overlap_of(sink, CodeReach{reach.low + offset, reach.high + offset});
    if (overlap == OVERLAP_NONE) {
      sink.started = true;
      return;
    }
    stream_constants_times(other, node.first, node.end, constants, length, offset, sink, overlap == OVERLAP_PART);
  };
  struct Pair {
    std::int32_t left;
    std::int32_t right;
  };
  std::vector<Pair> stack{Pair{left.ref, right.ref}};
  while (!stack.empty()) {
    Pair pair = stack.back();
    stack.pop_back();
    CodeReach from_a = reach_of_ref(a, pair.left);
    CodeReach from_b = reach_of_ref(b, pair.right);
    CodeReach reach{from_a.low + from_b.low + code, from_a.high + from_b.high + code};
    if (overlap_of(sink, reach) == OVERLAP_NONE) {
      sink.started = true;
      continue;
    }
    bool left_summand = is_summand_ref(pair.left);
    bool right_summand = is_summand_ref(pair.right);
    if (left_summand && right_summand) {
      auto i = static_cast<std::size_t>(~pair.left);
      auto j = static_cast<std::size_t>(~pair.right);
      emit(a.coefs[i] * b.coefs[j], a.codes[i] + b.codes[j]);
    } else if (left_summand) {
      summand_times_range(a, pair.left, b, pair.right);
    } else if (right_summand) {
      summand_times_range(b, pair.right, a, pair.left);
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

// Splitting below this many summands costs more than testing each one.
constexpr std::uint64_t filtered_summands = 64;

std::uint64_t range_summands(const View& v) {
  const ShapeNode& node = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  return node.end - node.first;
}


// Appends a range's nodes and summands to out; returns its new reference.
// Appends the nodes and summands under ref of source to out, each summand
// times the constants, innermost first, then negated if asked, its code
// moved by code; returns the new reference.
std::int32_t copy_scaled(const Expansion& source, std::int32_t ref, const double* constants, int length,
                         bool negated, std::uint64_t code, Expansion& out) {
  const ShapeNode& top = source.shape[static_cast<std::size_t>(ref)];
  auto node_base = static_cast<std::int32_t>(out.shape.size());
  auto summand_base = static_cast<std::int32_t>(out.coefs.size());
  auto first = static_cast<std::int32_t>(top.first);
  for (std::uint32_t i = top.first; i < top.end; ++i) {
    double value = source.coefs[i];
    for (int k = 0; k < length; ++k) value = value * constants[k];
    out.coefs.push_back(negated ? -value : value);
    out.codes.push_back(source.codes[i] + code);
  }
  auto moved = [&](std::int32_t r) { return is_summand_ref(r) ? ~(~r - first + summand_base) : r - ref + node_base; };
  std::size_t nodes = top.end - top.first - 1;
  for (std::size_t k = 0; k < nodes; ++k) {
    const ShapeNode& node = source.shape[static_cast<std::size_t>(ref) + k];
    out.shape.push_back(ShapeNode{moved(node.left), moved(node.right), 0, 0});
  }
  return node_base;
}

// Appends a range's nodes and summands to out; returns its new reference.
std::int32_t copy_range(const Walk& w, const View& v, Expansion& out) {
  double constants[64];
  int length = chain_constants(w, v.chain, constants, 64);
  if (length >= 0) return copy_scaled(*v.expansion, v.ref, constants, length, v.negated, v.code, out);
  // Chains too long for the array: a slower walk over them for each summand.
  std::int32_t made = copy_scaled(*v.expansion, v.ref, constants, 0, false, v.code, out);
  const ShapeNode& top = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  std::size_t base = out.coefs.size() - (top.end - top.first);
  for (std::size_t i = base; i < out.coefs.size(); ++i) {
    double value = chained_value(w, v.chain, out.coefs[i]);
    out.coefs[i] = v.negated ? -value : value;
  }
  return made;
}

void link(Expansion& out, const Pending& item, std::int32_t ref) {
  if (item.parent < 0)
    out.root = ref;
  else if (item.right)
    out.shape[static_cast<std::size_t>(item.parent)].right = ref;
  else
    out.shape[static_cast<std::size_t>(item.parent)].left = ref;
}

// Later nodes lie below earlier ones, so one backward pass finds each range
// and each reach.
void find_ranges(Expansion& out) {
  auto first_of = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? static_cast<std::uint32_t>(~ref) : out.shape[static_cast<std::size_t>(ref)].first;
  };
  auto end_of = [&](std::int32_t ref) {
    return is_summand_ref(ref) ? static_cast<std::uint32_t>(~ref) + 1 : out.shape[static_cast<std::size_t>(ref)].end;
  };
  out.reach.resize(out.shape.size());
  for (std::size_t k = out.shape.size(); k-- > 0;) {
    out.shape[k].first = first_of(out.shape[k].left);
    out.shape[k].end = end_of(out.shape[k].right);
    CodeReach l = reach_of_ref(out, out.shape[k].left);
    CodeReach r = reach_of_ref(out, out.shape[k].right);
    out.reach[k] = CodeReach{std::min(l.low, r.low), std::max(l.high, r.high)};
  }
}

}  // namespace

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
bool collect_pair(const Walk& w, const View& v, const Pending& item, Expansion& out) {
  const View& left = w.views[v.a];
  const View& right = w.views[v.b];
  // constants[0] is the summand of the operand that is down to one.
  double constants[65];
  int length = chain_constants(w, v.chain, constants + 1, 64);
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
  std::vector<Frame> stack{Frame{PAIR, left.ref, 0, right.ref, 0, item.parent, item.right}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    Pending at{0, Mark{0, 0}, f.parent, f.right};
    if (f.step != PAIR || (!is_summand_ref(f.a) && !is_summand_ref(f.c))) {
      auto node = static_cast<std::int32_t>(out.shape.size());
      out.shape.push_back(ShapeNode{0, 0, 0, 0});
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
      for (int k = 1; k <= length; ++k) value = value * constants[k];
      out.coefs.push_back(v.negated ? -value : value);
      out.codes.push_back(summand_code(left, f.a) + summand_code(right, f.c) + code);
      link(out, at, ~static_cast<std::int32_t>(out.coefs.size() - 1));
    } else if (is_summand_ref(f.a)) {
      constants[0] = signed_summand(left, f.a);
      link(out, at,
           copy_scaled(*right.expansion, f.c, constants, length + 1, v.negated != right.negated,
                       summand_code(left, f.a) + code, out));
    } else {
      constants[0] = signed_summand(right, f.c);
      link(out, at,
           copy_scaled(*left.expansion, f.a, constants, length + 1, v.negated != left.negated,
                       summand_code(right, f.c) + code, out));
    }
  }
  return true;
}

// Left to right in preorder, each node before its operands.
void collect_expansion(Walk& w, std::uint32_t root, Expansion& out) {
  out.root = ~0;
  std::vector<Pending> stack{Pending{root, w.mark(), -1, false}};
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
      link(out, item, copy_range(w, v, out));
      continue;
    }
    if (v.kind == PRODUCT_VIEW && is_plain_range(w.views[v.a]) && is_plain_range(w.views[v.b]) &&
        collect_pair(w, v, item, out))
      continue;
    auto node = static_cast<std::int32_t>(out.shape.size());
    out.shape.push_back(ShapeNode{0, 0, 0, 0});
    link(out, item, node);
    Halves halves = split_view(w, item.view);
    Mark after = w.mark();
    stack.push_back(Pending{halves.second, after, node, true});
    stack.push_back(Pending{halves.first, after, node, false});
  }
  find_ranges(out);
}

void stream_summands(Plan& plan, SummandSink& sink) {
  Walk w{plan, 0, {}, {}};
  std::uint32_t root = plan_view(w, plan.root);
  std::vector<Pending> stack{Pending{root, w.mark(), -1, false}};
  while (!stack.empty()) {
    Pending item = pop_pending(w, stack);
    const View v = w.views[item.view];
    ShareOverlap overlap = overlap_of(sink, v.reach);
    if (overlap == OVERLAP_NONE) {
      sink.started = true;  // every view holds a summand, taken elsewhere
      continue;
    }
    if (v.kind == SUMMAND_VIEW) {
      sink.take(v.coef, v.code);
      continue;
    }
    // A long range that reaches beyond the sink, without a code index, is
    // split, so that its parts outside can be skipped whole; a short one is
    // filtered summand by summand.
    if (v.kind == RANGE_VIEW &&
        (overlap == OVERLAP_WHOLE || is_code_indexed(*v.expansion) || range_summands(v) <= filtered_summands)) {
      stream_range(w, v, sink);
      continue;
    }
    if (v.kind == PRODUCT_VIEW && is_plain_range(w.views[v.a]) && is_plain_range(w.views[v.b]) &&
        stream_pair(w, v, sink))
      continue;
    // The right operand on top: the term list meets the last summand first.
    Halves halves = split_view(w, item.view);
    Mark after = w.mark();
    stack.push_back(Pending{halves.first, after, -1, false});
    stack.push_back(Pending{halves.second, after, -1, false});
  }
}

Expansion materialize_plan_node(Plan& plan, std::uint32_t index) {
  Walk w{plan, 1, {}, {}};
  std::uint32_t root = plan_view(w, PlanRef{index, false});
  Expansion out;
  // Its summands are counted, and few enough to materialize: room for them
  // at once spares the copies of growing.
  std::uint64_t count = std::max<std::uint64_t>(plan.nodes[index].count, 1);
  out.coefs.reserve(count);
  out.codes.reserve(count);
  out.shape.reserve(count - 1);
  collect_expansion(w, root, out);
  return out;
}
