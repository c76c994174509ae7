#pragma once

#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace program_support {

// Where a run's log goes: with its output (the tests read what it logged), or to its file in the
// home folder, as when a person starts the program.
enum class Log { WithOutput, InHome };

// Runs tvapp to its end (`seconds` at most, then it is killed and the answer is -2: only a guard
// against a hang); its standard output and error go to `outputFile`.
inline int runTvapp(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment,
                    const std::string& outputFile, int seconds = 180, Log log = Log::WithOutput) {
  std::string program = testing_support::binaryDir() + "/app/tvapp";
  if (log == Log::WithOutput) args.insert(args.begin(), "--log-stderr");
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's own sanitizer settings first: the first of two same-named variables wins.
  std::vector<std::string> envStrings = extraEnvironment;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // A loaded machine (the whole suite in parallel, sanitizers on) slows the launch a lot.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

}  // namespace program_support
