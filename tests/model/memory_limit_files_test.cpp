// memory_limit_files_test.cpp: the limits read from a directory tree laid out
// as /proc and /sys are, with given file contents.
#include "model/memory_limit_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One file to create under a case's temporary root. The path has no leading slash, because the
// test joins root and path with one.
struct LimitFile {
  const char* path;  // below the root
  const char* text;
};

// An empty file list leaves the root directory bare. The wanted limit is in bytes, or
// no_memory_limit when the files state none.
struct LimitCase {
  const char* name;
  std::vector<LimitFile> files;
  std::uint64_t want;
};

// The two lines differ in value, so taking MemFree for the total would give a number other than
// machine.
const char meminfo[] = "MemTotal:       24678060 kB\nMemFree:        23534576 kB\n";
// The kB of meminfo count 1024 bytes: 24678060 * 1024 = 25270333440, past 32 bits, hence the
// 64-bit operand.
constexpr std::uint64_t machine = std::uint64_t{24678060} * 1024;

// The smallest stated limit wins. A v1 group without a limit reads 9223372036854771712, which lies
// above machine, so the machine's memory is the answer there. In the memoryless case the limit of
// 1000 would show up if a controller were matched by the start of its name.
const LimitCase limit_cases[] = {
    {"v2 limit on the group",
     {{"proc/self/cgroup", "0::/box/job\n"},
      {"sys/fs/cgroup/box/job/memory.max", "1572864000\n"},
      {"sys/fs/cgroup/box/memory.max", "max\n"},
      {"proc/meminfo", meminfo}},
     1572864000},
    {"v2 limit on a group above, tighter",
     {{"proc/self/cgroup", "0::/box/job\n"},
      {"sys/fs/cgroup/box/job/memory.max", "max\n"},
      {"sys/fs/cgroup/box/memory.max", "1000000000\n"},
      {"proc/meminfo", meminfo}},
     1000000000},
    {"v2 max everywhere: the machine",
     {{"proc/self/cgroup", "0::/job\n"}, {"sys/fs/cgroup/job/memory.max", "max\n"}, {"proc/meminfo", meminfo}},
     machine},
    {"v2 inside a container: the group's files at the mount",
     {{"proc/self/cgroup", "0::/\n"}, {"sys/fs/cgroup/memory.max", "536870912\n"}, {"proc/meminfo", meminfo}},
     536870912},
    {"v2 beside v1 hierarchies, at unified",
     {{"proc/self/cgroup", "1:cpu:/\n0::/job\n"},
      {"sys/fs/cgroup/unified/job/memory.max", "300000000\n"},
      {"proc/meminfo", meminfo}},
     300000000},
    {"v1 memory controller, unlimited: the machine",
     {{"proc/self/cgroup", "5:pids:/\n4:memory:/api/e33c\n0::/\n"},
      {"sys/fs/cgroup/memory/api/e33c/memory.limit_in_bytes", "9223372036854771712\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
      {"proc/meminfo", meminfo}},
     machine},
    {"v1 memory among other controllers, limited",
     {{"proc/self/cgroup", "3:cpu,memory,pids:/job/step\n"},
      {"sys/fs/cgroup/memory/job/step/memory.limit_in_bytes", "9223372036854771712\n"},
      {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1572864000\n"},
      {"proc/meminfo", meminfo}},
     1572864000},
    {"v1 controller named like memory is not it",
     {{"proc/self/cgroup", "3:memoryless:/job\n"},
      {"sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1000\n"},
      {"proc/meminfo", meminfo}},
     machine},
    {"group files missing: the machine",
     {{"proc/self/cgroup", "0::/gone\n"}, {"proc/meminfo", meminfo}},
     machine},
    {"meminfo missing: the group",
     {{"proc/self/cgroup", "0::/job\n"}, {"sys/fs/cgroup/job/memory.max", "1572864000\n"}},
     1572864000},
    {"unreadable contents state nothing",
     {{"proc/self/cgroup", "0::/job\n"}, {"sys/fs/cgroup/job/memory.max", "\n"}, {"proc/meminfo", "MemFree: 5 kB\n"}},
     no_memory_limit},
    {"no files at all", {}, no_memory_limit},
};

// Makes each directory above the last component, outermost first, since mkdir makes one level at a
// time. For "/tmp/r/proc/meminfo" that is "/tmp", "/tmp/r" and "/tmp/r/proc". Directories that
// exist already just make mkdir fail, which is expected here.
void make_parents(const std::string& path) {
  // The search starts at 1 to pass over the leading slash, which would give an empty name.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
}

TEST(MemoryLimitFiles, SmallestLimitOfGroupAncestorsAndMachine) {
  for (const LimitCase& c : limit_cases) {
    SCOPED_TRACE(c.name);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, set up afresh
    // for each case.
    char root_template[] = "/tmp/polyprim_limits_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(root_template));
    const std::string root = root_template;
    for (const LimitFile& file : c.files) {
      make_parents(root + "/" + file.path);
      // The unnamed stream is closed at the end of this statement, so the text is in the file
      // before the limits are read.
      std::ofstream(root + "/" + file.path) << file.text;
    }
    EXPECT_EQ(c.want, memory_limit_in_files(root.c_str()));
    // Each case has its own root, so files of one case cannot answer for another.
    ASSERT_EQ(0, std::system(("rm -rf " + root).c_str()));
  }
}

}  // namespace
