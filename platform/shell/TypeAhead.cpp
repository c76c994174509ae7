#include "platform/shell/TypeAhead.h"

#include <unistd.h>

#include <csignal>

namespace shell {

namespace {

// The terminal as the shell found it, put back by a signal that ends the program at once while a
// command runs (Ctrl+\), or a person's terminal would stay without echo after it. Ctrl+C, a logout
// and a closed terminal end the program as `quit` does (EndSignals), which puts it back itself.
int gTerminal = -1;
termios gSaved{};
constexpr int kEndingSignals[] = {SIGQUIT};
struct sigaction gBefore[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void restoreAndEnd(int signal) {
  if (gTerminal >= 0) ::tcsetattr(gTerminal, TCSANOW, &gSaved);
  for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    if (kEndingSignals[i] == signal) ::sigaction(signal, &gBefore[i], nullptr);
  ::raise(signal);
}

}  // namespace

TypeAhead::TypeAhead(int fd) : fd_(fd) {
  if (!::isatty(fd) || ::tcgetattr(fd, &saved_) != 0 || gTerminal >= 0) return;
  active_ = true;
  gTerminal = fd;
  gSaved = saved_;
  struct sigaction restore {};
  restore.sa_handler = restoreAndEnd;
  sigemptyset(&restore.sa_mask);
  for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    ::sigaction(kEndingSignals[i], &restore, &gBefore[i]);
}

void TypeAhead::restoreFoundTerminal() {
  if (gTerminal >= 0) ::tcsetattr(gTerminal, TCSANOW, &gSaved);
}

void TypeAhead::restore() {
  if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
}

TypeAhead::~TypeAhead() {
  if (!active_) return;
  restore();
  for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    ::sigaction(kEndingSignals[i], &gBefore[i], nullptr);
  gTerminal = -1;
}

void TypeAhead::commandStarts() {
  if (!active_) return;
  termios quiet = saved_;
  quiet.c_lflag &= ~tcflag_t(ECHO | ECHONL);
  ::tcsetattr(fd_, TCSANOW, &quiet);
}

std::string TypeAhead::takeTyped() {
  if (!active_) return {};
  // Out of line mode the terminal hands over what it holds, a line not yet ended included, at once.
  termios raw = saved_;
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  std::string typed;
  if (::tcsetattr(fd_, TCSANOW, &raw) == 0) {
    char chunk[256];
    ssize_t n;
    while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) typed.append(chunk, size_t(n));
  }
  ::tcsetattr(fd_, TCSANOW, &saved_);
  return typed;
}

}  // namespace shell
