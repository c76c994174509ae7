/*
 * Records start keys, report strategies and custom events in three bounded queues that share one
 * mutex. Each write appends at the back and drops the oldest entries over the limit. The readers
 * copy a queue out under the same lock, so their results stay unchanged while new records arrive.
 */
#include "platform/services/AnalyticsMirror.h"

#include "platform/foundation/ServiceHost.h"

#include <memory>

namespace services {

namespace {
template <class T>
void keepRecent(std::deque<T>& kept, T value, size_t limit) {
  // Appends before trimming, so the 257th event with a limit of 256 pushes out the first. It takes
  // no lock itself: the caller holds mutex_.
  kept.push_back(std::move(value));
  while (kept.size() > limit) kept.pop_front();
}
}  // namespace

// Made by the application object, as the phone gives each application its own.
AnalyticsMirror& AnalyticsMirror::shared() {
  return foundation::ServiceHost::current().service<AnalyticsMirror>(
      [] { return std::unique_ptr<AnalyticsMirror>(new AnalyticsMirror()); });
}

void AnalyticsMirror::startWithAppKey(const std::string& appKey) {
  std::lock_guard lock(mutex_);
  keepRecent(appKeys_, appKey, kCallsKept);
}

void AnalyticsMirror::setReportStrategy(int strategy) {
  std::lock_guard lock(mutex_);
  keepRecent(strategies_, strategy, kCallsKept);
}

void AnalyticsMirror::trackCustomKeyValueEvent(const std::string& eventId, Json properties) {
  Event event{eventId, std::move(properties)};
  std::lock_guard lock(mutex_);
  // Counts arrivals, not what is kept: after 300 events it reads 300 while events_ holds 256.
  ++eventCount_;
  keepRecent(events_, std::move(event), kEventsKept);
}

std::vector<std::string> AnalyticsMirror::startedAppKeysForTesting() const {
  std::lock_guard lock(mutex_);
  return {appKeys_.begin(), appKeys_.end()};
}

std::vector<int> AnalyticsMirror::reportStrategiesForTesting() const {
  std::lock_guard lock(mutex_);
  return {strategies_.begin(), strategies_.end()};
}

std::vector<AnalyticsMirror::Event> AnalyticsMirror::events() const {
  std::lock_guard lock(mutex_);
  return {events_.begin(), events_.end()};
}

size_t AnalyticsMirror::eventCountForTesting() const {
  std::lock_guard lock(mutex_);
  return eventCount_;
}

}  // namespace services
