// A person at a terminal types the next command while one runs: the terminal does not draw it into
// what the command prints, and the shell draws it after the prompt, whole, when its turn comes.
#include "platform/shell/Shell.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <atomic>
#include <chrono>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace {

// A terminal of its own: the shell reads and prints on its slave side; the test types and reads on
// its master side, as the terminal's window would.
class Terminal {
 public:
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char chunk[512];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        screen_.append(chunk, size_t(n));
      }
    });
  }
  ~Terminal() {
    stop_ = true;
    reader_.join();
    ::close(slave_);
    ::close(master_);
  }
  int slave() const { return slave_; }
  // Keys typed at the terminal.
  void type(const std::string& keys) { EXPECT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // What the terminal shows, its line ends as the shell meant them.
  std::string screen() {
    std::lock_guard lock(mutex_);
    std::string shown;
    for (char c : screen_)
      if (c != '\r') shown += c;
    return shown;
  }
  // Waits until the terminal has taken what was just typed: a write to the master side reaches the
  // line discipline through the kernel's work queue, late on a busy machine. Polling the slave side
  // runs that work when nothing is readable yet, and the lines typed whole are counted as readable
  // once they have arrived (a line not yet ended is not counted in line mode).
  void waitUntilTaken(const std::string& keys) {
    const size_t lines = keys.rfind('\n') == std::string::npos ? 0 : keys.rfind('\n') + 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int queued = 0;
    do {
      pollfd p{slave_, POLLIN, 0};
      ::poll(&p, 1, 0);
      if (::ioctl(slave_, TIOCINQ, &queued) != 0) return;
      if (size_t(queued) >= lines) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << "the terminal did not take " << keys;
  }
  bool showsWithin(const std::string& text, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (screen().find(text) == std::string::npos)
      if (std::chrono::steady_clock::now() > until)
        return false;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string screen_;
};

TEST(TypeAhead, ALineTypedWhileACommandRunsIsDrawnWholeAtItsTurn) {
  testing_support::UiSandbox sandbox;
  Terminal terminal;
  __gnu_cxx::stdio_filebuf<char> inBuffer(::dup(terminal.slave()), std::ios::in);
  __gnu_cxx::stdio_filebuf<char> outBuffer(::dup(terminal.slave()), std::ios::out);
  std::istream in(&inBuffer);
  std::ostream out(&outBuffer);
  // A command that runs while the person types: `open` prints a long answer in two parts, and in
  // between the keys of the next line reach the terminal.
  int opened = 0;
  shell::Hooks hooks;
  hooks.open = [&](const std::string& name, const Json&) {
    out << "first part of the answer\n" << std::flush;
    const std::string keys = ++opened == 1 ? "tap menu_toggle\nopen 二\n" : "tap menu_tog";
    terminal.type(keys);
    // What the terminal does with the keys is done before the command's answer goes on.
    terminal.waitUntilTaken(keys);
    out << "second part of the answer\n" << std::flush;
    return "no screen " + name;
  };
  shell::Shell shell(out, hooks);
  shell.setPrintAfterEachCommandForTesting(false);
  shell.setPrompt("tvapp> ");
  shell.setTerminal(terminal.slave());
  termios before{};
  ASSERT_EQ(::tcgetattr(terminal.slave(), &before), 0);
  // The person types the first command at the prompt, finishes the line they began while the
  // second command ran after its prompt, and quits at the prompt after it.
  // (Lost on the way, it quits, so that the test ends and says what the terminal showed.)
  const auto giveUp = [&] { terminal.type("\nquit\n"); };
  std::thread person([&] {
    if (!terminal.showsWithin("tvapp> ", 20)) return giveUp();
    terminal.type("open 一\n");
    if (!terminal.showsWithin("open: no screen 二\ntvapp> tap menu_tog", 20)) return giveUp();
    terminal.type("gle\n");
    if (!terminal.showsWithin("open: no screen 二\ntvapp> tap menu_toggle\ntap: nothing on screen shows "
                              "\"menu_toggle\"\ntvapp> ",
                              20))
      return giveUp();
    terminal.type("quit\n");
  });
  shell.run(in, false);
  person.join();
  ASSERT_TRUE(terminal.showsWithin("tvapp> quit\n", 20)) << terminal.screen();
  const std::string screen = terminal.screen();
  const std::string expected =
      "tvapp> open 一\nfirst part of the answer\nsecond part of the answer\nopen: no screen 一\n"
      "tvapp> tap menu_toggle\ntap: nothing on screen shows \"menu_toggle\"\n"
      "tvapp> open 二\nfirst part of the answer\nsecond part of the answer\nopen: no screen 二\n"
      "tvapp> tap menu_toggle\ntap: nothing on screen shows \"menu_toggle\"\n"
      "tvapp> quit\n";
  EXPECT_EQ(screen.substr(0, expected.size()), expected) << screen;
  // The terminal is left as it was found: it draws what is typed.
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// A window closed while the person's line is open ends that line before the program goes: what the
// terminal prints next (the shell's own prompt) starts a line of its own. A line the person ended
// gets no second end.
TEST(TypeAhead, AWindowClosedAtThePromptEndsTheProgramsLine) {
  struct Case {
    const char* typed;
    bool windowCloses;
    const char* shown;
  };
  const Case cases[] = {
      {"", true, "tvapp> \n"},
      {"tap 新闻", true, "tvapp> tap 新闻\n"},
      {"quit\n", false, "tvapp> quit\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    testing_support::UiSandbox sandbox;
    Terminal terminal;
    __gnu_cxx::stdio_filebuf<char> inBuffer(::dup(terminal.slave()), std::ios::in);
    std::istream in(&inBuffer);
    __gnu_cxx::stdio_filebuf<char> outBuffer(::dup(terminal.slave()), std::ios::out);
    std::ostream out(&outBuffer);
    shell::Shell shell(out);
    shell.setPrintAfterEachCommandForTesting(false);
    shell.setPrompt("tvapp> ");
    shell.setTerminal(terminal.slave());
    auto& loop = foundation::RunLoop::main();
    std::thread person([&] {
      if (terminal.showsWithin("tvapp> ", 20)) {
        terminal.type(c.typed);
        // The terminal draws the keys before the window closes.
        if (terminal.showsWithin(std::string("tvapp> ") + c.typed, 20) && !c.windowCloses) return;
      }
      loop.post([&shell] { shell.requestQuit(); });
    });
    shell.run(in, false);
    person.join();
    // The shell's prompt after the program.
    out << "bash$ " << std::flush;
    ASSERT_TRUE(terminal.showsWithin("bash$ ", 20)) << terminal.screen();
    EXPECT_EQ(terminal.screen(), std::string(c.shown) + "bash$ ");
  }
}

}  // namespace
