// page_registry_test.cpp: tokens are unguessable and distinct, and only the
// newest pages are kept, so loading the page again and again takes bounded
// memory; an evicted page's requests are refused.
#include "studio/page_registry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PageRegistry, KeepsTheNewestPagesOnly) {
  PageRegistry registry;
  std::set<std::string> tokens;
  std::string first = register_page(registry);
  tokens.insert(first);
  for (std::size_t k = 1; k < max_pages; ++k) tokens.insert(register_page(registry));
  EXPECT_EQ(max_pages, tokens.size()) << "a token came twice";
  EXPECT_TRUE(is_known_page(registry, first));
  std::string newest = register_page(registry);
  EXPECT_FALSE(is_known_page(registry, first));
  EXPECT_TRUE(is_known_page(registry, newest));
  EXPECT_EQ(max_pages, registry.pages.size());
  std::uint64_t generation = 0;
  EXPECT_FALSE(begin_reading(registry, first, generation));
}

TEST(PageRegistry, TokensAre128RandomBits) {
  PageRegistry registry;
  std::string token = register_page(registry);
  EXPECT_EQ(32u, token.size());
  EXPECT_EQ(std::string::npos, token.find_first_not_of("0123456789abcdef"));
  EXPECT_FALSE(is_known_page(registry, std::string(32, '0')));
}

TEST(PageRegistry, OnlyTheNewestReadingIsCurrent) {
  PageRegistry registry;
  std::string token = register_page(registry);
  std::uint64_t older = 0, newer = 0;
  ASSERT_TRUE(begin_reading(registry, token, older));
  ASSERT_TRUE(begin_reading(registry, token, newer));
  EXPECT_FALSE(is_newest_reading(registry, token, older));
  EXPECT_TRUE(is_newest_reading(registry, token, newer));
  // The older reading's process, started late, must be killed by its caller.
  EXPECT_FALSE(record_child(registry, token, older, 12345));
}

}  // namespace
