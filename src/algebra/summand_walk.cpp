// summand_walk.cpp: streams the summands of views of the expanded tree,
// right to left, into the term list's merge, on an explicit stack; a plan
// node is materialized by collect_expansion (summand_views.cpp). Ranges of
// materialized summands, and products of two materialized operands, are
// streamed by loops of their own, which is where the time goes.
#include "algebra/summand_walk.h"

#include <cstddef>

#include "algebra/stream_plan.h"
#include "algebra/summand_views.h"

namespace {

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
  // a_i * b_j is b_j * a_i, whichever side a_i is on: the range's summands
  // times a_i, then the chain.
  auto summand_times_range = [&](const Expansion& one, std::int32_t summand_ref, const Expansion& other,
                                 std::int32_t range_ref) {
    auto i = static_cast<std::size_t>(~summand_ref);
    const ShapeNode& node = other.shape[static_cast<std::size_t>(range_ref)];
    constants[0] = one.coefs[i];
    stream_constants_times(other.coefs.data(), other.codes.data(), node.first, node.end, constants, length,
                           one.codes[i] + code, sink);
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

}  // namespace

void stream_summands(Plan& plan, SummandSink& sink) {
  Walk w{plan};
  std::uint32_t root = plan_view(w, plan.root);
  std::vector<Pending> stack{pending_summands(root, w.mark())};
  while (!stack.empty()) {
    Pending item = pop_pending(w, stack);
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
  collect_expansion(w, root, out);
  return out;
}
