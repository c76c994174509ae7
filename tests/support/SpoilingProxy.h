#pragma once

#include "platform/foundation/Json.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A loopback HTTP proxy in front of a station that spoils the replies of the requests a rule names,
// one kind at a time, and hands every other request through. Addresses of the station in the
// replies it hands on (the configuration's service hosts, picture addresses) are turned into its
// own, so a program pointed at its configuration host talks to the station through it alone.
class SpoilingProxy {
 public:
  enum class Attack {
    Status,       // the rule's HTTP status with a short HTML page
    Redirect,     // 302 back to the same address, for ever
    Html,         // 200 with an HTML page
    Empty,        // 200 with no body
    Cut,          // the station's reply, its body cut off in the middle (Content-Length says more)
    Deep,         // 200 with a JSON value nested far past any parser's limit
    Nulls,        // the station's reply with every value under `data` null
    WrongTypes,   // the station's reply with every text under `data` a list, every number a text
    HugeNumbers,  // the station's reply with every number (and numeric text) under `data` 2^63-1
    Reset,        // the connection reset once the request is read
    Stall,        // nothing until release(); then the connection is reset
  };
  static const char* name(Attack attack);

  explicit SpoilingProxy(int stationPort);
  // Resets whatever it still holds.
  ~SpoilingProxy();
  SpoilingProxy(const SpoilingProxy&) = delete;
  SpoilingProxy& operator=(const SpoilingProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/<path>"
  std::string url(const std::string& path) const;

  // Spoils every later request whose target (path and query) contains `match`; a rule added later
  // is looked at first. `status` is the status of Attack::Status.
  void spoil(const std::string& match, Attack attack, int status = 500);
  // Drops every rule and lets the stalled requests go (reset).
  void clear();
  // Lets the stalled requests go (reset).
  void release();
  // How many requests a rule has spoiled whose target contains `match`.
  int spoiled(const std::string& match) const;
  // How many requests with `match` in their target have arrived, spoiled or not.
  int arrived(const std::string& match) const;

  // The transformations, for tests of the proxy itself.
  static Json spoilData(const Json& reply, Attack attack);

 private:
  struct Rule {
    std::string match;
    Attack attack;
    int status;
  };
  void accept();
  void serve(int fd);

  int stationPort_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> releases_{0};
  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
  std::vector<std::pair<std::string, bool>> seen_;  // target, spoiled
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace testing_support
