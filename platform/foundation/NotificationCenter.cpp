#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/ThreadCheck.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

ObserverToken NotificationCenter::addObserver(const std::string& name, Handler handler, const void* owner) {
  auto record = std::make_shared<ObserverRecord>();
  record->name_ = name;
  record->handler_ = std::move(handler);
  record->owner_ = owner;
  std::lock_guard lock(mutex_);
  observers_.push_back(record);
  return record;
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
  if (!token) return;
  std::lock_guard lock(mutex_);
  token->active_ = false;
  std::erase(observers_, token);
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [owner](const ObserverToken& r) {
    if (r->owner_ != owner) return false;
    r->active_ = false;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  if (!owner) return;
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const ObserverToken& r) {
    if (r->owner_ != owner || r->name_ != name) return false;
    r->active_ = false;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, Json object, Json userInfo, const void* sender) {
  MAIN_THREAD_ONLY();
  std::vector<ObserverToken> targets;
  {
    std::lock_guard lock(mutex_);
    for (auto& r : observers_)
      if (r->name_ == name) targets.push_back(r);
  }
  Notification n{name, std::move(object), std::move(userInfo), sender};
  for (auto& r : targets) {
    if (!r->active_) continue;
    auto handler = r->handler_;  // the handler may remove itself
    handler(n);
  }
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return std::count_if(observers_.begin(), observers_.end(), [&](const ObserverToken& r) { return r->name_ == name; });
}

void NotificationCenter::reset() {
  std::lock_guard lock(mutex_);
  for (auto& r : observers_) r->active_ = false;
  observers_.clear();
}

}  // namespace foundation
