#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakRef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The device's network reachability. States keep the values the application stores and posts:
// -1 unknown, 0 not reachable, 1 mobile data, 2 Wi-Fi.
//
// Each start reports the current state once more, then every change, through the status callback
// on the main run loop. The state comes from a source: by default the machine's interfaces (Wi-Fi
// while an interface that reaches the hosts in use is up, "not reachable" otherwise, polled while
// monitoring, since Linux cannot tell mobile data from Wi-Fi); once a test or the shell sets the
// state, that state holds for the application object's life.
//
// The hosts in use decide which interfaces count: when every one of them is on this machine (a
// local station on 127.0.0.1), loopback reaches them and a machine without any other network is
// reachable; otherwise (or before any host is named) an interface other than loopback must be up.
//
// Main thread only.
class Reachability {
 public:
  enum Status : int { Unknown = -1, NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
  using StatusCallback = std::function<void(int status)>;

  // How often the interface source is read while monitoring: often enough that a cable pulled or a
  // network joined shows within a moment, rarely enough to cost nothing.
  static constexpr double kPollInterval = 2.0;

  static Reachability& shared();
  // Its poll and the reports on their way end with it.
  ~Reachability();

  void setStatusCallback(StatusCallback callback);
  // Starts, or restarts, monitoring. The current state is reported at a later turn of the main run
  // loop, also when a start follows another.
  void startMonitoring();
  // No further reports, including those already on their way.
  void stopMonitoring();
  int status() const;

  // The other side (tests, the shell): the network is now in `status`. Reported when monitoring
  // and different from the state before. A value outside -1…2 is refused (logged).
  bool setStatus(int status);

  // The hosts (or addresses: "http://127.0.0.1:18080/config/") the application talks to.
  void setHostsInUse(const std::vector<std::string>& hosts);
  // Whether every host in use is on this machine (false when none is named).
  bool hostsAreLocal() const { return hostsAreLocal_; }

  // What the interface source reads now, for the hosts in use.
  static int interfaceStatus();

  // One interface as the source reads it.
  struct Interface {
    bool up = false;  // up and running, with an address
    bool loopback = false;
  };
  // The state a set of interfaces gives: reachable when one that reaches the hosts is up.
  static int statusOf(const std::vector<Interface>& interfaces, bool hostsAreLocal);
  // Whether a host or an address names this machine: "localhost", 127.0.0.0/8 or ::1.
  static bool isLoopbackHost(std::string_view hostOrAddress);

 private:
  Reachability() = default;
  void report(int status);
  void poll();

  StatusCallback callback_;
  bool monitoring_ = false;
  bool manual_ = false;
  int status_ = Unknown;
  bool hostsAreLocal_ = false;
  // Reports carry the stop count they were sent under; a stop silences those still on their way.
  uint64_t stops_ = 0;
  foundation::TimerRef pollTimer_;
  // Reports on their way hold it weakly: one that comes after the end is dropped.
  foundation::AliveToken<Reachability> alive_{this};
};

}  // namespace net
