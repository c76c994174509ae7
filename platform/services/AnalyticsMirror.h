#pragma once

#include "platform/foundation/Json.h"

#include <mutex>
#include <string>
#include <vector>

namespace services {

// Stand-in for the outside analytics mirror service. It accepts the three operations the
// application uses, answers nothing, and keeps what it was given so that tests and the shell can
// look at it.
class AnalyticsMirror {
 public:
  struct Event {
    std::string eventId;
    Json properties;  // text or number values
  };

  static AnalyticsMirror& shared();

  void startWithAppKey(const std::string& appKey);
  void setReportStrategy(int strategy);
  void trackCustomKeyValueEvent(const std::string& eventId, const Json& properties);

  // What the service was given, in order.
  std::vector<std::string> startedAppKeys() const;
  std::vector<int> reportStrategies() const;
  std::vector<Event> events() const;
  // Forgets everything (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> appKeys_;
  std::vector<int> strategies_;
  std::vector<Event> events_;
};

}  // namespace services
