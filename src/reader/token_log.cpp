// token_log.cpp: appends to the compact token log and reads an entry back.
#include "reader/token_log.h"

#include <algorithm>

#include "model/node.h"

namespace {

// Packs each token into one slot of the newest chunk and unpacks it again on request. append_token
// and operator[] share two markers, 255 and UINT32_MAX, which say that the real length or offset
// is in a side list under the token's index. Those lists stay sorted because tokens are only
// appended, with a growing count.
constexpr std::uint8_t long_token = 255;
constexpr std::uint32_t far_token = UINT32_MAX;
constexpr std::int16_t first_named_token = NUMBER;
constexpr std::int16_t named_token_base = 128;
static_assert(ZVAR - first_named_token + named_token_base < 256, "every token code fits a byte");

// NUMBER itself is stored as 128 and the code after it as 129; token_code reverses the shift.
std::uint8_t stored_code(std::int16_t token) {
  return static_cast<std::uint8_t>(token < first_named_token ? token : token - first_named_token + named_token_base);
}

std::int16_t token_code(std::uint8_t stored) {
  return static_cast<std::int16_t>(stored < named_token_base ? stored : stored - named_token_base + first_named_token);
}

// The entry for index in a list kept in order of index.
std::size_t listed_value(const std::vector<std::pair<std::size_t, std::size_t>>& list, std::size_t index) {
  // The zero sorts before any value paired with the same index, so the search lands on that
  // index's entry. The index must be listed: operator[] asks only after seeing a marker.
  auto it = std::lower_bound(list.begin(), list.end(), std::make_pair(index, std::size_t{0}));
  return it->second;
}

}  // namespace

void append_token(TokenLog& log, const TokenNote& token) {
  std::size_t slot = log.count % tokens_per_chunk;
  if (slot == 0) {
    log.chunks.emplace_back(std::make_unique<TokenChunk>());
    log.chunks.back()->base = token.offset;
  }
  TokenChunk& chunk = *log.chunks.back();
  chunk.codes[slot] = stored_code(token.token);
  // 254 still fits the byte; 255 is the marker, so a length of exactly 255 is listed too.
  if (token.length < long_token) {
    chunk.lengths[slot] = static_cast<std::uint8_t>(token.length);
  } else {
    chunk.lengths[slot] = long_token;
    log.long_lengths.emplace_back(log.count, token.length);
  }
  std::size_t distance = token.offset - chunk.base;
  if (distance < far_token) {
    chunk.offsets[slot] = static_cast<std::uint32_t>(distance);
  } else {
    chunk.offsets[slot] = far_token;
    log.far_offsets.emplace_back(log.count, token.offset);
  }
  // Raised last, since the slot and both lists use the old count as this token's index.
  ++log.count;
}

TokenNote TokenLog::operator[](std::size_t index) const {
  // Index 5000 is slot 904 of chunk 1.
  const TokenChunk& chunk = *chunks[index / tokens_per_chunk];
  std::size_t slot = index % tokens_per_chunk;
  std::size_t length = chunk.lengths[slot] == long_token ? listed_value(long_lengths, index) : chunk.lengths[slot];
  std::size_t offset = chunk.offsets[slot] == far_token ? listed_value(far_offsets, index) : chunk.base + chunk.offsets[slot];
  return TokenNote{token_code(chunk.codes[slot]), offset, length};
}
