#pragma once

#include "platform/net/HttpClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace net {

// The handles of the requests a long-lived owner (a service) has started and must see through
// even when the screen that asked has gone: each is kept until its request answers. Dropping the
// group ends every request still running, and their completions never run.
class RequestGroup {
 public:
  RequestGroup();
  ~RequestGroup();
  RequestGroup(const RequestGroup&) = delete;
  RequestGroup& operator=(const RequestGroup&) = delete;

  // Sends through the client and keeps the handle until the completion has run.
  void send(HttpClient& client, HttpRequest request, HttpClient::Completion completion);
  // Requests started and not yet answered.
  size_t size() const;
  // Ends every request still running; none of their completions runs.
  void cancelAll();

 private:
  struct Handles;
  std::shared_ptr<Handles> handles_;
};

}  // namespace net
