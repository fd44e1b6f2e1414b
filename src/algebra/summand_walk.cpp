// summand_walk.cpp: streams the summands of views of the expanded tree,
// right to left, into the term list's merge, on an explicit stack; a plan
// node is materialized by collect_expansion (summand_views.cpp). Ranges of
// materialized summands, and products of two materialized operands, are
// streamed by loops of their own, which is where the time goes.
#include "algebra/summand_walk.h"

#include <algorithm>
#include <cstddef>

#include "algebra/code_index.h"
#include "algebra/stream_plan.h"
#include "algebra/summand_views.h"

namespace {

enum ShareOverlap { OVERLAP_NONE, OVERLAP_PART, OVERLAP_WHOLE };

ShareOverlap overlap_of(const SummandSink& sink, const CodeReach& reach) {
  if (reach.high < sink.low || reach.low >= sink.high) return OVERLAP_NONE;
  return reach.low >= sink.low && reach.high < sink.high ? OVERLAP_WHOLE : OVERLAP_PART;
}

// A summand's coefficient times the constants, innermost first; Length -1
// takes the count from length.
template <int Length>
inline double scaled(double value, const double* constants, int length) {
  const int count = Length >= 0 ? Length : length;
  for (int k = 0; k < count; ++k) value = value * constants[k];
  return value;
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
    double value = scaled<Length>(coefs[i], constants, length);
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
      double value = scaled<Length>(coefs[j], constants, length);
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

// A series whose base node has two single summands as operands, a and b:
// each term t_i = C(N, i) * (a^i * b^(N-i)) is one summand. Powers of
// two-term sums too long to keep (the innermost of (x+1+1)^10000) spent
// their time making and splitting views for each term.
bool is_series_of_summands(const View& v) {
  if (v.kind != SERIES_VIEW) return false;
  const ShapeNode& node = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  return is_summand_ref(node.left) && is_summand_ref(node.right);
}

// The terms of the series right to left, t_0 first, each formed as
// series_term forms it; with a product, each then times its other operand
// (a summand, on the side where it stands), the chain and the product's
// sign, as chained_product does. False, with nothing taken, when the
// chain is too long for its array.
bool stream_series_of_summands(const Walk& w, const View& series, const View* product, SummandSink& sink) {
  double constants[64];
  int length = 0;
  const View* factor = nullptr;
  bool factor_left = false;
  if (product != nullptr) {
    length = chain_constants(w, product->chain, constants, 64);
    if (length < 0) return false;
    factor_left = w.views[product->a].kind == SUMMAND_VIEW;
    factor = &w.views[factor_left ? product->a : product->b];
  }
  const Expansion& base = *series.expansion;
  const ShapeNode& node = base.shape[static_cast<std::size_t>(series.ref)];
  const auto a = static_cast<std::size_t>(~node.left);
  const auto b = static_cast<std::size_t>(~node.right);
  const int n = series.exponent;
  const std::uint64_t offset = product != nullptr ? factor->code + product->code : 0;
  for (int i = 0; i <= series.index; ++i) {
    std::uint64_t code = summand_series_code(base.codes[a], base.codes[b], n, i) + offset;
    if (!sink.owns(code)) {
      sink.take(0.0, code);  // another sink's, taken as such without forming it
      continue;
    }
    double term = summand_series_term(base.coefs[a], base.coefs[b], n, i, series.negated);
    if (product != nullptr) {
      term = factor_left ? factor->coef * term : term * factor->coef;
      for (int k = 0; k < length; ++k) term = term * constants[k];
      if (product->negated) term = -term;
    }
    sink.take(term, code);
  }
  return true;
}

// A product of a summand and such a series.
bool is_summand_times_series(const Walk& w, const View& v) {
  if (v.kind != PRODUCT_VIEW) return false;
  const View& left = w.views[v.a];
  const View& right = w.views[v.b];
  return (left.kind == SUMMAND_VIEW && is_series_of_summands(right)) ||
         (right.kind == SUMMAND_VIEW && is_series_of_summands(left));
}

// Splitting below this many summands costs more than testing each one.
constexpr std::uint64_t filtered_summands = 64;

std::uint64_t range_summands(const View& v) {
  const ShapeNode& node = v.expansion->shape[static_cast<std::size_t>(v.ref)];
  return node.end - node.first;
}

}  // namespace

void stream_summands(Plan& plan, SummandSink& sink) {
  Walk w{plan};
  std::uint32_t root = plan_view(w, plan.root);
  std::vector<Pending> stack{pending_summands(root, w.mark())};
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
    if (is_series_of_summands(v) && stream_series_of_summands(w, v, nullptr, sink)) continue;
    if (is_summand_times_series(w, v)) {
      const View& series = w.views[w.views[v.a].kind == SUMMAND_VIEW ? v.b : v.a];
      if (stream_series_of_summands(w, series, &v, sink)) continue;
    }
    // The right operand on top: the term list meets the last summand first.
    Halves halves = split_view(w, item.view);
    Mark after = w.mark();
    stack.push_back(pending_summands(halves.first, after));
    stack.push_back(pending_summands(halves.second, after));
  }
}

Expansion materialize_plan_node(Plan& plan, std::uint32_t index) {
  Walk w{plan};
  w.depth = 1;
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
