/*
 * Derives a network state from the machine's interfaces, or holds one set by hand, and passes
 * changes to a callback. While monitoring, a timer drives poll(), which re-reads the interfaces
 * and compares the result with status_; the first accepted setStatus() ends that polling and takes
 * over status_ for good. Both routes end in report(), which posts to the main run loop, so the
 * callback never runs inside the call that caused it.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace net {

// Made by the application object, as the phone gives each application its own.
Reachability& Reachability::shared() {
  return foundation::ServiceHost::current().service<Reachability>(
      [] { return std::unique_ptr<Reachability>(new Reachability()); });
}

int Reachability::interfaceStatus() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Unknown;
  std::vector<Interface> interfaces;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    // The list has one entry per address, so an interface may appear several times; statusOf()
    // needs just one match. An entry without an address has a null ifa_addr.
    if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
    const unsigned flags = i->ifa_flags;
    interfaces.push_back({(flags & IFF_UP) && (flags & IFF_RUNNING), (flags & IFF_LOOPBACK) != 0});
  }
  freeifaddrs(list);
  return statusOf(interfaces, shared().hostsAreLocal());
}

int Reachability::statusOf(const std::vector<Interface>& interfaces, bool hostsAreLocal) {
  for (const auto& i : interfaces)
    if (i.up && (hostsAreLocal || !i.loopback)) return ReachableViaWiFi;
  return NotReachable;
}

bool Reachability::isLoopbackHost(std::string_view host) {
  if (const size_t scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  if (host.starts_with('[')) {
    // An IPv6 address in an address: "[::1]:8080".
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(1, close - 1);
  } else if (host.find(':') == host.rfind(':')) {
    // Two or more colons mean a bare IPv6 address such as "::1", which skips this cut and stays
    // whole.
    host = host.substr(0, host.find(':'));  // a port after a name or an IPv4 address
  }
  std::string name(host);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (name == "localhost" || name.ends_with(".localhost")) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

void Reachability::setHostsInUse(const std::vector<std::string>& hosts) {
  // all_of is true for an empty list, hence the separate check.
  hostsAreLocal_ = !hosts.empty() && std::all_of(hosts.begin(), hosts.end(), isLoopbackHost);
  // The state read before the hosts were known no longer holds.
  if (monitoring_ && !manual_) poll();
}

void Reachability::setStatusCallback(StatusCallback callback) { callback_ = std::move(callback); }

// Without monitoring nothing refreshes status_, so the interfaces are read on each call.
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
  // If a stop is followed by a start, monitoring_ is true again; only the changed count tells
  // older reports from new ones.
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

Reachability::~Reachability() {
  // The timer's lambda holds a plain this, so it must not fire after destruction.
  if (pollTimer_) pollTimer_->invalidate();
}

void Reachability::report(int status) {
  foundation::RunLoop::main().post([alive = alive_.ref(), status, stops = stops_] {
    auto* self = alive.get();
    if (!self || !self->monitoring_ || stops != self->stops_ || !self->callback_) return;
    // A copy: the callback may replace itself.
    StatusCallback callback = self->callback_;
    callback(status);
  });
}

bool Reachability::setStatus(int status) {
  if (status < Unknown || status > ReachableViaWiFi) {
    foundation::log::error("reachability: " + std::to_string(status) + " is not a network state (-1, 0, 1 or 2)");
    return false;
  }
  if (!manual_ && !monitoring_) status_ = interfaceStatus();
  // Set before the comparison below, so even an unchanged state is pinned and ends polling.
  manual_ = true;
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
  if (status == status_) return true;
  status_ = status;
  if (monitoring_) report(status);
  return true;
}

}  // namespace net
