/*
 * Runs a small HTTP listener on one background thread, which takes connections one after another:
 * it reads a request, splits it into method, target, headers and body, stores that, sends the set
 * reply and closes. The test's thread and the serving thread meet in the recorded requests and the
 * reply's status and body, which mutex_ guards, and in the atomic stop_. Since the next connection
 * waits for the current one, a client that sends nothing holds the others up for about two
 * seconds.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace testing_support {

namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}
}  // namespace

std::string RawHttpServer::Captured::header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (lower(n) == lower(name)) return v;
  return "";
}

bool RawHttpServer::Captured::hasHeader(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (lower(n) == lower(name)) return true;
  return false;
}

int listenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 64);
  // The port was left 0, so the system picks a free one when the socket is bound; it is read back
  // here.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

RawHttpServer::RawHttpServer() {
  listenFd_ = listenOnLoopback(port_);
  // The thread starts in the body, once port_ is known and the members declared after thread_
  // exist, since serve() uses them.
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  stop_ = true;
  // The thread ends before the socket closes, so it does not poll a closed descriptor; when idle
  // it sees stop_ within 50 ms.
  thread_.join();
  ::close(listenFd_);
}

std::string RawHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawHttpServer::setReply(int status, std::string body) {
  std::lock_guard lock(mutex_);
  status_ = status;
  body_ = std::move(body);
}

std::vector<RawHttpServer::Captured> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpServer::serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd >= 0) handle(fd);
  }
}

void RawHttpServer::handle(int fd) {
  std::string data;
  char buffer[8192];
  size_t headEnd = std::string::npos;
  size_t contentLength = 0;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
    if (!std::isupper(static_cast<unsigned char>(data[0]))) break;  // not HTTP (a TLS greeting): answer at once
    if (headEnd == std::string::npos) {
      headEnd = data.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        std::string head = lower(data.substr(0, headEnd));
        size_t at = head.find("\r\ncontent-length:");
        // 17 is the length of the searched text: line break 2, name 14, colon 1. Without this
        // header the length stays 0 and the request ends with its head.
        if (at != std::string::npos) contentLength = std::stoul(head.substr(at + 17));
      }
    }
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + contentLength) break;
  }
  Captured c;
  if (headEnd != std::string::npos) {
    std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    c.method = requestLine.substr(0, s1);
    // For "GET /a HTTP/1.1" the blanks are at 3 and 6, so the target is the 2 characters from 4,
    // "/a".
    c.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(pos, end - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos) c.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
      pos = end + 2;
    }
    c.body = data.substr(headEnd + 4, contentLength);
  }
  int status;
  std::string body;
  {
    // Recorded before the reply is sent, so a client that has its answer finds its request in
    // requests(). A connection without a full head is stored too, with empty fields.
    std::lock_guard lock(mutex_);
    requests_.push_back(c);
    status = status_;
    body = body_;
  }
  std::string reply = "HTTP/1.1 " + std::to_string(status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body;
  ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

}  // namespace testing_support
