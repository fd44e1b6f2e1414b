// token_log_test.cpp: the compact log of noted tokens against the plain
// records it was given.
#include "reader/token_log.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/node.h"

namespace {

// The compact token log gives back what it was given: every token code
// (the named ones are stored from 128), lengths past one byte, offsets that
// cross a chunk's four thousand tokens, and a token far beyond its chunk's
// start (more than 2^32 bytes on, as after a huge identifier).
TEST(ReaderNotes, TokenLogKeepsEveryToken) {
  const std::int16_t codes[] = {0, '+', '.', 127, NUMBER, XVAR, YVAR, ZVAR};
  std::vector<TokenNote> given;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < 3 * tokens_per_chunk + 5; ++i) {
    std::size_t length = i % 97 == 0 ? 300 + i : i % 7;
    given.push_back(TokenNote{codes[i % 8], offset, length});
    offset += length + i % 3;
    if (i == tokens_per_chunk + 10) offset += std::size_t{5} << 32;
  }
  TokenLog log;
  for (const TokenNote& token : given) append_token(log, token);
  ASSERT_EQ(given.size(), log.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    SCOPED_TRACE(i);
    TokenNote token = log[i];
    EXPECT_EQ(given[i].token, token.token);
    EXPECT_EQ(given[i].offset, token.offset);
    EXPECT_EQ(given[i].length, token.length);
  }
  EXPECT_EQ(given.back().offset, log.back().offset);
}

}  // namespace
