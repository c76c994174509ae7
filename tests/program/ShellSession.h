#pragma once

#include "program/RunTvapp.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

#include "platform/foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace program_support {

// tvapp driven line by line: the shell reads a named pipe and echoes each line as it runs it, so
// the echo of a comment line after a command says the command is done.
class Session {
 public:
  Session(const testing_support::TempDir& dir, std::vector<std::string> args) {
    pipe_ = dir.file("commands");
    output_ = dir.file("output.txt");
    ::mkfifo(pipe_.c_str(), 0600);
    // A program that ended must fail the case, not end the test with a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
    args.insert(args.begin(), {testing_support::binaryDir() + "/app/tvapp", "--log-stderr", "--script", pipe_});
    pid_ = testing_support::spawn(args, leakCheckedEnvironment(), output_);
    // The program opens the pipe for reading first thing; until then a writer cannot open it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (writer_ < 0 && std::chrono::steady_clock::now() < deadline && alive()) {
      writer_ = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (writer_ >= 0) ::fcntl(writer_, F_SETFL, 0);
  }
  ~Session() {
    if (writer_ >= 0) ::close(writer_);
    // The end of the commands ends the program; a hung one is killed, with what it started.
    if (pid_ > 0 && !waitForExit(30)) testing_support::endGroup(pid_);
  }
  // Whether the program ended within `seconds`, polled.
  bool waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (alive() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !alive();
  }
  bool started() const { return writer_ >= 0; }
  bool alive() {
    if (status_ >= 0) return false;
    // Once it has ended, what it left running goes too.
    if (auto status = testing_support::collectIfEnded(pid_)) {
      status_ = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
      return false;
    }
    return true;
  }
  // Runs the lines; what the program wrote meanwhile, or none when it did not finish them within
  // `seconds` (or ended).
  std::optional<std::string> run(const std::string& lines, double seconds) {
    const std::string mark = "# done " + std::to_string(++marks_);
    std::string text = lines;
    if (!text.empty() && text.back() != '\n') text += "\n";
    text += mark + "\n";
    if (::write(writer_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const std::string echo = "> " + mark + "\n";
    std::string pending;
    while (std::chrono::steady_clock::now() < deadline) {
      pending += unread();
      if (auto at = pending.find(echo); at != std::string::npos) {
        // What came after the echo belongs to the next lines.
        carry_ = pending.substr(at + echo.size());
        return pending.substr(0, at);
      }
      if (!alive()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    carry_ = pending;
    return std::nullopt;
  }
  std::string output() const {
    std::string text;
    foundation::paths::readFile(output_, text);
    return text;
  }
  int status() { return alive() ? -1 : status_; }
  pid_t pid() const { return pid_; }

 private:
  // What the program wrote since the last look.
  std::string unread() {
    std::string text = std::move(carry_);
    carry_.clear();
    std::ifstream file(output_, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(read_));
    std::string more((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    read_ += more.size();
    return text + more;
  }

  std::string pipe_, output_;
  pid_t pid_ = -1;
  int writer_ = -1;
  int status_ = -1;
  int marks_ = 0;
  size_t read_ = 0;
  std::string carry_;
};

}  // namespace program_support
