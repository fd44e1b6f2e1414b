// token_log.h: the tokens the reader notes, each with its place in the
// input, kept in little memory, since a long sum has ten tokens a summand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A token as the parser received it: its code and the characters it spans
// in ReaderNotes::input.
struct TokenNote {
  std::int16_t token;
  std::size_t offset;
  std::size_t length;
};

// Every token of the input, kept compact: a long sum has about ten tokens a
// summand, and at 24 bytes a TokenNote they outweighed the parse itself.
// A token takes 6 bytes: its code in one (the named codes, from NUMBER up,
// stored from 128), its length in one and its offset from its chunk's base
// in four; the rare longer lengths and farther offsets are listed aside.
// Chunks of a fixed size grow the log without copying it.
constexpr std::size_t tokens_per_chunk = 4096;

struct TokenChunk {
  std::size_t base;  // the offset of the chunk's first token
  std::uint8_t codes[tokens_per_chunk];
  std::uint8_t lengths[tokens_per_chunk];  // long_token: see long_lengths
  std::uint32_t offsets[tokens_per_chunk];  // from base; far_token: see far_offsets
};

struct TokenLog {
  std::vector<std::unique_ptr<TokenChunk>> chunks;
  std::size_t count = 0;
  std::vector<std::pair<std::size_t, std::size_t>> long_lengths;  // index, length
  std::vector<std::pair<std::size_t, std::size_t>> far_offsets;   // index, offset

  // A container's reading interface, so that the notes read as a vector.
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  TokenNote operator[](std::size_t index) const;
  TokenNote back() const { return (*this)[count - 1]; }
};

void append_token(TokenLog& log, const TokenNote& token);
