// memory_limit_files.cpp: reads the control group's and the machine's memory
// limits. Fixed buffers only: this runs inside operator new, where allocating
// would recurse. The hierarchies are looked for where systems mount them
// (v2 at /sys/fs/cgroup, or /sys/fs/cgroup/unified beside v1 ones; v1's
// memory controller at /sys/fs/cgroup/memory), not found through mountinfo.
#include "model/memory_limit_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr std::size_t path_bytes = 4096;
// Enough for every line of /proc/self/cgroup; MemTotal is meminfo's first line.
constexpr std::size_t text_bytes = 8192;

// Joins the parts into path; false when they do not fit, since a cut path
// would name another file.
bool join_path(char (&path)[path_bytes], std::initializer_list<const char*> parts) {
  std::size_t length = 0;
  for (const char* part : parts) {
    std::size_t part_length = std::strlen(part);
    if (length + part_length >= path_bytes) return false;
    std::memcpy(path + length, part, part_length);
    length += part_length;
  }
  path[length] = '\0';
  return true;
}

// The file's first bytes, zero-terminated; false when it cannot be read.
bool read_text(const char* path, char* text, std::size_t size) {
  int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  std::size_t length = 0;
  while (length + 1 < size) {
    ssize_t got = read(file, text + length, size - 1 - length);
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  close(file);
  text[length] = '\0';
  return length > 0;
}

// A byte count, as the limit files hold it; "max" or anything else is none.
std::uint64_t byte_count(const char* text) {
  if (*text < '0' || *text > '9') return no_memory_limit;
  errno = 0;
  unsigned long long count = std::strtoull(text, nullptr, 10);
  if (errno == ERANGE) return no_memory_limit;
  return static_cast<std::uint64_t>(count);
}

// The smallest limit in the file named name of the group at path below mount
// and of each group above it up to the mount itself. A group's limit bounds
// its descendants, and within a container the path may name a group above
// the mounted one, whose own files are then at the mount.
std::uint64_t group_limit(const char* mount, const char* group_path, const char* name) {
  char group[path_bytes];
  std::uint64_t smallest = no_memory_limit;
  if (!join_path(group, {group_path})) return smallest;
  for (;;) {
    std::size_t length = std::strlen(group);
    while (length > 0 && group[length - 1] == '/') group[--length] = '\0';
    char path[path_bytes];
    char text[64];
    if (join_path(path, {mount, group, "/", name}) && read_text(path, text, sizeof text))
      smallest = std::min(smallest, byte_count(text));
    char* last_slash = std::strrchr(group, '/');
    if (length == 0 || last_slash == nullptr) return smallest;
    *last_slash = '\0';
  }
}

// Whether a comma-separated list of controllers holds "memory".
bool lists_memory(const char* begin, const char* end) {
  const char* item = begin;
  while (item < end) {
    const char* comma = std::find(item, end, ',');
    if (comma - item == 6 && std::strncmp(item, "memory", 6) == 0) return true;
    item = comma + 1;
  }
  return false;
}

// The group paths that /proc/self/cgroup gives: its v2 line ("0::PATH") and
// the v1 line whose controllers include memory ("ID:...,memory,...:PATH").
// An empty path: no such line.
struct GroupPaths {
  char v2[path_bytes];
  char v1_memory[path_bytes];
};

void copy_path(char* to, const char* begin, const char* end) {
  std::size_t length = std::min(static_cast<std::size_t>(end - begin), path_bytes - 1);
  std::memcpy(to, begin, length);
  to[length] = '\0';
}

void find_group_paths(const char* text, GroupPaths& paths) {
  paths.v2[0] = '\0';
  paths.v1_memory[0] = '\0';
  const char* text_end = text + std::strlen(text);
  for (const char* line = text; line < text_end;) {
    const char* line_end = std::find(line, text_end, '\n');
    const char* first_colon = std::find(line, line_end, ':');
    const char* second_colon = first_colon == line_end ? line_end : std::find(first_colon + 1, line_end, ':');
    if (second_colon != line_end) {
      if (first_colon + 1 == second_colon)
        copy_path(paths.v2, second_colon + 1, line_end);
      else if (lists_memory(first_colon + 1, second_colon))
        copy_path(paths.v1_memory, second_colon + 1, line_end);
    }
    line = line_end + 1;
  }
}

std::uint64_t control_group_limit(const char* root) {
  char path[path_bytes];
  char text[text_bytes];
  if (!join_path(path, {root, "/proc/self/cgroup"}) || !read_text(path, text, sizeof text)) return no_memory_limit;
  GroupPaths paths;
  find_group_paths(text, paths);
  std::uint64_t smallest = no_memory_limit;
  if (paths.v2[0] == '/') {
    for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
      if (join_path(path, {root, mount})) smallest = std::min(smallest, group_limit(path, paths.v2, "memory.max"));
    }
  }
  if (paths.v1_memory[0] == '/') {
    if (join_path(path, {root, "/sys/fs/cgroup/memory"}))
      smallest = std::min(smallest, group_limit(path, paths.v1_memory, "memory.limit_in_bytes"));
  }
  return smallest;
}

std::uint64_t physical_memory(const char* root) {
  char path[path_bytes];
  char text[text_bytes];
  if (!join_path(path, {root, "/proc/meminfo"}) || !read_text(path, text, sizeof text)) return no_memory_limit;
  const char* total = std::strstr(text, "MemTotal:");
  if (total == nullptr) return no_memory_limit;
  total += std::strlen("MemTotal:");
  while (*total == ' ' || *total == '\t') ++total;
  std::uint64_t kilobytes = byte_count(total);
  if (kilobytes == no_memory_limit || kilobytes > no_memory_limit / 1024) return no_memory_limit;
  return kilobytes * 1024;
}

}  // namespace

std::uint64_t memory_limit_in_files(const char* root) {
  return std::min(control_group_limit(root), physical_memory(root));
}
