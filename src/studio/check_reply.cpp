// check_reply.cpp: the messages of a stopped reading, each written here once.
#include "studio/check_reply.h"

#include <signal.h>

#include <cstring>

namespace {

// Turns the outcome of one child process into the JSON reply for the page. A child that exited
// gives its output and status, with its standard error split into diagnostics; another end gives a
// message or the superseded state. A line of standard error that is not a JSON object is wrapped
// as an error without a position, so its text still reaches the page.
nlohmann::json plain_error(const std::string& message) {
  return {{"file", nullptr}, {"line", nullptr}, {"column", nullptr}, {"offset", nullptr}, {"length", 0},
          {"severity", "error"}, {"message", message}, {"notes", nlohmann::json::array()},
          {"fixits", nlohmann::json::array()}};
}

nlohmann::json diagnostics_of(const std::string& err) {
  nlohmann::json diagnostics = nlohmann::json::array();
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    // A last line without a line end still counts as a line.
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // With exceptions off, text that does not parse gives a discarded value, which is no object; a
    // bare 42 parses but is no object either.
    nlohmann::json diagnostic = nlohmann::json::parse(line, nullptr, false);
    diagnostics.push_back(diagnostic.is_object() ? diagnostic : plain_error(line));
  }
  return diagnostics;
}

nlohmann::json stopped(const std::string& message) { return {{"state", "stopped"}, {"message", message}}; }

std::string signal_text(int number) {
  const char* name = strsignal(number);
  return name != nullptr ? std::string(name) : "signal " + std::to_string(number);
}

}  // namespace

nlohmann::json check_reply(const ChildOutcome& outcome, const StudioOptions& options) {
  std::string seconds = std::to_string(options.time_limit_seconds);
  std::string megabytes = std::to_string(options.memory_limit_mb);
  switch (outcome.end) {
    case CHILD_EXITED:
      // become_program exits with 127 when execv fails, before anything is written. A 127 with
      // some output came from the program itself and is reported as done.
      if (outcome.status == 127 && outcome.out.empty() && outcome.err.empty())
        return stopped("cannot run polyprim-check beside polyprim-studio");
      return {{"state", "done"}, {"status", outcome.status}, {"primitive", outcome.out},
              {"diagnostics", diagnostics_of(outcome.err)}};
    case CHILD_OUT_OF_TIME:
      return stopped("stopped: reading and expanding took more than the limit of " + seconds +
                     " s; simplify the input, or start the studio with a larger --time-limit");
    case CHILD_SIGNALED:
      // SIGKILL and SIGXCPU do not arrive here: classify reports them as out of time.
      return stopped("stopped: polyprim-check ended by " + signal_text(outcome.signal) +
                     ", perhaps past the memory limit of " + megabytes + " MB");
    case CHILD_SUPERSEDED:
      return {{"state", "superseded"}};
    case CHILD_TOO_MUCH_OUTPUT:
      // The shift turns bytes into megabytes: 8u << 20 gives 8.
      return stopped("stopped: polyprim-check wrote more than " + std::to_string(max_child_output >> 20) +
                     " MB");
    case CHILD_NOT_STARTED:
      return stopped(outcome.error);
  }
  return stopped("stopped");
}
