#include "platform/services/AnalyticsMirror.h"

namespace services {

AnalyticsMirror& AnalyticsMirror::shared() {
  static AnalyticsMirror mirror;
  return mirror;
}

void AnalyticsMirror::startWithAppKey(const std::string& appKey) {
  std::lock_guard lock(mutex_);
  appKeys_.push_back(appKey);
}

void AnalyticsMirror::setReportStrategy(int strategy) {
  std::lock_guard lock(mutex_);
  strategies_.push_back(strategy);
}

void AnalyticsMirror::trackCustomKeyValueEvent(const std::string& eventId, const Json& properties) {
  std::lock_guard lock(mutex_);
  events_.push_back({eventId, properties});
}

std::vector<std::string> AnalyticsMirror::startedAppKeys() const {
  std::lock_guard lock(mutex_);
  return appKeys_;
}

std::vector<int> AnalyticsMirror::reportStrategies() const {
  std::lock_guard lock(mutex_);
  return strategies_;
}

std::vector<AnalyticsMirror::Event> AnalyticsMirror::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void AnalyticsMirror::reset() {
  std::lock_guard lock(mutex_);
  appKeys_.clear();
  strategies_.clear();
  events_.clear();
}

}  // namespace services
