#include "platform/webengine/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace webengine {

foundation::Result<std::string> PrivateDisplay::start(const std::function<bool(const std::string&)>& nameDisplay,
                                                      std::function<void()> ended) {
  // No display: a private virtual one, ended with the program.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return foundation::Error{"no pipe for the virtual display"};
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return foundation::Error{"the virtual display cannot be started"};
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    close(fds[0]);
    // The display's end of the pipe stays open across exec.
    fcntl(fds[1], F_SETFD, 0);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    // The pages are drawn off the screen, in memory: the screen is a phone's (the size the pages'
    // scripts read), and the display does without GLX, whose software renderer alone held some 50
    // MB in the display's process (the engine draws through EGL, not GLX).
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "375x667x24", "-extension", "GLX", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  server_ = pid;
  const std::string number = readNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    end(SIGTERM);
    return foundation::Error{"the virtual display (Xvfb) did not start"};
  }
  const std::string name = ":" + number;
  // The engine's web processes find their display in the environment they inherit (they end
  // without one); the engine's own connection is given the name directly.
  if (!nameDisplay || !nameDisplay(name)) {
    end(SIGTERM);
    return foundation::Error{"the web pages cannot be given the virtual display " + name};
  }
  name_ = name;
  ended_ = std::move(ended);
  watch_ = g_child_watch_add(
      server_,
      [](GPid, gint, gpointer display) {
        auto* self = static_cast<PrivateDisplay*>(display);
        // GLib has reaped it.
        self->server_ = -1;
        self->watch_ = 0;
        if (self->ended_) self->ended_();
      },
      this);
  return name;
}

std::string PrivateDisplay::readNumber(int fd) {
  std::string number;
  pollfd p{fd, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&p, 1, 200) > 0) {
      char buf[32];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, size_t(n));
      if (number.find('\n') != std::string::npos) break;
    }
  }
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  return number;
}

void PrivateDisplay::end(int signal) {
  unwatch();
  if (server_ <= 0) return;
  kill(server_, signal);
  waitpid(server_, nullptr, 0);
  server_ = -1;
}

void PrivateDisplay::unwatch() {
  if (watch_) g_source_remove(watch_);
  watch_ = 0;
}

}  // namespace webengine
