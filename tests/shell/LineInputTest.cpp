// A run that ends takes its reader with it: what the person types afterwards, and what the input
// had already brought but the run did not read, goes to whoever reads the input next, once.
#include "platform/foundation/RunLoop.h"
#include "platform/shell/Shell.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the shell prints, readable while it prints (its reader thread prints the prompt).
class Transcript : public std::streambuf {
 public:
  bool showsWithin(const std::string& text, std::chrono::seconds most) {
    std::unique_lock lock(mutex_);
    return grew_.wait_for(lock, most, [&] { return text_.find(text) != std::string::npos; });
  }

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char one = char(c);
    xsputn(&one, 1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mutex_);
    text_.append(s, size_t(n));
    grew_.notify_all();
    return n;
  }

 private:
  std::mutex mutex_;
  std::condition_variable grew_;
  std::string text_;
};

void send(int fd, const std::string& text) { ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size())); }

// The pipe's reading end behind a stream, as the program reads its input.
struct Input {
  const char* name;
  std::istream& (*open)(int readEnd);
  void (*close)();
};

std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> gBuffer;
std::unique_ptr<std::istream> gStream;
int gStandardInput = -1;

const Input kInputs[] = {
    {"a stream over a descriptor",
     [](int readEnd) -> std::istream& {
       gBuffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(readEnd, std::ios::in);
       gStream = std::make_unique<std::istream>(gBuffer.get());
       return *gStream;
     },
     [] {
       gStream.reset();
       gBuffer.reset();
     }},
    {"standard input, read through C's stdio",
     [](int readEnd) -> std::istream& {
       gStandardInput = ::dup(STDIN_FILENO);
       ::dup2(readEnd, STDIN_FILENO);
       ::close(readEnd);
       std::clearerr(stdin);
       std::cin.clear();
       return std::cin;
     },
     [] {
       ::dup2(gStandardInput, STDIN_FILENO);
       ::close(gStandardInput);
       std::clearerr(stdin);
       std::cin.clear();
     }},
};

TEST(LineInput, ARunEndedAnyWayLeavesWhatItDidNotReadToTheNextRun) {
  for (const auto& kind : kInputs) {
    SCOPED_TRACE(kind.name);
    testing_support::UiSandbox ui;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::istream& in = kind.open(fds[0]);
    Transcript transcript;
    std::ostream out(&transcript);
    std::vector<std::string> opened;
    shell::Hooks hooks;
    shell::Shell* running = nullptr;
    hooks.open = [&](const std::string& name, const Json&) {
      opened.push_back(name);
      // A window closed while a command runs.
      if (name == "一") running->requestQuit();
      return "no screen " + name;
    };
    shell::Shell shell(out, hooks);
    running = &shell;
    shell.setPrintAfterEachCommandForTesting(false);
    shell.setPrompt("tvapp> ");

    // Both lines come in one read: the second stays in the input's buffer as the run ends.
    send(fds[1], "open 一\nopen 二\n");
    shell.run(in, false);
    EXPECT_EQ(opened, (std::vector<std::string>{"一"}));

    // The next run reads it from there, and ends (a window closed) while its reader waits for a line.
    auto& loop = foundation::RunLoop::main();
    std::thread person([&] {
      if (transcript.showsWithin("open: no screen 二\ntvapp> ", std::chrono::seconds(60)))
        loop.post([&shell] { shell.requestQuit(); });
      else
        send(fds[1], "quit\n");
    });
    shell.run(in, false);
    person.join();
    EXPECT_EQ(opened, (std::vector<std::string>{"一", "二"}));

    // A line typed now is the next run's: no reader of the run before takes it.
    send(fds[1], "open 三\n");
    ::close(fds[1]);
    shell.run(in, false);
    EXPECT_EQ(opened, (std::vector<std::string>{"一", "二", "三"}));
    kind.close();
  }
}

}  // namespace
