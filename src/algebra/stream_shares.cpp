// stream_shares.cpp: estimates how the root's summands spread over the
// monomial codes, from the plan, and cuts the codes where the estimate says
// each share holds as many. Codes are counted in buckets of equal width;
// a bucket of a product is the sum of its operands' buckets, which is off by
// at most one per product, enough for an estimate.
#include "algebra/stream_shares.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr std::size_t bucket_count = 4096;
// Plans with more nodes than this are split by equal widths of code: the
// estimate would cost more than it can save.
constexpr std::size_t largest_estimated_plan = 4096;
// Counting the multisets of a power's base item by item, at most this much
// work; beyond it the power is estimated as a repeated product.
constexpr std::uint64_t largest_multiset_work = std::uint64_t{1} << 26;

// Fractions of a node's summands per bucket, summing to 1.
using Profile = std::vector<double>;

struct Buckets {
  std::uint64_t width;
  std::size_t used;  // buckets from the first that any code reaches
  std::size_t of(std::uint64_t code) const { return std::min<std::size_t>(code / width, bucket_count - 1); }
};

void normalize(Profile& p) {
  double total = 0;
  for (double v : p) total += v;
  if (total > 0)
    for (double& v : p) v /= total;
}

std::vector<std::size_t> occupied(const Profile& p) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < bucket_count; ++i)
    if (p[i] != 0) out.push_back(i);
  return out;
}

Profile product(const Profile& a, const Profile& b) {
  Profile out(bucket_count, 0.0);
  std::vector<std::size_t> right = occupied(b);
  for (std::size_t i : occupied(a))
    for (std::size_t j : right) out[std::min(i + j, bucket_count - 1)] += a[i] * b[j];
  return out;
}

// Counted in integers by four tallies in turn, so that codes of one bucket
// close together are not one chain of additions through memory, and without
// a division where a bucket is one code wide, as for every product of
// planes (262,144 codes of 14 planes on 8 threads: 0.7 ms to 0.4 ms). The
// counts, below 2^53, are exact in the doubles as before.
Profile expansion_profile(const Expansion& e, const Buckets& buckets) {
  constexpr std::size_t tallies = 4;
  std::vector<std::uint32_t> counts(tallies * bucket_count, 0);
  const std::uint64_t* codes = e.codes.data();
  const std::size_t n = e.codes.size();
  if (buckets.width == 1) {
    for (std::size_t i = 0; i < n; ++i)
      ++counts[i % tallies * bucket_count + std::min<std::uint64_t>(codes[i], bucket_count - 1)];
  } else {
    for (std::size_t i = 0; i < n; ++i) ++counts[i % tallies * bucket_count + buckets.of(codes[i])];
  }
  Profile p(bucket_count, 0.0);
  for (std::size_t b = 0; b < bucket_count; ++b) {
    std::uint64_t count = 0;
    for (std::size_t t = 0; t < tallies; ++t) count += counts[t * bucket_count + b];
    p[b] = static_cast<double>(count);
  }
  normalize(p);
  return p;
}

// The summands of B^N are the multisets of N summands of B: counted item by
// item as an unbounded knapsack over (size, bucket).
Profile multiset_profile(const Expansion& base, int n, const Buckets& buckets) {
  auto size = static_cast<std::size_t>(n);
  const std::size_t used = buckets.used;
  std::vector<Profile> ways(size + 1, Profile(used, 0.0));
  ways[0][0] = 1;
  for (std::uint64_t code : base.codes) {
    std::size_t shift = buckets.of(code);
    // Ascending k reads the ways[k - 1] that already count this item: a
    // multiset may take it again.
    for (std::size_t k = 1; k <= size; ++k)
      for (std::size_t j = 0; j + shift < used; ++j)
        if (ways[k - 1][j] != 0) ways[k][j + shift] += ways[k - 1][j];
    // Scaled down all by one factor, so that nothing overflows and the
    // sizes keep their proportions (scaled each on its own, a multiset of
    // k items weighed as much as all those of k + 1).
    double largest = 0;
    for (const Profile& p : ways)
      for (double v : p) largest = std::max(largest, v);
    if (largest > 1e200)
      for (Profile& p : ways)
        for (double& v : p) v /= largest;
  }
  Profile out(bucket_count, 0.0);
  std::copy(ways[size].begin(), ways[size].end(), out.begin());
  normalize(out);
  return out;
}

Profile power_profile(const Expansion& base, int n, const Buckets& buckets) {
  auto work = static_cast<std::uint64_t>(base.codes.size()) * static_cast<std::uint64_t>(n) * bucket_count;
  if (work <= largest_multiset_work) return multiset_profile(base, n, buckets);
  Profile one = expansion_profile(base, buckets);
  Profile p = one;
  for (int k = 1; k < n; ++k) p = product(p, one);
  return p;
}

