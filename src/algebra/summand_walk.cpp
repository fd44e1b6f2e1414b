// summand_walk.cpp: streams the summands of views of the expanded tree,
// right to left, into the term list's merge, on an explicit stack; a plan
// node is materialized by collect_expansion (summand_views.cpp). Ranges of
// materialized summands, and products of two materialized operands, are
// streamed by loops of their own, which is where the time goes.
#include "algebra/summand_walk.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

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

// Chains of up to eight constants (products nested around a materialized
// operand: 14 planes over one of 9 carry five) get loops of their own.
template <typename Loop>
void with_chain_length(int length, const Loop& loop) {
  switch (length) {
    case 0: loop(std::integral_constant<int, 0>{}); return;
    case 1: loop(std::integral_constant<int, 1>{}); return;
    case 2: loop(std::integral_constant<int, 2>{}); return;
    case 3: loop(std::integral_constant<int, 3>{}); return;
    case 4: loop(std::integral_constant<int, 4>{}); return;
    case 5: loop(std::integral_constant<int, 5>{}); return;
    case 6: loop(std::integral_constant<int, 6>{}); return;
    case 7: loop(std::integral_constant<int, 7>{}); return;
    case 8: loop(std::integral_constant<int, 8>{}); return;
    default: loop(std::integral_constant<int, -1>{}); return;
  }
}

// Summands scaled a chunk at a time, by a loop free of branches that the
// compiler runs on vector registers, before they are added one by one.
constexpr std::uint32_t scaled_chunk = 256;

// A negligible summand becomes +0.0: adding it leaves every sum as it was
// but a zero, whose sign no output shows, so no summand needs a branch.
template <int Length>
inline void scale_chunk(const double* coefs, std::uint32_t count, const double* constants, int length,
                        double* out) {
  // Downwards, as the additions read them: memory is met in one direction.
  for (std::uint32_t k = count; k-- > 0;) {
    double value = scaled<Length>(coefs[k], constants, length);
    out[k] = is_negligible_coef(value) ? 0.0 : value;
  }
}

// Summands first..end-1 of a range whose codes the dense sink owns, all of
// them, right to left: each chunk's products first, then its additions,
// in the walk's order.
template <int Length>
void stream_owned(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                  const double* constants, int length, std::uint64_t code, SummandSink& sink) {
  double* dense = sink.accumulators.data();
  const std::uint64_t shift = code - sink.low;  // modulo 2^64: every sum lands in the sink
  double values[scaled_chunk];
  while (end > first) {
    std::uint32_t start = end - std::min(end - first, scaled_chunk);
    std::uint32_t count = end - start;
    scale_chunk<Length>(coefs + start, count, constants, length, values);
    const std::uint64_t* chunk_codes = codes + start;
    for (std::uint32_t k = count; k-- > 0;) {
      double& sum = dense[chunk_codes[k] + shift];
      sum = values[k] + sum;  // as the term list adds: the new term, then the cell's
    }
    end = start;
  }
}

// Summands first..end-1 of a range, right to left, each times the constants
// innermost first; a negation is folded into the last constant, which flips
// the sign of the same product bit for bit.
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

