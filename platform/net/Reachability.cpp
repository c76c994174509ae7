#include "platform/net/Reachability.h"

#include "platform/foundation/Logger.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace net {

Reachability& Reachability::shared() {
  static Reachability instance;
  return instance;
}

int Reachability::interfaceStatus() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Unknown;
  int status = NotReachable;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
    unsigned flags = i->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
      status = ReachableViaWiFi;
      break;
    }
  }
  freeifaddrs(list);
  return status;
}

void Reachability::setStatusCallback(StatusCallback callback) { callback_ = std::move(callback); }

int Reachability::status() const { return manual_ || monitoring_ ? status_ : interfaceStatus(); }

void Reachability::startMonitoring() {
  monitoring_ = true;
  if (!manual_) {
    status_ = interfaceStatus();
    if (!pollTimer_ || !pollTimer_->isValid())
      pollTimer_ = foundation::RunLoop::main().scheduleTimer(
          kPollInterval, true, [this](foundation::Timer&) { poll(); }, foundation::RunLoopMode::Common);
  }
  report(status_);
}

void Reachability::stopMonitoring() {
  monitoring_ = false;
  ++stops_;
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
}

void Reachability::poll() {
  if (!monitoring_ || manual_) return;
  int now = interfaceStatus();
  if (now == status_) return;
  status_ = now;
  report(now);
}

void Reachability::report(int status) {
  foundation::RunLoop::main().post([this, status, stops = stops_] {
    if (!monitoring_ || stops != stops_ || !callback_) return;
    // A copy: the callback may replace itself.
    StatusCallback callback = callback_;
    callback(status);
  });
}

bool Reachability::setStatus(int status) {
  if (status < Unknown || status > ReachableViaWiFi) {
    foundation::log::error("reachability: " + std::to_string(status) + " is not a network state (-1, 0, 1 or 2)");
    return false;
  }
  if (!manual_ && !monitoring_) status_ = interfaceStatus();
  manual_ = true;
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
  if (status == status_) return true;
  status_ = status;
  if (monitoring_) report(status);
  return true;
}

void Reachability::reset() {
  stopMonitoring();
  callback_ = nullptr;
  manual_ = false;
  status_ = Unknown;
}

}  // namespace net
