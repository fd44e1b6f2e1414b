// child_run.cpp: fork and exec, with the child's three standard streams on
// pipes and one poll loop in the parent until the deadline.
// Between fork and exec the child of a threaded server may only make
// async-signal-safe calls: everything it needs is prepared before the fork.
#include "studio/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

struct Pipes {
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
};

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void close_pipes(Pipes& pipes) {
  for (int* pair : {pipes.input, pipes.output, pipes.errors}) {
    close_fd(pair[0]);
    close_fd(pair[1]);
  }
}

bool open_pipes(Pipes& pipes) {
  return pipe2(pipes.input, O_CLOEXEC) == 0 && pipe2(pipes.output, O_CLOEXEC) == 0 &&
         pipe2(pipes.errors, O_CLOEXEC) == 0;
}

void limit(int resource, rlim_t soft, rlim_t hard) {
  struct rlimit bound = {soft, hard};
  setrlimit(resource, &bound);
}

// In the child: never returns.
[[noreturn]] void become_program(const Pipes& pipes, char* const* argv, const ChildLimits& limits) {
  // It must not outlive the server, whatever ends the server.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The server blocks its stop signals in every thread; the program must not.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  dup2(pipes.input[0], 0);
  dup2(pipes.output[1], 1);
  dup2(pipes.errors[1], 2);
  // The server's sockets, the listening one included, stay with the server.
  close_range(3, ~0u, 0);
  signal(SIGPIPE, SIG_DFL);
  rlim_t seconds = static_cast<rlim_t>(limits.seconds);
  limit(RLIMIT_CPU, seconds, seconds + 1);
  if (limits.memory_bytes > 0) limit(RLIMIT_AS, limits.memory_bytes, limits.memory_bytes);
  limit(RLIMIT_CORE, 0, 0);
  execv(argv[0], argv);
  _exit(127);
}

// Moves what is ready on fd into text; closes fd at its end.
void read_ready(int& fd, std::string& text) {
  char buffer[65536];
  ssize_t count = read(fd, buffer, sizeof buffer);
  if (count > 0)
    text.append(buffer, static_cast<std::size_t>(count));
  else if (count == 0 || (errno != EINTR && errno != EAGAIN))
    close_fd(fd);
}

void write_ready(int& fd, const std::string& input, std::size_t& written) {
  ssize_t count = write(fd, input.data() + written, input.size() - written);
  if (count > 0) written += static_cast<std::size_t>(count);
  if ((count < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) close_fd(fd);
}

// Feeds the input and collects both outputs until the child closes them.
// Returns false when the deadline passed or the output grew too large.
bool exchange(Pipes& pipes, const std::string& input, ChildOutcome& outcome, Clock::time_point deadline) {
  fcntl(pipes.input[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) close_fd(pipes.input[1]);
  while (pipes.output[0] >= 0 || pipes.errors[0] >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    struct pollfd watched[3] = {{pipes.output[0], POLLIN, 0}, {pipes.errors[0], POLLIN, 0},
                                {pipes.input[1], POLLOUT, 0}};
    if (poll(watched, 3, static_cast<int>(left)) < 0 && errno != EINTR) return false;
    if (watched[0].revents != 0) read_ready(pipes.output[0], outcome.out);
    if (watched[1].revents != 0) read_ready(pipes.errors[0], outcome.err);
    if (watched[2].revents != 0) write_ready(pipes.input[1], input, written);
    if (outcome.out.size() + outcome.err.size() > max_child_output) {
      outcome.end = CHILD_TOO_MUCH_OUTPUT;
      return false;
    }
  }
  return true;
}

// Waits for the child until the deadline, then kills it; true when it ended
// by itself.
bool reap(pid_t child, int& wait_status, Clock::time_point deadline) {
  for (;;) {
    pid_t done = waitpid(child, &wait_status, WNOHANG);
    if (done == child) return true;
    if (done < 0 && errno != EINTR) return true;
    if (Clock::now() >= deadline) break;
    usleep(2000);
  }
  kill(child, SIGKILL);
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

void classify(ChildOutcome& outcome, int wait_status, bool in_time, const ChildReading& reading) {
  if (outcome.end == CHILD_TOO_MUCH_OUTPUT) return;
  if (!is_newest_reading(*reading.registry, reading.token, reading.generation)) {
    outcome.end = CHILD_SUPERSEDED;
  } else if (!in_time) {
    outcome.end = CHILD_OUT_OF_TIME;
  } else if (WIFEXITED(wait_status)) {
    outcome.end = CHILD_EXITED;
    outcome.status = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status) && (WTERMSIG(wait_status) == SIGXCPU || WTERMSIG(wait_status) == SIGKILL)) {
    // Only the CPU limit sends these, once the server's own kills are told apart.
    outcome.end = CHILD_OUT_OF_TIME;
  } else {
    outcome.end = CHILD_SIGNALED;
    outcome.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  }
}

}  // namespace

ChildOutcome run_child(const std::vector<std::string>& arguments, const std::string& input,
                       const ChildLimits& limits, const ChildReading& reading) {
  ChildOutcome outcome;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  Pipes pipes;
  if (!open_pipes(pipes)) {
    outcome.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    close_pipes(pipes);
    return outcome;
  }
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  pid_t child = fork();
  if (child < 0) {
    outcome.error = std::string("cannot start a process: ") + std::strerror(errno);
    close_pipes(pipes);
    return outcome;
  }
  if (child == 0) become_program(pipes, argv.data(), limits);
  close_fd(pipes.input[0]);
  close_fd(pipes.output[1]);
  close_fd(pipes.errors[1]);
  if (!record_child(*reading.registry, reading.token, reading.generation, child)) kill(child, SIGKILL);
  bool in_time = exchange(pipes, input, outcome, deadline);
  close_pipes(pipes);
  forget_child(*reading.registry, reading.token, reading.generation);
  int wait_status = 0;
  if (!in_time) kill(child, SIGKILL);
  in_time = reap(child, wait_status, deadline) && in_time;
  classify(outcome, wait_status, in_time, reading);
  return outcome;
}