void stream_chain(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                  const double* constants, int length, std::uint64_t code, SummandSink& sink, bool whole) {
  with_chain_length(length, [&](auto fixed) {
    constexpr int n = decltype(fixed)::value;
    if (sink.dense && whole)
      stream_owned<n>(coefs, codes, first, end, constants, length, code, sink);
    else if (sink.dense)
      stream_scaled<n, true>(coefs, codes, first, end, constants, length, code, sink);
    else
      stream_scaled<n, false>(coefs, codes, first, end, constants, length, code, sink);
  });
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

// A run of one code's entries, summed in a register.
struct CodeRun {
  std::size_t at;
  std::size_t end;
  double* cell;
};

// The first Lanes runs, each as far as the shortest goes, their chains of
// additions interleaved: each waits on its own last addition only.
template <std::size_t Lanes, typename ValueAt>
inline void advance_lanes(CodeRun* runs, const ValueAt& value_at) {
  std::size_t steps = runs[0].end - runs[0].at;
  for (std::size_t q = 1; q < Lanes; ++q) steps = std::min(steps, runs[q].end - runs[q].at);
  double sums[Lanes];
  for (std::size_t q = 0; q < Lanes; ++q) sums[q] = *runs[q].cell;
  for (std::size_t t = 0; t < steps; ++t)
    for (std::size_t q = 0; q < Lanes; ++q) sums[q] = value_at(runs[q].at + t) + sums[q];
  for (std::size_t q = 0; q < Lanes; ++q) {
    *runs[q].cell = sums[q];
    runs[q].at += steps;
  }
}

constexpr std::size_t code_lanes = 4;

// The entries from..to-1 of a block's code index that lie in first..end-1
// (all of them when Inside), into a dense sink: four codes' runs at a time,
// so that four chains of additions overlap instead of each waiting on its
// last addition. Each run stays one chain in its own order, and a negligible
// summand adds +0.0 (scale_chunk). When fewer than four runs are left, the
// ones left still overlap: the longest runs, those of the codes most
// summands reach, tend to end last, and summed one after the other they
// took half of the walk of 12 planes on threads.
template <int Length, bool Inside>
void stream_code_lanes(const CodeIndex& index, const CodeDirectory& directory, std::size_t block_start,
                       std::size_t from, std::size_t to, std::uint32_t first, std::uint32_t end,
                       const double* constants, int length, std::uint64_t code, SummandSink& sink) {
  const std::uint32_t* summands = index.summands.get();
  const std::uint64_t* codes = index.codes.get();
  const double* coefs = index.coefs.get();
  double* cells = sink.accumulators.data();
  const std::uint64_t shift = code - sink.low;  // modulo 2^64, as in stream_owned
  std::size_t j = from;
  auto next_run = [&](CodeRun& run) {
    while (j < to) {
      const std::uint64_t c = codes[j];
      run.at = j;
      // The directory knows where the run ends: the walk then reads no
      // other code, half of what it would read.
      if (directory.starts.empty())
        while (j < to && codes[j] == c) ++j;
      else
        j = std::min<std::size_t>(to, block_start + directory.starts[c - directory.lowest + 1]);
      run.end = j;
      if (!Inside) {
        // A code's entries list its summands from high to low: those of
        // the range are one stretch of them.
        auto below_end = [&](std::uint32_t i) { return i >= end; };
        auto in_range = [&](std::uint32_t i) { return i >= first; };
        run.at = static_cast<std::size_t>(std::partition_point(summands + run.at, summands + run.end, below_end) -
                                          summands);
        run.end = static_cast<std::size_t>(std::partition_point(summands + run.at, summands + run.end, in_range) -
                                           summands);
        if (run.at == run.end) continue;
      }
      run.cell = cells + (c + shift);
      return true;
    }
    return false;
  };
  auto value_at = [&](std::size_t k) {
    double value = scaled<Length>(coefs[k], constants, length);
    return is_negligible_coef(value) ? 0.0 : value;
  };
  CodeRun runs[code_lanes];
  std::size_t live = 0;
  while (live < code_lanes && next_run(runs[live])) ++live;
  while (live > 0) {
    switch (live) {
      case 1: advance_lanes<1>(runs, value_at); break;
      case 2: advance_lanes<2>(runs, value_at); break;
      case 3: advance_lanes<3>(runs, value_at); break;
      default: advance_lanes<code_lanes>(runs, value_at); break;
    }
    // A finished run gives its lane to the next code, or the lane closes.
    for (std::size_t q = 0; q < live;) {
      if (runs[q].at < runs[q].end || next_run(runs[q]))
        ++q;
      else
        runs[q] = runs[--live];
    }
  }
}

template <bool Inside>
void stream_code_chain(const CodeIndex& index, std::size_t block, std::size_t from, std::size_t to,
                       std::uint32_t first, std::uint32_t end, const double* constants, int length,
                       std::uint64_t code, SummandSink& sink) {
  with_chain_length(length, [&](auto fixed) {
    constexpr int n = decltype(fixed)::value;
    if (sink.dense)
      stream_code_lanes<n, Inside>(index, index.directories[block], block * code_block, from, to, first, end,
                                   constants, length, code, sink);
    else
      stream_code_runs<n, Inside>(index, from, to, first, end, constants, length, code, sink);
  });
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
  for (std::uint32_t block = (end - 1) / code_block + 1; block-- > first / code_block;) {
    std::uint32_t start = block * code_block;
    auto stop = static_cast<std::uint32_t>(std::min<std::size_t>(e.codes.size(), start + code_block));
    std::size_t from = code_entry(e, block, start, stop, low);
    std::size_t to = code_entry(e, block, from, stop, high);
    if (start >= first && stop <= end)
      stream_code_chain<true>(index, block, from, to, first, end, constants, length, code, sink);
    else
      stream_code_chain<false>(index, block, from, to, first, end, constants, length, code, sink);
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
  // A range of an expansion with a code index is read code by code: a
  // sink that owns part of its codes reads only its own, and one that owns
  // them all reads, from a block with a directory, only coefficients. The
  // owned entries of a block that a range only crosses are read whole, which
  // pays from a 16th of a block up (12 planes on 15 threads: 21 ms, against
  // 35 ms when only ranges of a whole block were read so).
  if (is_code_indexed(e) && end - first >= code_block / 16) {
    stream_by_code(e, first, end, constants, length, code, sink);
    return;
  }
  stream_chain(coefs, codes, first, end, constants, length, code, sink, !partial);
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

// A range of a product from this length up is scaled a chunk at a time on
// vector registers, then added one by one in the same order, as in
// stream_owned; below it the chunk's set-up costs more than it saves.
constexpr std::uint32_t min_scaled_run = 32;

// Products upwards (their order shows in no sum), additions downwards.

template <int Length>
void stream_owned_chunks(const double* coefs, const std::uint64_t* codes, std::uint32_t first, std::uint32_t end,
                         double factor, const double* chain, int length, std::uint64_t at, double* cells) {
  double values[scaled_chunk];
  while (end > first) {
    std::uint32_t start = end - std::min(end - first, scaled_chunk);
    std::uint32_t count = end - start;
    const double* chunk_coefs = coefs + start;
    for (std::uint32_t k = 0; k < count; ++k) {
      double value = scaled<Length>(chunk_coefs[k] * factor, chain, length);
      values[k] = is_negligible_coef(value) ? 0.0 : value;
    }
    const std::uint64_t* code_at = codes + end;
    const double* value_at = values + count;
    while (value_at != values) {
      double& sum = cells[*--code_at + at];
      sum = *--value_at + sum;
    }
    end = start;
  }
}

// Summand i of one operand times the other's range at ref, right to left,
// then the chain: b_k * a_i is a_i * b_k bit for bit. Ranges of a power's
// products are mostly a few summands long: those take a loop inline.
template <int Length>
inline void stream_owned_times(const Expansion& one, std::size_t i, const Expansion& other, std::int32_t ref,
                               const double* chain, int length, std::uint64_t shift, double* cells) {
  const double ai = one.coefs[i];
  const std::uint64_t at = one.codes[i] + shift;
  if (is_summand_ref(ref)) {
    auto k = static_cast<std::size_t>(~ref);
    double value = scaled<Length>(ai * other.coefs[k], chain, length);
    double& sum = cells[other.codes[k] + at];
    sum = (is_negligible_coef(value) ? 0.0 : value) + sum;
    return;
  }
  const ShapeNode& node = other.shape[static_cast<std::size_t>(ref)];
  if (node.end - node.first >= min_scaled_run) {
    stream_owned_chunks<Length>(other.coefs.data(), other.codes.data(), node.first, node.end, ai, chain, length, at,
                                cells);
    return;
  }
  for (std::uint32_t k = node.end; k-- > node.first;) {
    double value = scaled<Length>(other.coefs[k] * ai, chain, length);
    double& sum = cells[other.codes[k] + at];
    sum = (is_negligible_coef(value) ? 0.0 : value) + sum;
  }
}

// The walk of stream_pair below where the dense sink owns every code the
// product can reach and has started: no reach is tested, the chain after
// the summand (chain[0..length-1]) has a fixed length, and a summand that
// would be skipped adds +0.0 instead (see scale_chunk).
template <int Length>
void stream_owned_pair(const Expansion& a, const Expansion& b, std::int32_t left, std::int32_t right,
                       const double* chain, int length, std::uint64_t code, SummandSink& sink) {
  double* cells = sink.accumulators.data();
  const std::uint64_t shift = code - sink.low;  // modulo 2^64, as in stream_owned
  struct Pair {
    std::int32_t left;
    std::int32_t right;
  };
  // A pair with a summand on one side is streamed at once.
  auto streamed = [&](const Pair& pair) {
    if (is_summand_ref(pair.left))
      stream_owned_times<Length>(a, static_cast<std::size_t>(~pair.left), b, pair.right, chain, length, shift, cells);
    else if (is_summand_ref(pair.right))
      stream_owned_times<Length>(b, static_cast<std::size_t>(~pair.right), a, pair.left, chain, length, shift, cells);
    else
      return false;
    return true;
  };
  std::vector<Pair> stack{Pair{left, right}};
  while (!stack.empty()) {
    Pair pair = stack.back();
    stack.pop_back();
    if (streamed(pair)) continue;
    // a*c, (a*d, (b*c, b*d)), met from the right: b*d first. Those down to
    // a summand are streamed in that order until one is not; it and the
    // rest wait on the stack, the next one on top.
    const ShapeNode& l = a.shape[static_cast<std::size_t>(pair.left)];
    const ShapeNode& r = b.shape[static_cast<std::size_t>(pair.right)];
    const Pair parts[4] = {Pair{l.right, r.right}, Pair{l.right, r.left}, Pair{l.left, r.right}, Pair{l.left, r.left}};
    int next = 0;
    while (next < 4 && streamed(parts[next])) ++next;
    for (int k = 4; k-- > next;) stack.push_back(parts[k]);
  }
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
  CodeReach of_a = reach_of_ref(a, left.ref);
  CodeReach of_b = reach_of_ref(b, right.ref);
  // An operand with a code index goes the general way below even where the
  // sink owns every code: its long ranges times one summand are then read
  // code by code (stream_by_code), which makes the same products and adds
  // them to each monomial in the same order, since for one summand of the
  // other side each monomial is reached by one code of the range, whose
  // entries the index lists in the walk's order; summing them in a register
  // before the store changes no bit. The scatter below waits on the
  // accumulator's memory at every addition instead.
  const bool owned_walk = sink.dense && !is_code_indexed(a) && !is_code_indexed(b);
  if (sink.started && owned_walk &&
      overlap_of(sink, CodeReach{of_a.low + of_b.low + code, of_a.high + of_b.high + code}) == OVERLAP_WHOLE) {
    with_chain_length(length - 1, [&](auto fixed) {
      stream_owned_pair<decltype(fixed)::value>(a, b, left.ref, right.ref, constants + 1, length - 1, code, sink);
    });
    return true;
  }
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
    const ShareOverlap overlap = overlap_of(sink, reach);
    if (overlap == OVERLAP_NONE) {
      sink.started = true;
      continue;
    }
    // A share that owns all of a pair's codes walks it as the one walk over
    // every code does: a share of a power by degrees owns most of its
    // pairs whole below the first few splits.
    if (overlap == OVERLAP_WHOLE && owned_walk && sink.started) {
      with_chain_length(length - 1, [&](auto fixed) {
        stream_owned_pair<decltype(fixed)::value>(a, b, pair.left, pair.right, constants + 1, length - 1, code, sink);
      });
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

// A view whose chain holds a 0 has only +-0 summands: each is its finite
// operands' product times the chain's constants in turn, and once a factor
// is 0 every product after it is +-0.
bool holds_only_zeros(const Walk& w, const View& v) {
  if (v.kind != RANGE_VIEW && v.kind != PRODUCT_VIEW && v.kind != REST3_VIEW && v.kind != REST2_VIEW) return false;
  for (std::int32_t link = v.chain; link >= 0; link = w.chains[static_cast<std::size_t>(link)].previous)
    if (w.chains[static_cast<std::size_t>(link)].coef == 0.0) return true;
  return false;
}

}  // namespace

void stream_summands(Plan& plan, SummandSink& sink) {
  Walk w{plan};
  std::uint32_t root = plan_view(w, plan.root);
  std::vector<Pending> stack{pending_summands(root, w.mark())};
  while (!stack.empty()) {
    Pending item = pop_pending(w, stack);
    const View v = w.views[item.view];
    if (v.kind == DROP_VIEW) {
      drop_term_powers(w, item.view);
      continue;
    }
    ShareOverlap overlap = overlap_of(sink, v.reach);
    if (overlap == OVERLAP_NONE) {
      sink.started = true;  // every view holds a summand, taken elsewhere
      continue;
    }
    if (v.kind == SUMMAND_VIEW) {
      sink.take(v.coef, v.code);
      continue;
    }
    // The sink would drop each of them as negligible, or enter the first
    // one taken as the +0.0 a monomial not met yet holds: only the start
    // shows. A power of a sum with underflowed summands is mostly such views.
    if (holds_only_zeros(w, v)) {
      sink.started = true;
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
    if (v.kind == TERM_VIEW) {
      // One walk over every code is the only one to read the term's powers:
      // once it has streamed the term, the cache's room goes to the next
      // ones (on ((x+y+z+1)^2)^17 a power of 11628 summands is read by one
      // term). Walks of shares read them each.
      if (plan.single_walk) {
        std::uint32_t drop = drop_view(w, item.view);
        stack.push_back(pending_summands(drop, w.mark()));
      }
      std::uint32_t term = formed_term(w, item.view);
      stack.push_back(pending_summands(term, w.mark()));
      continue;
    }
    // The right operand on top: the term list meets the last summand first.
    Halves halves = v.kind == SERIES_VIEW ? split_series_late(w, item.view) : split_view(w, item.view);
    Mark after = w.mark();
    stack.push_back(pending_summands(halves.first, after));
    stack.push_back(pending_summands(halves.second, after));
  }
}

Expansion materialize_plan_node(Plan& plan, std::uint32_t index) {
  Walk w{plan};
  w.depth = 1;
  w.threads = plan.threads;
  std::uint32_t root = plan_view(w, PlanRef{index, false});
  Expansion out;
  // Its summands are counted, and few enough to materialize: room for them
  // at once spares the copies of growing.
  std::uint64_t count = std::max<std::uint64_t>(plan.nodes[index].count, 1);
  out.coefs.reserve(count);
  out.codes.reserve(count);
  out.shape.reserve(count - 1);
  out.reach.reserve(count - 1);
  collect_expansion(w, root, out);
  return out;
}
