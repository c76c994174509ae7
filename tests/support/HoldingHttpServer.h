#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A loopback HTTP/1.1 server that takes each request and holds its reply until the test releases
// it, watching meanwhile whether the client hangs up. For tests of requests that end before their
// reply (cancelled, dropped, cut off by a shutdown).
class HoldingHttpServer {
 public:
  HoldingHttpServer();
  // Hangs up on whatever it still holds.
  ~HoldingHttpServer();
  HoldingHttpServer(const HoldingHttpServer&) = delete;
  HoldingHttpServer& operator=(const HoldingHttpServer&) = delete;

  std::string url(const std::string& path) const;
  // Requests that have arrived (their request lines' targets, in order).
  std::vector<std::string> targets() const;
  int arrived() const { return arrived_; }
  // Held requests whose client closed the connection before the reply.
  int hungUp() const { return hungUp_; }
  // Sends the reply (200, the body) to every held request and to every later one.
  void release(std::string body = "{\"code\":0}");

 private:
  void accept();
  void hold(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::atomic<int> arrived_{0};
  std::atomic<int> hungUp_{0};
  mutable std::mutex mutex_;
  std::string body_;
  std::vector<std::string> targets_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace testing_support
