// child_run_test.cpp: the child process's ends, with small system programs
// in place of polyprim-check: output larger than a pipe holds both ways, the
// limits set, the wall-time limit, the output bound, a program that cannot be
// run, and a newer reading of the same page killing the older.
#include "studio/child_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// As the studio's main does: a child that cannot be run closes its input
// before the test's write, which would otherwise end the whole test program.
struct IgnoreBrokenPipes : testing::Environment {
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
};
testing::Environment* const ignore_broken_pipes = testing::AddGlobalTestEnvironment(new IgnoreBrokenPipes);

struct Reading {
  PageRegistry registry;
  std::string token = register_page(registry);
  std::uint64_t generation = 0;

  ChildReading begin() {
    EXPECT_TRUE(begin_reading(registry, token, generation));
    return {&registry, token, generation};
  }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(ChildRun, InputAndOutputLargerThanAPipeHolds) {
  Reading reading;
  std::string input(3u << 20, 'x');  // a pipe holds 64 kB: both ways must flow at once
  for (std::size_t k = 0; k < input.size(); k += 1000) input[k] = '\n';
  ChildOutcome outcome = run_child({"/bin/cat"}, input, {10, 0}, reading.begin());
  EXPECT_EQ(CHILD_EXITED, outcome.end);
  EXPECT_EQ(0, outcome.status);
  EXPECT_TRUE(outcome.out == input) << outcome.out.size() << " bytes came back";
}

TEST(ChildRun, StatusAndStandardError) {
  Reading reading;
  ChildOutcome outcome = run_child({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, "", {10, 0}, reading.begin());
  EXPECT_EQ(CHILD_EXITED, outcome.end);
  EXPECT_EQ(3, outcome.status);
  EXPECT_EQ("out\n", outcome.out);
  EXPECT_EQ("err\n", outcome.err);
}

TEST(ChildRun, PastTheWallTimeIsKilled) {
  Reading reading;
  auto start = std::chrono::steady_clock::now();
  ChildOutcome outcome = run_child({"/bin/sleep", "30"}, "", {1, 0}, reading.begin());
  EXPECT_EQ(CHILD_OUT_OF_TIME, outcome.end);
  EXPECT_LT(seconds_since(start), 5.0);
}

TEST(ChildRun, TooMuchOutputIsKilled) {
  Reading reading;
  ChildOutcome outcome = run_child({"/usr/bin/yes"}, "", {10, 0}, reading.begin());
  EXPECT_EQ(CHILD_TOO_MUCH_OUTPUT, outcome.end);
}

TEST(ChildRun, LimitsReachTheProgram) {
  Reading reading;
  // In kB and in seconds of CPU time.
  ChildOutcome outcome = run_child({"/bin/sh", "-c", "ulimit -v; ulimit -t"}, "", {7, 64u << 20}, reading.begin());
  EXPECT_EQ(CHILD_EXITED, outcome.end);
  EXPECT_EQ("65536\n7\n", outcome.out);
}

TEST(ChildRun, ProgramThatCannotBeRun) {
  Reading reading;
  ChildOutcome outcome = run_child({"/nonexistent/polyprim-check"}, "x.", {10, 0}, reading.begin());
  EXPECT_EQ(CHILD_EXITED, outcome.end);
  EXPECT_EQ(127, outcome.status);
}

TEST(ChildRun, NewerReadingOfThePageKillsTheOlder) {
  Reading reading;
  ChildReading older = reading.begin();
  auto start = std::chrono::steady_clock::now();
  std::thread newer([&reading] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reading.begin();
  });
  ChildOutcome outcome = run_child({"/bin/sleep", "30"}, "", {20, 0}, older);
  newer.join();
  EXPECT_EQ(CHILD_SUPERSEDED, outcome.end);
  EXPECT_LT(seconds_since(start), 5.0);
}

}  // namespace
