#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the request layer asks of the session it sends for, and what it tells it. The request layer
// sits below the account services, so it owns this interface; the composition root installs the
// account's side of it (RequestContext::setSession).
class RequestSession {
 public:
  virtual ~RequestSession() = default;

  // The login token a request carries as `auth`; none while nobody is signed in.
  virtual std::optional<std::string> auth() = 0;
  // The push device token a JSON request carries in its `tvsysid` header; empty until the device
  // has one.
  virtual std::string deviceToken() = 0;
  // A reply has said that the account meanwhile signed in on another device; told before the
  // caller hears the reply.
  virtual void endedElsewhere() = 0;
  // A reply to a request sent with this session's token said "请先登录" (kNotSignedIn): the servers
  // no longer know the session (restarted without it, or it lapsed), so every request of it would
  // be refused while the program still shows the reader signed in. Told before the caller hears
  // the reply; nothing by default.
  virtual void forgottenByServer() {}

  // The servers answer exactly these two codes for a session signed in on another device.
  static bool isEndedElsewhere(int64_t code) { return code == 20004 || code == 10003; }
  // The user host's refusal of a request whose session it does not know.
  static constexpr int64_t kNotSignedIn = 20001;
};
