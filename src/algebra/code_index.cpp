// code_index.cpp: sorting each block of an expansion's summands by code.
#include "algebra/code_index.h"

#include <algorithm>
#include <vector>

namespace {

// Packing gives a code the upper half of a 64-bit word, so every code must lie below 2^32. Nodes
// are in preorder, so reach[0] covers all summands; with no reaches stored the answer is false and
// the comparison sort serves.
bool fits_packed(const Expansion& expansion) {
  return !expansion.reach.empty() && expansion.reach[0].high < (std::uint64_t{1} << 32);
}

// Indices first..end-1 by code, each code's from high to low, with their
// codes and coefficients: counted where the block's codes span few values, as
// the codes of a product of planes do. Each entry is written whole as it is
// placed, reading the summands in order, not gathered afterwards.
bool count_codes(const Expansion& expansion, std::uint32_t first, std::uint32_t end, CodeIndex& index,
                 CodeDirectory& directory) {
  const std::uint64_t* codes = expansion.codes.data();
  const double* coefs = expansion.coefs.data();
  std::uint64_t lowest = codes[first];
  std::uint64_t highest = codes[first];
  for (std::uint32_t i = first; i < end; ++i) {
    lowest = std::min(lowest, codes[i]);
    highest = std::max(highest, codes[i]);
  }
  // Nothing has been written to the index or directory yet, so the caller can still sort the block
  // instead.
  if (highest - lowest >= 4 * code_block) return false;
  // Counts go in one place up, so the running sums turn start[c] into the first position of code
  // lowest + c. Codes 5, 7, 5 give counts 0, 2, 0, 1 and starts 0, 2, 2, 3.
  std::vector<std::uint32_t> start(highest - lowest + 2, 0);
  for (std::uint32_t i = first; i < end; ++i) ++start[codes[i] - lowest + 1];
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  // A directory no larger than the block's own entries.
  if (highest - lowest < code_block) directory = CodeDirectory{lowest, start};
  std::uint32_t* summands = index.summands.get() + first;
  std::uint64_t* sorted_codes = index.codes.get() + first;
  double* sorted_coefs = index.coefs.get() + first;
  // Going from the last summand to the first puts higher indices first within a code: codes 5, 7,
  // 5 at indices 0 to 2 are listed as 2, 0, 1. This loop advances start, so the directory has to
  // copy it beforehand.
  for (std::uint32_t i = end; i-- > first;) {
    const std::uint32_t at = start[codes[i] - lowest]++;
    summands[at] = i;
    sorted_codes[at] = codes[i];
    sorted_coefs[at] = coefs[i];
  }
  return true;
}

void sort_codes(const Expansion& expansion, std::uint32_t first, std::uint32_t end, std::uint32_t* block) {
  const std::uint64_t* codes = expansion.codes.data();
  if (fits_packed(expansion)) {
    // A code and a descending index packed in one word sort fastest.
    std::vector<std::uint64_t> keys(end - first);
    for (std::uint32_t i = first; i < end; ++i) keys[i - first] = codes[i] << 32 | (~i & 0xFFFFFFFFu);
    std::sort(keys.begin(), keys.end());
    // The cast drops the code, and the complement restores the index.
    for (std::size_t j = 0; j < keys.size(); ++j) block[j] = ~static_cast<std::uint32_t>(keys[j]);
    return;
  }
  for (std::uint32_t i = first; i < end; ++i) block[i - first] = i;
  std::sort(block, block + (end - first), [codes](std::uint32_t a, std::uint32_t b) {
    return codes[a] != codes[b] ? codes[a] < codes[b] : a > b;
  });
}

}  // namespace

std::size_t code_block_count(const Expansion& expansion) {
  std::size_t n = expansion.codes.size();
  // The last block may be partial: 40000 summands make three blocks, the last of 7232.
  return n < 2 * code_block ? 0 : (n + code_block - 1) / code_block;
}

// Once this returns, is_code_indexed is already true although the entries are unset, so each block
// must be indexed before it is read.
void prepare_code_index(Expansion& expansion) {
  std::size_t n = expansion.codes.size();
  expansion.by_code.summands.reset(new std::uint32_t[n]);
  expansion.by_code.codes.reset(new std::uint64_t[n]);
  expansion.by_code.coefs.reset(new double[n]);
  expansion.by_code.directories.reset(new CodeDirectory[code_block_count(expansion)]);
}

// Writes only block k's entries and directory, so different blocks can be indexed on different
// threads after prepare_code_index.
void index_code_block(Expansion& expansion, std::size_t k) {
  auto first = static_cast<std::uint32_t>(k * code_block);
  auto end = static_cast<std::uint32_t>(std::min<std::size_t>(expansion.codes.size(), (k + 1) * code_block));
  CodeIndex& index = expansion.by_code;
  if (count_codes(expansion, first, end, index, index.directories[k])) return;
  sort_codes(expansion, first, end, index.summands.get() + first);
  for (std::uint32_t j = first; j < end; ++j) {
    index.codes[j] = expansion.codes[index.summands[j]];
    index.coefs[j] = expansion.coefs[index.summands[j]];
  }
}

void index_codes(Expansion& expansion) {
  std::size_t blocks = code_block_count(expansion);
  if (blocks == 0) return;
  prepare_code_index(expansion);
  for (std::size_t k = 0; k < blocks; ++k) index_code_block(expansion, k);
}

std::size_t code_entry(const Expansion& expansion, std::size_t k, std::size_t from, std::size_t stop,
                       std::uint64_t code) {
  const CodeDirectory& directory = expansion.by_code.directories[k];
  const std::uint64_t* codes = expansion.by_code.codes.get();
  if (directory.starts.empty())
    return static_cast<std::size_t>(std::lower_bound(codes + from, codes + stop, code) - codes);
  std::size_t start = k * code_block;
  // The first test keeps the unsigned subtraction from wrapping. With lowest 5 and starts 0, 2, 2,
  // 3, the absent code 6 lands on the first entry of code 7, and code 8 yields stop.
  std::size_t at = code <= directory.lowest ? start
                   : code - directory.lowest >= directory.starts.size() - 1
                       ? stop
                       : start + directory.starts[code - directory.lowest];
  // The directory knows only where a code starts in the whole block, which can be before from.
  return std::max(at, from);
}
