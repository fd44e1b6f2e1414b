// token_log.cpp: appends to the compact token log and reads an entry back.
#include "reader/token_log.h"

#include <algorithm>

#include "model/node.h"

namespace {

constexpr std::uint8_t kLongToken = 255;
constexpr std::uint32_t kFarToken = UINT32_MAX;
constexpr std::int16_t kFirstNamedToken = NUMBER;
constexpr std::int16_t kNamedTokenBase = 128;
static_assert(ZVAR - kFirstNamedToken + kNamedTokenBase < 256, "every token code fits a byte");

std::uint8_t stored_code(std::int16_t token) {
  return static_cast<std::uint8_t>(token < kFirstNamedToken ? token : token - kFirstNamedToken + kNamedTokenBase);
}

std::int16_t token_code(std::uint8_t stored) {
  return static_cast<std::int16_t>(stored < kNamedTokenBase ? stored : stored - kNamedTokenBase + kFirstNamedToken);
}

// The entry for index in a list kept in order of index.
std::size_t listed_value(const std::vector<std::pair<std::size_t, std::size_t>>& list, std::size_t index) {
  auto it = std::lower_bound(list.begin(), list.end(), std::make_pair(index, std::size_t{0}));
  return it->second;
}

}  // namespace

void append_token(TokenLog& log, const TokenNote& token) {
  std::size_t slot = log.count % kTokensPerChunk;
  if (slot == 0) {
    log.chunks.emplace_back(std::make_unique<TokenChunk>());
    log.chunks.back()->base = token.offset;
  }
  TokenChunk& chunk = *log.chunks.back();
  chunk.codes[slot] = stored_code(token.token);
  if (token.length < kLongToken) {
    chunk.lengths[slot] = static_cast<std::uint8_t>(token.length);
  } else {
    chunk.lengths[slot] = kLongToken;
    log.long_lengths.emplace_back(log.count, token.length);
  }
  std::size_t distance = token.offset - chunk.base;
  if (distance < kFarToken) {
    chunk.offsets[slot] = static_cast<std::uint32_t>(distance);
  } else {
    chunk.offsets[slot] = kFarToken;
    log.far_offsets.emplace_back(log.count, token.offset);
  }
  ++log.count;
}

TokenNote TokenLog::operator[](std::size_t index) const {
  const TokenChunk& chunk = *chunks[index / kTokensPerChunk];
  std::size_t slot = index % kTokensPerChunk;
  std::size_t length = chunk.lengths[slot] == kLongToken ? listed_value(long_lengths, index) : chunk.lengths[slot];
  std::size_t offset = chunk.offsets[slot] == kFarToken ? listed_value(far_offsets, index) : chunk.base + chunk.offsets[slot];
  return TokenNote{token_code(chunk.codes[slot]), offset, length};
}
