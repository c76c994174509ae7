#pragma once

// A desktop for the window tests: an X server of its own (Xvfb on a free display), tools that move
// the pointer and type as a person does (xdotool), the window's pixels read back from the X server,
// and tvapp started in it with a pipe to its standard input.
#include "support/Spawn.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace desktop_session {

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether a program is on the search path.
inline bool haveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= list.size()) {
    size_t to = list.find(':', from);
    if (to == std::string::npos) to = list.size();
    if (::access((list.substr(from, to - from) + "/" + name).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

using testing_support::spawn;

// Waits for a program started by spawn to end; its exit status, -2 after the time-out (it is then
// killed, with its group). What it left running in its group is ended with it, unless `leftBehind`
// is wanted (a desktop tool that stays to serve, as xclip does the clipboard it was given).
inline int waitExit(pid_t pid, double seconds, bool leftBehind = false) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (true) {
    if (leftBehind) {
      if (::waitpid(pid, &status, WNOHANG) != 0) break;
    } else if (auto ended = testing_support::collectIfEnded(pid)) {
      status = *ended;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      testing_support::endGroup(pid);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// An X server of its own on a free display, gone with this object.
class XServer {
 public:
  bool start(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    // Xvfb picks a free display and writes its number to the descriptor.
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
                 {}, "");
    ::close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~XServer() {
    // What the desktop's tools left serving goes first, then the server.
    for (pid_t tool : tools_) ::kill(-tool, SIGKILL);
    if (pid_ > 0) testing_support::endGroup(pid_, SIGTERM);
  }
  const std::string& display() const { return display_; }
  std::string environment() const { return "DISPLAY=" + display_; }

  // Runs xdotool with the arguments; its output.
  std::string xdotool(const std::vector<std::string>& args, const std::string& outputFile) const {
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = spawn(all, {environment()}, outputFile);
    if (pid <= 0) return {};
    waitExit(pid, 20);
    return readText(outputFile);
  }

  // Runs a program of the desktop (xclip, xprop) on this display; its output. What it leaves
  // serving (xclip the clipboard) stays until the server ends.
  std::string run(const std::vector<std::string>& args, const std::string& outputFile) {
    const pid_t pid = spawn(args, {environment()}, outputFile);
    if (pid <= 0) return {};
    tools_.push_back(pid);
    waitExit(pid, 20, true);
    return readText(outputFile);
  }

  // The pixels of a window as RGBA rows, read from the server (what is on the screen).
  std::vector<uint8_t> capture(unsigned long windowId, int& width, int& height) const;
  // What a window manager sends when the window's close button is pressed.
  void askToClose(unsigned long windowId) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::vector<pid_t> tools_;  // the groups of the tools run
};

// tvapp in a window: commands go to its standard input, its output to a file (its log to the file
// in its home folder, so the output holds the shell's alone).
class App {
 public:
  bool start(const std::vector<std::string>& args, const std::vector<std::string>& environment,
             const std::string& outputFile) {
    outputFile_ = outputFile;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    std::vector<std::string> all = {testing_support::binaryDir() + "/app/tvapp"};
    all.insert(all.end(), args.begin(), args.end());
    // The child reads the pipe as its standard input (dup2 clears close-on-exec on the copy).
    pid_ = spawn(all, environment, outputFile, fds[0]);
    ::close(fds[0]);
    input_ = fds[1];
    return pid_ > 0;
  }
  ~App() {
    closeInput();
    if (pid_ > 0) testing_support::endGroup(pid_);
  }
  void send(const std::string& line) {
    const std::string text = line + "\n";
    if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
  }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  std::string output() const { return readText(outputFile_); }
  // Waits until the output holds `text` after `from`; where it starts, or none.
  std::optional<size_t> waitForOutput(const std::string& text, double seconds, size_t from = 0) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
      const std::string all = output();
      if (auto at = all.find(text, std::min(from, all.size())); at != std::string::npos) return at;
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Whether it runs; looked at without collecting it, so that waitExit() still learns its status.
  bool running() const {
    siginfo_t info{};
    return pid_ > 0 && ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != pid_;
  }
  int waitExit(double seconds) {
    const int status = desktop_session::waitExit(pid_, seconds);
    pid_ = -1;
    return status;
  }
  // Whether it was started and its exit status has not been taken yet (it may have ended).
  bool started() const { return pid_ > 0; }
  // Ends it as a person's shell does, by `quit`; its exit status (-2 when it did not end within
  // `seconds` and was killed).
  int quit(double seconds) {
    send("quit");
    closeInput();
    return waitExit(seconds);
  }

  // The screen's view tree as the shell prints it now. The shell prints the tree after every
  // command, an unknown one too: the tree printed after one marker, cut out by a second, is the
  // screen once everything sent before it has run (and no earlier command's tree).
  std::string dump(double seconds = 20) {
    const std::string first = "unknown command \"marker-" + std::to_string(++markers_) + "\"";
    const std::string second = "unknown command \"marker-" + std::to_string(++markers_) + "\"";
    const size_t from = output().size();
    send("marker-" + std::to_string(markers_ - 1));
    send("marker-" + std::to_string(markers_));
    const auto end = waitForOutput(second, seconds, from);
    if (!end) return {};
    const std::string all = output();
    const size_t begin = all.find('\n', all.find(first, from));
    if (begin == std::string::npos || begin > *end) return {};
    return all.substr(begin + 1, *end - begin - 1);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int markers_ = 0;
  std::string outputFile_;
};

}  // namespace desktop_session
