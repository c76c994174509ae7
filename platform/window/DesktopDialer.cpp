#include "platform/window/DesktopDialer.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>

extern char** environ;

namespace window {

namespace {

// The scheme whose handler the desktop is asked for.
constexpr const char* kTelephoneScheme = "x-scheme-handler/tel";
// How long the query is given: it reads a few files.
constexpr auto kQueryBound = std::chrono::seconds(5);
constexpr auto kLookInterval = std::chrono::milliseconds(10);
// How often an opener that ran on past its bound is looked at again until it ends.
constexpr auto kReapInterval = std::chrono::milliseconds(100);

struct Ran {
  bool ended = false;
  int status = -1;
  std::string output;
  pid_t running = -1;  // the program, still running when the bound passed
};

// Runs a program with its arguments as they are (no shell reads them), its input empty, its
// errors dropped, its output read when asked; waits for its end within the bound.
Ran run(const std::vector<std::string>& args, std::chrono::steady_clock::duration bound, bool readOutput) {
  Ran ran;
  int pipeFds[2] = {-1, -1};
  if (readOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return ran;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (readOutput)
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (readOutput) ::close(pipeFds[1]);
  if (started != 0) {
    if (readOutput) ::close(pipeFds[0]);
    return ran;
  }
  if (readOutput) ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (true) {
    if (readOutput) {
      char buffer[256];
      ssize_t n = 0;
      while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        if (ran.output.size() < 4096) ran.output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ran.ended = true;
      ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ran.running = pid;
      break;
    }
    std::this_thread::sleep_for(kLookInterval);
  }
  if (readOutput) {
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
      if (ran.output.size() < 4096) ran.output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
  }
  return ran;
}

// What the desktop answers: whether it has a handler, whether the handler took the address, and
// the opener when it runs on.
struct Dialled {
  ui::OpenResult result = ui::OpenResult::NoProgram;
  pid_t running = -1;
};

Dialled dialOnDesktop(const DesktopDialer::Programs& programs, const std::string& desktopAddress) {
  // The handler is looked for first: an opener without one falls back on guesses of its own (a
  // browser), which would show the person an error page for a number.
  const Ran query = run({programs.query, "query", "default", kTelephoneScheme}, kQueryBound, true);
  if (query.running > 0) {
    // A lookup that hangs has answered nothing; it is not left behind.
    ::kill(query.running, SIGKILL);
    ::waitpid(query.running, nullptr, 0);
  }
  bool named = false;
  for (char c : query.output) named = named || !std::isspace(static_cast<unsigned char>(c));
  if (!query.ended || query.status != 0 || !named) return {};
  // The address begins with "tel:", so the opener can never read it as an option of its own.
  const Ran open = run({programs.open, desktopAddress}, programs.openBound, false);
  if (open.running > 0) return {ui::OpenResult::Opened, open.running};
  return {open.ended && open.status == 0 ? ui::OpenResult::Opened : ui::OpenResult::Failed};
}

}  // namespace

// The dials under way, each on a thread of its own, waited for when the dialer ends.
struct DesktopDialer::Work {
  std::mutex mutex;
  std::vector<std::thread> threads;
  std::atomic<bool> ending = false;
};

namespace {

// An opener that runs on is the handler itself, which took the number: it is reaped when it ends,
// so that no finished child stays behind, or left to the system when the dialer ends first.
void reapWhenEnded(pid_t pid, const std::atomic<bool>& ending) {
  while (!ending) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(kReapInterval);
  }
}

}  // namespace

DesktopDialer::DesktopDialer() : DesktopDialer(Programs{}) {}

DesktopDialer::DesktopDialer(Programs programs) : programs_(std::move(programs)), work_(std::make_shared<Work>()) {}

DesktopDialer::~DesktopDialer() {
  work_->ending = true;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(work_->mutex);
    threads.swap(work_->threads);
  }
  for (auto& t : threads) t.join();
}

std::optional<std::string> DesktopDialer::desktopAddress(std::string_view address) {
  std::string_view number = address;
  if (number.size() < 4 || (number.substr(0, 4) != "tel:" && number.substr(0, 4) != "TEL:")) return std::nullopt;
  number.remove_prefix(4);
  if (number.substr(0, 2) == "//") number.remove_prefix(2);
  const std::string kept = foundation::telephoneNumber(number);
  if (kept.empty()) return std::nullopt;
  return "tel:" + kept;
}

void DesktopDialer::dial(const std::string& address, std::function<void(ui::OpenResult)> done) {
  auto poster = foundation::RunLoop::main().poster();
  const auto handed = desktopAddress(address);
  if (!handed) {
    foundation::log::info("a telephone number that is not digits alone is not handed to the desktop");
    poster.post([done = std::move(done)] { done(ui::OpenResult::Failed); });
    return;
  }
  std::lock_guard lock(work_->mutex);
  work_->threads.emplace_back([programs = programs_, handed = *handed, poster, done = std::move(done),
                               work = work_.get()]() mutable {
    const Dialled dialled = dialOnDesktop(programs, handed);
    poster.post([result = dialled.result, done = std::move(done)] {
      foundation::log::info(result == ui::OpenResult::Opened      ? "a telephone number went to the desktop's dialer"
                            : result == ui::OpenResult::NoProgram ? "the desktop has no program for telephone numbers"
                                                                  : "the desktop's dialer did not take the number");
      done(result);
    });
    if (dialled.running > 0) reapWhenEnded(dialled.running, work->ending);
  });
}

}  // namespace window
