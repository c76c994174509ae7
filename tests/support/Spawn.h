#pragma once

// Starting a program from a test: its arguments, extra environment variables first (the first of
// two same-named variables wins), its output and standard input. The program leads a process group
// of its own, so that the test ends what it started whole: the program and whatever it started in
// turn (a web process, a display server, a child forked for a library), which would otherwise
// outlive the test, parentless.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

// Starts a program with extra environment variables, in a process group of its own; its output goes
// to `outputFile` (or nowhere), its standard input reads `stdinFd` when given; it starts in `folder`
// when given.
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment,
                   const std::string& outputFile, int stdinFd = -1, const std::string& folder = {}) {
  std::vector<std::string> argStrings = args;
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = extraEnvironment;
  for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = outputFile.empty() ? "/dev/null" : outputFile;
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  if (stdinFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argStrings[0].c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The wait status of a program started by spawn once it has ended (-1 when it was collected
// before), after ending what it left running in its group; none while it runs. It is looked at
// before it is collected: until then its id stays its group's, and no other group can have it.
inline std::optional<int> collectIfEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return -1;
  if (info.si_pid != pid) return std::nullopt;
  ::kill(-pid, SIGKILL);
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

// Ends a program started by spawn, with everything of its group, and collects it; its wait status
// (-1 when it was collected before). `signal` goes to the program alone first (SIGTERM: the way it
// ends when asked), for up to `seconds`.
inline int endGroup(pid_t pid, int signal = SIGKILL, double seconds = 10) {
  if (signal != SIGKILL) {
    ::kill(pid, signal);
    for (int i = 0; i < seconds * 50; ++i) {
      if (auto status = collectIfEnded(pid)) return *status;
      ::usleep(20000);
    }
  }
  ::kill(-pid, SIGKILL);
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

// The wait status of a program started by spawn once it has ended, polled for up to `seconds` (a
// loaded machine slows a program's end a lot); past that it is ended with its group and none is
// answered.
inline std::optional<int> waitForEnd(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto status = collectIfEnded(pid)) return status;
    ::usleep(20000);
  }
  endGroup(pid);
  return std::nullopt;
}

}  // namespace testing_support
