// expansion.h: materialized expansions (summands in order, their PLUS
// nodes, their codes' reach and sorted blocks) and the cache of powers
// formed from them: the records the lazy views read and the walk streams.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "algebra/monomial_code.h"

// The codes an expansion's summands can have, low to high inclusive: codes
// add, so a product's reach is the sum of its operands'. The threaded walk
// skips what cannot reach the codes it owns.
struct CodeReach {
  std::uint64_t low;
  std::uint64_t high;
};

// A materialized expansion: its summands in order and its PLUS nodes over
// them. A reference is a node index (0 or more) or ~i for summand i. Nodes
// are in preorder, so the nodes under a node follow it contiguously, as do
// its summands.
struct ShapeNode {
  std::int32_t left;
  std::int32_t right;
  std::uint32_t first;  // summands [first, end) lie under the node
  std::uint32_t end;
};

// An expansion's summands in blocks of consecutive indices, each block
// sorted by code: code_index.h.
// Left uninitialized until the blocks are sorted, each by one thread, so
// that no thread touches the pages of all of them first.
// Where a block's entries of each code start, for a block whose codes span
// few values: a walk owning some codes finds them without searching.
struct CodeDirectory {
  std::uint64_t lowest;
  std::vector<std::uint32_t> starts;  // of codes lowest, lowest + 1, ...; empty: search
};

struct CodeIndex {
  std::unique_ptr<std::uint32_t[]> summands;  // indices into the expansion
  std::unique_ptr<std::uint64_t[]> codes;     // of those summands
  std::unique_ptr<double[]> coefs;            // of those summands
  std::unique_ptr<CodeDirectory[]> directories;  // one per block
};

// Room that resize leaves unwritten: threads that fill their own parts of
// an expansion then touch their own pages first, in parallel, instead of
// one thread zeroing them all.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

template <typename T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

struct Expansion {
  UnsetVector<double> coefs;
  UnsetVector<std::uint64_t> codes;
  UnsetVector<ShapeNode> shape;
  // One per shape node; or none, for a power that one walk owning every
  // code makes and reads: whole, the reach of all its summands, then
  // bounds every node's. Such a walk skips nothing by reach, so the nodes'
  // reaches would be written and faulted in for nothing (a third of the
  // powers' memory).
  UnsetVector<CodeReach> reach;
  bool node_reaches = true;
  CodeReach whole{0, 0};
  CodeIndex by_code;  // empty unless several threads or one long walk read it
  std::int32_t root;
};

inline bool is_summand_ref(std::int32_t ref) { return ref < 0; }

inline CodeReach reach_of_ref(const Expansion& expansion, std::int32_t ref) {
  if (!is_summand_ref(ref))
    return expansion.node_reaches ? expansion.reach[static_cast<std::size_t>(ref)] : expansion.whole;
  std::uint64_t code = expansion.codes[static_cast<std::size_t>(~ref)];
  return CodeReach{code, code};
}

// Powers of nodes of materialized bases, each formed once: a power of a sum
// meets the same a^i in many of its terms, and the tree forms each of them
// with the same operations on the same operands.
struct PowerKey {
  const Expansion* base;
  std::int32_t ref;
  int exponent;
  bool operator==(const PowerKey& other) const {
    return base == other.base && ref == other.ref && exponent == other.exponent;
  }
};

struct PowerKeyHash {
  std::size_t operator()(const PowerKey& key) const {
    return std::hash<const void*>()(key.base) ^ (static_cast<std::size_t>(key.ref) * 0x9E3779B97F4A7C15u) ^
           (static_cast<std::size_t>(key.exponent) << 40);
  }
};

// Walks on several threads share it, under the lock. Where they do, a
// power being formed is held as nullptr, and the walks that want it wait
// for `placed` instead of forming it too.
struct PowerCache {
  std::mutex lock;
  std::condition_variable placed;
  std::unordered_map<PowerKey, std::unique_ptr<Expansion>, PowerKeyHash> powers;
  std::uint64_t summands = 0;  // held by all of them, or promised to those being formed
};
