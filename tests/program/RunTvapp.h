#pragma once

#include "support/Spawn.h"
#include "support/TempDir.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace program_support {

// Where a run's log goes: with its output (the tests read what it logged), or to its file in the
// home folder, as when a person starts the program.
enum class Log { WithOutput, InHome };

// Runs tvapp to its end (`seconds` at most, then it is killed and the answer is -2: only a guard
// against a hang); its standard output and error go to `outputFile`. What it started and left
// running is ended with it.
inline int runTvapp(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment,
                    const std::string& outputFile, int seconds = 180, Log log = Log::WithOutput) {
  std::string program = testing_support::binaryDir() + "/app/tvapp";
  if (log == Log::WithOutput) args.insert(args.begin(), "--log-stderr");
  args.insert(args.begin(), program);
  const pid_t pid = testing_support::spawn(args, extraEnvironment, outputFile);
  if (pid < 0) return -1;
  // A loaded machine (the whole suite in parallel, sanitizers on) slows the launch a lot.
  const auto status = testing_support::waitForEnd(pid, seconds);
  if (!status) return -2;
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : -3;
}

// What the shell printed after the echo of a script line, up to the next command.
inline std::string shownAfter(const std::string& output, const std::string& line) {
  auto at = output.find("> " + line + "\n");
  if (at == std::string::npos) return {};
  auto end = output.find("\n> ", at + 1);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace program_support
