#pragma once

#include <cstdint>
#include <functional>

// The kicked-off check the reply readers make: the servers answer 20004 or 10003 when the account
// has meanwhile signed in on another device. The alert and the logout steps of the handler plug in
// through setHandler until the handler itself lands; until then handPushedOff only calls it.
class SingleUserService {
 public:
  static SingleUserService& sharedInstance();

  // True exactly for the two reserved codes.
  static bool isPushedOff(int64_t code) { return code == 20004 || code == 10003; }
  // Tells the user and ends the session (through the installed handler).
  void handPushedOff();
  // The handler's work; none by default.
  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  SingleUserService() = default;
  std::function<void()> handler_;
};
