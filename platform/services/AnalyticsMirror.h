#pragma once

#include "platform/foundation/Json.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace services {

// Stand-in for the outside analytics mirror service. It accepts the three operations the
// application uses, answers nothing, and keeps the recent part of what it was given so that tests
// and the shell can look at it: a long run sends a record for every tap, and a stand-in has no use
// for all of them.
class AnalyticsMirror {
 public:
  struct Event {
    std::string eventId;
    Json properties;  // text or number values
  };

  static AnalyticsMirror& shared();

  void startWithAppKey(const std::string& appKey);
  void setReportStrategy(int strategy);
  // Takes the properties over: a caller done with them moves them in, and nothing is copied.
  void trackCustomKeyValueEvent(const std::string& eventId, Json properties);

  // How many of each the mirror keeps: the most recent ones.
  static constexpr size_t kEventsKept = 256;
  static constexpr size_t kCallsKept = 16;

  // What the service was given, oldest first: the last kCallsKept keys and strategies and the last
  // kEventsKept events; and how many events arrived in all.
  std::vector<std::string> startedAppKeysForTesting() const;
  std::vector<int> reportStrategiesForTesting() const;
  std::vector<Event> events() const;
  size_t eventCountForTesting() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> appKeys_;
  std::deque<int> strategies_;
  std::deque<Event> events_;
  size_t eventCount_ = 0;
};

}  // namespace services
