#pragma once

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <memory>

namespace net {

// The device's network reachability. States keep the values the application stores and posts:
// -1 unknown, 0 not reachable, 1 mobile data, 2 Wi-Fi.
//
// Each start reports the current state once more, then every change, through the status callback
// on the main run loop. The state comes from a source: by default the machine's interfaces (Wi-Fi
// while an interface other than loopback is up, "not reachable" otherwise, polled while
// monitoring, since Linux cannot tell mobile data from Wi-Fi); once a test or the shell sets the
// state, that state holds until reset().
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

  void setStatusCallback(StatusCallback callback);
  // Starts, or restarts, monitoring. The current state is reported at a later turn of the main run
  // loop, also when a start follows another.
  void startMonitoring();
  // No further reports, including those already on their way.
  void stopMonitoring();
  bool isMonitoring() const { return monitoring_; }
  int status() const;

  // The other side (tests, the shell): the network is now in `status`. Reported when monitoring
  // and different from the state before. A value outside -1…2 is refused (logged).
  bool setStatus(int status);
  // Back to the interface source, not monitoring, no callback.
  void reset();

  // What the interface source reads now.
  static int interfaceStatus();

 private:
  Reachability() = default;
  void report(int status);
  void poll();

  StatusCallback callback_;
  bool monitoring_ = false;
  bool manual_ = false;
  int status_ = Unknown;
  // Reports carry the stop count they were sent under; a stop silences those still on their way.
  uint64_t stops_ = 0;
  foundation::TimerRef pollTimer_;
};

}  // namespace net
