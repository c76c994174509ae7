// Ctrl+C, a logout and a closed terminal end the shell's run as `quit` does, from a handler that
// only writes into a pipe; a signal while no run goes (the program ending, or not yet running its
// shell) ends the next run at once and the process only once its patience is spent.
#include "platform/foundation/RunLoop.h"
#include "platform/shell/EndSignals.h"
#include "platform/shell/Shell.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <istream>
#include <sstream>
#include <thread>

namespace {

// An input that never ends by itself, as a person who types nothing.
class SilentInput {
 public:
  SilentInput() {
    EXPECT_EQ(::pipe(fds_), 0);
    buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fds_[0], std::ios::in);
    stream_ = std::make_unique<std::istream>(buffer_.get());
  }
  ~SilentInput() { ::close(fds_[1]); }
  std::istream& stream() { return *stream_; }

 private:
  int fds_[2] = {-1, -1};
  std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> buffer_;
  std::unique_ptr<std::istream> stream_;
};

// Runs the shell on an input that stays silent; false when nothing ended the run within a minute
// (it is then ended, as a window's close ends it).
bool endedWithinAMinute(shell::Shell& shell, SilentInput& input) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::atomic<bool> returned{false};
  auto& loop = foundation::RunLoop::main();
  std::thread watchdog([&] {
    while (!returned && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!returned) loop.post([&shell] { shell.requestQuit(); });
  });
  EXPECT_EQ(shell.run(input.stream(), false), 0);
  returned = true;
  watchdog.join();
  return std::chrono::steady_clock::now() < deadline;
}

TEST(EndSignals, EachEndingSignalEndsTheRunAsQuitDoesAndOnlyAWaitingOneEndsTheProcess) {
  testing_support::UiSandbox ui;
  std::atomic<int> ended{0};
  constexpr double kPatience = 1;
  shell::EndSignals::setEndForTesting([&](int signal) { ended = signal; }, kPatience);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ended = 0;
    std::ostringstream out;
    shell::Shell shell(out);
    shell.setPrintAfterEachCommandForTesting(false);
    SilentInput input;
    // Raised once the run goes, as a person's Ctrl+C comes.
    foundation::RunLoop::main().post([signal] { ::kill(::getpid(), signal); });
    EXPECT_TRUE(endedWithinAMinute(shell, input));
    EXPECT_NE(shell::EndSignals::received(), 0);
    // The run ended and the process was not ended: the program's own end runs now.
    EXPECT_EQ(ended.load(), 0);
  }

  // A signal while no run goes (the program ending): the process ends only after the patience,
  // and a run started meanwhile ends at once.
  ::kill(::getpid(), SIGTERM);
  const auto sent = std::chrono::steady_clock::now();
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  SilentInput input;
  const auto deadline = sent + std::chrono::seconds(60);
  // The signal reaches its thread first.
  while (!shell::EndSignals::heldForTesting() && ended.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(endedWithinAMinute(shell, input)) << "the held signal did not end the run";
  while (ended.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ended.load(), SIGTERM);
  EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::duration<double>(kPatience));
  shell::EndSignals::setEndForTesting(nullptr, 0);
}

}  // namespace
