#include "platform/webengine/PrivateDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace webengine {

namespace {

// How long a connection waits for a server that is starting, and how long a server may take to
// start.
constexpr auto kServerWait = std::chrono::seconds(30);
constexpr auto kServerStart = std::chrono::seconds(15);

// The server's display number as it writes it on `fd`, or empty when it did not start in time.
std::string readNumber(int fd) {
  std::string number;
  pollfd p{fd, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + kServerStart;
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

// Starts a server: its process and display number, or -1.
std::pair<pid_t, std::string> startServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {-1, {}};
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {-1, {}};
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
  std::string number = readNumber(fds[0]);
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return {-1, {}};
  }
  return {pid, number};
}

sockaddr_un socketAddress(const std::string& number, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + number;
  std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
  return address;
}

socklen_t addressLength(const std::string& number, bool abstract) {
  return socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + std::strlen("/tmp/.X11-unix/X") +
                   number.size() + (abstract ? 0 : 1));
}

// A connection to the server of display `number` (its abstract socket, else its file), or -1.
int connectTo(const std::string& number) {
  for (bool abstract : {true, false}) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_un address = socketAddress(number, abstract);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), addressLength(number, abstract)) == 0) return fd;
    close(fd);
  }
  return -1;
}

bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

struct PrivateDisplay::Relay {
  std::mutex mutex;
  std::condition_variable changed;
  // The server of the moment (-1: none) and its display number; the servers GLib watches.
  pid_t server = -1;
  std::string number;
  std::map<pid_t, guint> watches;
  bool watching = true, stopping = false, starting = false;
  // A connection found no server that takes it: the acceptor starts the next (a server's process
  // ends with the thread that started it, so none is started by a connection's own thread), and
  // how many have been started.
  bool wanted = false;
  uint64_t generation = 0;
  int wake = -1;
  std::function<void()> ended;
  // The relay's own display: its number, its lock file and socket, and what wakes its threads to end.
  std::string own;
  int listener = -1, fileListener = -1, stop = -1;
  std::thread acceptor;
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
  };
  std::list<Connection> connections;

  ~Relay() {
    if (listener >= 0) ::close(listener);
    if (fileListener >= 0) ::close(fileListener);
    if (stop >= 0) ::close(stop);
    if (wake >= 0) ::close(wake);
  }

  // Takes a display number of its own: a lock file no server's start takes it from, and the
  // abstract socket the engine's processes reach first.
  bool open() {
    stop = eventfd(0, EFD_CLOEXEC);
    wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0 || wake < 0) return false;
    for (int n = 100; n < 1000; ++n) {
      const std::string number = std::to_string(n);
      const std::string lock = "/tmp/.X" + number + "-lock";
      int fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
      if (fd < 0) continue;
      char pid[16];
      std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
      const bool written = write(fd, pid, 11) == 11;
      ::close(fd);
      const std::string path = "/tmp/.X11-unix/X" + number;
      int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un address = socketAddress(number, true);
      if (!written || socketFd < 0 || access(path.c_str(), F_OK) == 0 ||
          bind(socketFd, reinterpret_cast<const sockaddr*>(&address), addressLength(number, true)) != 0 ||
          listen(socketFd, 64) != 0) {
        if (socketFd >= 0) ::close(socketFd);
        unlink(lock.c_str());
        continue;
      }
      listener = socketFd;
      own = number;
      // Its file too, for a client that does not look for abstract sockets.
      if (mkdir("/tmp/.X11-unix", 01777) == 0) chmod("/tmp/.X11-unix", 01777);
      const sockaddr_un file = socketAddress(number, false);
      fileListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fileListener >= 0 &&
          (bind(fileListener, reinterpret_cast<const sockaddr*>(&file), addressLength(number, false)) != 0 ||
           listen(fileListener, 64) != 0)) {
        ::close(fileListener);
        fileListener = -1;
      }
      acceptor = std::thread([this] { accept(); });
      return true;
    }
    return false;
  }

  void shut() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    changed.notify_all();
    const uint64_t one = 1;
    if (stop >= 0 && write(stop, &one, sizeof one) < 0) {
      // The threads then end by their connections' own ends.
    }
    if (acceptor.joinable()) acceptor.join();
    for (Connection& c : connections)
      if (c.thread.joinable()) c.thread.join();
    connections.clear();
    if (fileListener >= 0) unlink(("/tmp/.X11-unix/X" + own).c_str());
    if (!own.empty()) unlink(("/tmp/.X" + own + "-lock").c_str());
  }

  // With the mutex held: a server is started where there is none (or the one there no longer takes
  // connections) and none is starting. False where none could be.
  bool ensureServer(std::unique_lock<std::mutex>& lock, bool replace) {
    if (starting) {
      changed.wait(lock, [this] { return !starting || stopping; });
      return server > 0;
    }
    if (server > 0 && !replace) return true;
    if (stopping) return false;
    starting = true;
    lock.unlock();
    auto [pid, started] = startServer();
    lock.lock();
    starting = false;
    if (pid > 0) {
      server = pid;
      number = started;
      ++generation;
      if (watching) watch(pid);
    }
    changed.notify_all();
    return pid > 0;
  }

  // GLib reaps the server on the engine's thread and tells of its end there.
  void watch(pid_t pid) {
    GSource* source = g_child_watch_source_new(pid);
    g_source_set_callback(source, G_SOURCE_FUNC(+[](GPid ended, gint, gpointer data) {
                            auto* relay = static_cast<Relay*>(data);
                            std::function<void()> tell;
                            {
                              std::lock_guard lock(relay->mutex);
                              relay->watches.erase(ended);
                              if (relay->server == ended) relay->server = -1;
                              tell = relay->ended;
                            }
                            if (tell) tell();
                          }),
                          this, nullptr);
    watches[pid] = g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }

  void accept() {
    while (true) {
      pollfd p[4] = {{listener, POLLIN, 0}, {stop, POLLIN, 0}, {wake, POLLIN, 0}, {fileListener, POLLIN, 0}};
      if (poll(p, fileListener >= 0 ? 4 : 3, -1) < 0 && errno != EINTR) return;
      if (p[1].revents) return;
      if (p[2].revents & POLLIN) {
        uint64_t count = 0;
        if (read(wake, &count, sizeof count) < 0) count = 0;
        std::unique_lock lock(mutex);
        if (wanted) {
          wanted = false;
          ensureServer(lock, true);
        }
      }
      const int ready = p[0].revents & POLLIN                        ? listener
                        : fileListener >= 0 && p[3].revents & POLLIN ? fileListener
                                                                     : -1;
      if (ready < 0) continue;
      int client = accept4(ready, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(mutex);
      if (stopping) {
        ::close(client);
        return;
      }
      // The connections that have ended are let go as others come.
      for (auto it = connections.begin(); it != connections.end();) {
        if (!*it->done) {
          ++it;
          continue;
        }
        it->thread.join();
        it = connections.erase(it);
      }
      Connection& c = connections.emplace_back();
      c.thread = std::thread([this, client, done = c.done] {
        relay(client);
        *done = true;
      });
    }
  }

  // Joins one connection to the server of the moment, started anew where it has gone.
  void relay(int client) {
    int upstream = -1;
    {
      std::unique_lock lock(mutex);
      const auto deadline = std::chrono::steady_clock::now() + kServerWait;
      while (!stopping && std::chrono::steady_clock::now() < deadline) {
        if (server > 0 && !starting) {
          upstream = connectTo(number);
          if (upstream >= 0) break;
        }
        // None, or the one there ended and GLib has not yet reaped it (the engine's thread may be
        // the one waiting for this very connection): the next one takes its place.
        const uint64_t seen = generation;
        if (!starting) {
          wanted = true;
          const uint64_t one = 1;
          if (write(wake, &one, sizeof one) < 0) {
            // Already woken.
          }
        }
        changed.wait_for(lock, std::chrono::seconds(1), [&] { return generation != seen || stopping; });
      }
    }
    if (upstream < 0) {
      ::close(client);
      return;
    }
    char buf[65536];
    while (true) {
      pollfd p[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {stop, POLLIN, 0}};
      if (poll(p, 3, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (p[2].revents) break;
      bool open = true;
      for (int i = 0; i < 2 && open; ++i) {
        if (!p[i].revents) continue;
        const ssize_t n = recv(p[i].fd, buf, sizeof buf, 0);
        open = n > 0 && sendAll(i == 0 ? upstream : client, buf, size_t(n));
      }
      if (!open) break;
    }
    ::close(client);
    ::close(upstream);
  }
};

PrivateDisplay::PrivateDisplay() = default;

PrivateDisplay::~PrivateDisplay() { end(SIGTERM); }

foundation::Result<std::string> PrivateDisplay::start(const std::function<bool(const std::string&)>& nameDisplay,
                                                      std::function<void()> ended) {
  if (!relay_) {
    auto relay = std::make_unique<Relay>();
    if (!relay->open()) {
      relay->shut();
      return foundation::Error{"the virtual display cannot be started"};
    }
    const std::string name = ":" + relay->own;
    // The engine's web processes find their display in the environment they inherit (they end
    // without one); the engine's own connection is given the name directly.
    if (!nameDisplay || !nameDisplay(name)) {
      relay->shut();
      return foundation::Error{"the web pages cannot be given the virtual display " + name};
    }
    relay_ = std::move(relay);
    name_ = name;
  }
  std::unique_lock lock(relay_->mutex);
  relay_->ended = std::move(ended);
  relay_->watching = true;
  if (!relay_->ensureServer(lock, false)) return foundation::Error{"the virtual display (Xvfb) did not start"};
  return name_;
}

bool PrivateDisplay::running() const {
  if (!relay_) return false;
  std::lock_guard lock(relay_->mutex);
  return relay_->server > 0;
}

void PrivateDisplay::end(int signal) {
  unwatch();
  if (!relay_) return;
  relay_->shut();
  pid_t server;
  {
    std::lock_guard lock(relay_->mutex);
    server = relay_->server;
    relay_->server = -1;
  }
  if (server > 0) {
    kill(server, signal);
    waitpid(server, nullptr, 0);
  }
  relay_.reset();
}

void PrivateDisplay::unwatch() {
  if (!relay_) return;
  std::lock_guard lock(relay_->mutex);
  relay_->watching = false;
  for (const auto& [pid, id] : relay_->watches)
    if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
  relay_->watches.clear();
}

}  // namespace webengine
