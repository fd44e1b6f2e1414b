// page_registry.h: the pages this server has served, each known by the
// random token it was served with, and the reading each one has running.
// A page's newer text supersedes its older: the older reading's process is
// killed. Every function locks the registry; any thread may call them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

struct PageWork {
  std::uint64_t generation = 0;  // of the newest reading asked for
  pid_t child = 0;               // its process while it runs, else 0
};

// Only the newest pages are kept, so memory stays bounded however many
// times the page is loaded; an older page's requests are refused.
constexpr std::size_t max_pages = 256;

struct PageRegistry {
  std::mutex mutex;
  std::deque<std::string> tokens;  // oldest first
  std::map<std::string, PageWork> pages;
};

// A new token (128 random bits in hex), registered.
std::string register_page(PageRegistry& registry);

bool is_known_page(PageRegistry& registry, const std::string& token);

// Starts a new reading for the page: kills the running one's process. False
// for an unknown page; generation receives the new reading's number.
bool begin_reading(PageRegistry& registry, const std::string& token, std::uint64_t& generation);

// The process of that reading has started. False when a newer reading has
// been asked for meanwhile: the caller must then kill it itself.
bool record_child(PageRegistry& registry, const std::string& token, std::uint64_t generation, pid_t child);

// Called before the process is reaped, so that no one kills a pid that the
// system may give to another process.
void forget_child(PageRegistry& registry, const std::string& token, std::uint64_t generation);

bool is_newest_reading(PageRegistry& registry, const std::string& token, std::uint64_t generation);

// Kills every running reading's process, when the server stops.
void stop_all_readings(PageRegistry& registry);
