// page_registry.cpp: tokens come from std::random_device, the system's
// random source, so that another page cannot guess one.
#include "studio/page_registry.h"

#include <signal.h>

#include <random>

namespace {

// Tracks the served pages and the one process each may have running. begin_reading raises the
// page's generation, and the later calls made for a reading compare their number with it, so an
// overtaken reading can neither record nor clear a process. The token queue and the page map
// change together under the lock.
std::string random_token() {
  std::random_device source;
  const char digits[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    // Each 32-bit word gives eight digits, lowest four bits first, so the token has 32 characters.
    for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4) token += digits[bits & 15];
  }
  return token;
}

// The caller holds the lock. Zero must not reach kill, where it would mean the server's own
// process group.
void kill_running_child(PageWork& work) {
  if (work.child > 0) kill(work.child, SIGKILL);
  work.child = 0;
}

}  // namespace

std::string register_page(PageRegistry& registry) {
  std::string token = random_token();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // At 256 pages the oldest makes room; its running reading then no longer counts as newest and
  // ends as superseded.
  if (registry.tokens.size() == max_pages) {
    auto oldest = registry.pages.find(registry.tokens.front());
    if (oldest != registry.pages.end()) {
      kill_running_child(oldest->second);
      registry.pages.erase(oldest);
    }
    registry.tokens.pop_front();
  }
  registry.tokens.push_back(token);
  registry.pages[token] = PageWork();
  return token;
}

bool is_known_page(PageRegistry& registry, const std::string& token) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.pages.count(token) != 0;
}

bool begin_reading(PageRegistry& registry, const std::string& token, std::uint64_t& generation) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto page = registry.pages.find(token);
  if (page == registry.pages.end()) return false;
  // The kill and the new number share one lock. If reading 1 has forked but not yet recorded its
  // process, record_child returns false for it once the generation is 2, and run_child kills that
  // process.
  kill_running_child(page->second);
  generation = ++page->second.generation;
  return true;
}

bool record_child(PageRegistry& registry, const std::string& token, std::uint64_t generation, pid_t child) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto page = registry.pages.find(token);
  if (page == registry.pages.end() || page->second.generation != generation) return false;
  page->second.child = child;
  return true;
}

void forget_child(PageRegistry& registry, const std::string& token, std::uint64_t generation) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto page = registry.pages.find(token);
  // Without the generation test, a late call from an older reading would clear the newer one's
  // process.
  if (page != registry.pages.end() && page->second.generation == generation) page->second.child = 0;
}

bool is_newest_reading(PageRegistry& registry, const std::string& token, std::uint64_t generation) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto page = registry.pages.find(token);
  return page != registry.pages.end() && page->second.generation == generation;
}

void stop_all_readings(PageRegistry& registry) {
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (auto& page : registry.pages) kill_running_child(page.second);
}
