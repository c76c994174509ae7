/*
 * Accepts loopback connections on one thread and gives each its own thread, which reads a request,
 * records its target and then keeps the socket open without answering. The wait ends when
 * release() supplies the reply, when the client hangs up and is counted, or when the destructor
 * stops the server. Waits are short polls, so the atomic flags are noticed without a wake-up;
 * mutex_ guards the body and the target list.
 */
#include "support/HoldingHttpServer.h"
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

namespace testing_support {

namespace {
// How often a held connection looks for a release or a hang-up, in milliseconds.
constexpr int kWatchInterval = 5;
}  // namespace

HoldingHttpServer::HoldingHttpServer() {
  listenFd_ = listenOnLoopback(port_);
  acceptor_ = std::thread([this] { accept(); });
}

HoldingHttpServer::~HoldingHttpServer() {
  stop_ = true;
  // The acceptor is joined first because it alone appends to connections_, so the loop below needs
  // no lock.
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listenFd_);
}

std::string HoldingHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HoldingHttpServer::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void HoldingHttpServer::release(std::string body) {
  {
    // The body is stored before the flag is raised, so a thread that sees released_ finds it in
    // place.
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
  }
  released_ = true;
}

void HoldingHttpServer::accept() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, kWatchInterval) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd >= 0) connections_.emplace_back([this, fd] { hold(fd); });
  }
}

void HoldingHttpServer::hold(int fd) {
  // The request: its head, and a body as long as Content-Length says.
  std::string data;
  char buffer[8192];
  size_t headEnd = std::string::npos, contentLength = 0;
  while (!stop_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kWatchInterval) <= 0) continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    data.append(buffer, static_cast<size_t>(n));
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      std::string head = data.substr(0, headEnd);
      for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t at = head.find("\r\ncontent-length:");
      // 17 is the length of the searched text, its CRLF included; stoul skips the blank before the
      // digits.
      if (at != std::string::npos) contentLength = std::stoul(head.substr(at + 17));
    }
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
  }
  if (headEnd != std::string::npos) {
    const std::string line = data.substr(0, data.find("\r\n"));
    const size_t s1 = line.find(' '), s2 = line.rfind(' ');
    std::lock_guard lock(mutex_);
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so substr(4, 2) gives "/a".
    targets_.push_back(s1 == std::string::npos ? line : line.substr(s1 + 1, s2 - s1 - 1));
  }
  // Counted after the target is stored, so a test that sees the count also finds the target.
  ++arrived_;
  // Held: the reply waits for the release; a client that goes away first is counted.
  while (!stop_ && !released_) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, kWatchInterval) <= 0) continue;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR) || ::recv(fd, buffer, sizeof buffer, MSG_PEEK) <= 0) {
      ++hungUp_;
      ::close(fd);
      return;
    }
  }
  // A stop without a release closes the connection with no reply.
  if (released_) {
    std::string body;
    {
      std::lock_guard lock(mutex_);
      body = body_;
    }
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
  }
  ::close(fd);
}

}  // namespace testing_support
