// code_index.h: a materialized expansion's summands in blocks of consecutive
// indices, each block sorted by code, so that a walk owning a few codes finds
// its summands of a range without reading the others. Within a code a block
// lists indices from high to low, the order in which the walk meets them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "algebra/expansion.h"

constexpr std::uint32_t code_block = 16384;

// Blocks of the expansion; expansions too small to pay for one stay unindexed.
std::size_t code_block_count(const Expansion& expansion);

// Makes room for the index of every block.
void prepare_code_index(Expansion& expansion);

// Sorts block k into expansion.by_code.
void index_code_block(Expansion& expansion, std::size_t k);

// The first entry of block k at or after from (both indices into the whole
// index) whose code is at least code; the block ends at stop.
std::size_t code_entry(const Expansion& expansion, std::size_t k, std::size_t from, std::size_t stop,
                       std::uint64_t code);

// Every block, on the calling thread.
void index_codes(Expansion& expansion);

inline bool is_code_indexed(const Expansion& expansion) { return expansion.by_code.summands != nullptr; }
