#include "platform/shell/EndSignals.h"

#include "platform/shell/TypeAhead.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace shell {

namespace {

constexpr int kSignalsEndingTheRun[] = {SIGINT, SIGTERM, SIGHUP};

int gSignalPipe[2] = {-1, -1};
std::atomic<int> gSignalReceived{0};

// What the signals' thread and the shell share.
struct Watch {
  std::mutex mutex;
  std::function<void()> end;  // the run going, if any
  bool held = false;          // a signal came while no run went
  std::function<void(int)> endProcess;
};

Watch& watch() {
  static Watch* w = new Watch();  // lives for the process: its thread does
  return *w;
}

// Only what is safe in a handler: the number goes into the pipe; a full pipe already says enough.
void onSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  (void)!::write(gSignalPipe[1], &number, 1);
  errno = saved;
}

void endByDefault(int signal) {
  TypeAhead::restoreFoundTerminal();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // Ignored by whoever started the process: end all the same.
  std::_Exit(128 + signal);
}

std::atomic<double> gPatience{EndSignals::kPatienceSeconds};

void heard(int signal) {
  Watch& w = watch();
  std::function<void()> end;
  {
    std::lock_guard lock(w.mutex);
    if (gSignalReceived.load() == 0) gSignalReceived = signal;
    // The run ends as `quit` ends it.
    end = std::move(w.end);
    w.end = nullptr;
    // No run going: the program ends already (a second signal while it keeps what it keeps), or it
    // has not begun its run yet, which the signal ends as soon as it starts.
    if (!end) w.held = true;
  }
  if (end) {
    end();
    return;
  }
  // Either way the end is given the time to finish, and no more.
  std::this_thread::sleep_for(std::chrono::duration<double>(gPatience.load()));
  std::function<void(int)> endProcess;
  {
    std::lock_guard lock(w.mutex);
    endProcess = w.endProcess;
  }
  (endProcess ? endProcess : endByDefault)(signal);
  // Only a test's end comes back here.
  std::lock_guard lock(w.mutex);
  w.held = false;
}

void readSignals() {
  for (;;) {
    unsigned char number = 0;
    const ssize_t n = ::read(gSignalPipe[0], &number, 1);
    if (n == 1) {
      heard(number);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

void EndSignals::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (::pipe2(gSignalPipe, O_CLOEXEC) != 0) return;
    ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    std::thread(readSignals).detach();
    struct sigaction caught {};
    caught.sa_handler = onSignal;
    sigemptyset(&caught.sa_mask);
    // Whatever system call a thread was in goes on: the program's writes are not cut short by it.
    caught.sa_flags = SA_RESTART;
    for (int signal : kSignalsEndingTheRun) {
      struct sigaction before {};
      ::sigaction(signal, nullptr, &before);
      // A signal the starter asked to ignore (nohup) stays ignored.
      if (before.sa_handler == SIG_IGN) continue;
      ::sigaction(signal, &caught, nullptr);
    }
  });
}

void EndSignals::watchRun(std::function<void()> end) {
  Watch& w = watch();
  std::function<void()> now;
  {
    std::lock_guard lock(w.mutex);
    if (end && w.held) {
      // A signal came before the run: it ends the run at once.
      w.held = false;
      now = std::move(end);
    } else {
      w.end = std::move(end);
    }
  }
  if (now) now();
}

int EndSignals::received() { return gSignalReceived.load(); }

bool EndSignals::heldForTesting() {
  Watch& w = watch();
  std::lock_guard lock(w.mutex);
  return w.held;
}

void EndSignals::setEndForTesting(std::function<void(int signal)> end, double patienceSeconds) {
  Watch& w = watch();
  std::lock_guard lock(w.mutex);
  gPatience = end ? patienceSeconds : kPatienceSeconds;
  w.endProcess = std::move(end);
}

}  // namespace shell