Profile node_profile(const Plan& plan, const PlanNode& node, std::vector<Profile>& done, const Buckets& buckets) {
  switch (node.kind) {
    case PLAN_SUMMAND: {
      Profile p(bucket_count, 0.0);
      p[buckets.of(node.code)] = 1;
      return p;
    }
    case PLAN_SUM: {
      Profile l = std::move(done[node.left.index]);
      Profile r = std::move(done[node.right.index]);
      double wl = static_cast<double>(plan.nodes[node.left.index].count);
      double wr = static_cast<double>(plan.nodes[node.right.index].count);
      for (std::size_t i = 0; i < bucket_count; ++i) l[i] = l[i] * wl + r[i] * wr;
      normalize(l);
      return l;
    }
    case PLAN_PRODUCT: {
      Profile p = product(done[node.left.index], done[node.right.index]);
      normalize(p);
      done[node.left.index] = Profile{};
      done[node.right.index] = Profile{};
      return p;
    }
    case PLAN_POWER: return power_profile(plan.expansions[node.expansion], node.exponent, buckets);
    case PLAN_EXPANDED: break;
  }
  return expansion_profile(plan.expansions[node.expansion], buckets);
}

// The nodes the root's profile reads: those reached from the root through
// sums and products. Nodes below a materialized one are dead, their
// expansions released; profiling them too cost 12 planes 2 ms, a 32 KB
// profile each for about a hundred nodes, most of it in page faults.
std::vector<bool> live_nodes(const Plan& plan) {
  std::vector<bool> live(plan.nodes.size(), false);
  std::vector<std::uint32_t> pending{plan.root.index};
  while (!pending.empty()) {
    std::uint32_t k = pending.back();
    pending.pop_back();
    if (live[k]) continue;
    live[k] = true;
    const PlanNode& node = plan.nodes[k];
    if (node.kind == PLAN_SUM || node.kind == PLAN_PRODUCT) {
      pending.push_back(node.left.index);
      pending.push_back(node.right.index);
    }
  }
  return live;
}

// Operands come before the nodes over them; a profile is dropped once the
// node over it has read it (a node may be the operand of one node only).
Profile root_profile(const Plan& plan, const Buckets& buckets) {
  std::vector<bool> live = live_nodes(plan);
  std::vector<Profile> done(plan.nodes.size());
  for (std::size_t k = 0; k < plan.nodes.size(); ++k)
    if (live[k]) done[k] = node_profile(plan, plan.nodes[k], done, buckets);
  return std::move(done[plan.root.index]);
}

}  // namespace

std::vector<std::uint64_t> share_bounds(const Plan& plan, unsigned shares) {
  return share_bounds(plan, std::vector<double>(shares, 1.0));
}

std::vector<std::uint64_t> share_bounds(const Plan& plan, const std::vector<double>& parts) {
  const std::uint64_t past_last = plan.reach[plan.root.index].high + 1;
  std::vector<std::uint64_t> bounds{0};
  if (parts.size() <= 1) {
    bounds.push_back(past_last);
    return bounds;
  }
  // Codes by degree are counted a degree a bucket: a power's multisets are
  // then counted over its few degrees, not 4096 buckets (1.95 ms of the
  // estimate on ((x+y+z+1)^2)^17 before any walk began).
  Buckets buckets{past_last / bucket_count + 1, bucket_count};
  if (plan.code.by_degree && past_last / plan.code.x_scale < bucket_count)
    buckets = Buckets{plan.code.x_scale, static_cast<std::size_t>(past_last / plan.code.x_scale) + 1};
  Profile profile;
  if (plan.nodes.size() <= largest_estimated_plan) profile = root_profile(plan, buckets);
  if (profile.empty()) profile.assign(bucket_count, 1.0 / bucket_count);
  // Where each share but the last ends, as fractions of the estimate.
  std::vector<double> ends;
  double total = 0;
  for (double part : parts) total += part;
  double sum = 0;
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) ends.push_back((sum += parts[k]) / total);
  double below = 0;
  std::size_t next = 0;
  for (std::size_t b = 0; b + 1 < bucket_count && next < ends.size(); ++b) {
    below += profile[b];
    std::uint64_t edge = (b + 1) * buckets.width;
    if (below >= ends[next] && edge < past_last) {
      bounds.push_back(edge);
      while (next < ends.size() && ends[next] <= below) ++next;
    }
  }
  bounds.push_back(past_last);
  return bounds;
}
