#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A listening socket on a free loopback port (set in `port`), for the test servers here.
int listenOnLoopback(int& port);

// A loopback HTTP/1.1 server that records every request exactly as it came off the wire (request
// line, headers in order with empty values kept, body) and answers each with one fixed reply,
// closing the connection. For tests that look at what a client puts on the wire.
class RawHttpServer {
 public:
  struct Captured {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The value of the first header of that name (case-insensitive); "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
  };

  RawHttpServer();
  ~RawHttpServer();

  int port() const { return port_; }
  std::string url(const std::string& path) const;
  void setReply(int status, std::string body);
  std::vector<Captured> requests() const;

 private:
  void serve();
  void handle(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<Captured> requests_;
  int status_ = 200;
  std::string body_ = "{\"code\":0}";
};

}  // namespace testing_support
