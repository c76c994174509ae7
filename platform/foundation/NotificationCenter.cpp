/*
 * Keeps a list of shared observer records and calls the handlers whose name matches a posted
 * notification. Adding, removing and counting work on the list under the mutex, while post()
 * copies the matching records under it and calls their handlers after releasing it. A record can
 * therefore outlive its place in the list, and its active flag tells a running delivery that it
 * was removed.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/ThreadCheck.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() { return ServiceHost::current().service<NotificationCenter>(); }

NotificationCenter::~NotificationCenter() {
  // A handler may hold the last reference to an object whose destructor removes its observations
  // from this centre: the list is emptied first, and the handlers end outside it.
  std::vector<ObserverToken> ending;
  {
    std::lock_guard lock(mutex_);
    ending.swap(observers_);
  }
  // Every record is marked inactive before the first handler is destroyed, since destroying one
  // can run other objects' destructors.
  for (auto& r : ending) r->active_ = false;
  for (auto& r : ending) r->handler_ = nullptr;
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

void NotificationCenter::observe(const std::string& name, Handler handler, HookRegistrations& until) {
  // The capture registers the observer at once; only the removal waits for the hook.
  until.add(HookRegistration([this, token = addObserver(name, std::move(handler))] { removeObserver(token); }));
}

void NotificationCenter::removeObserver(const ObserverToken& token) {
  if (!token) return;
  std::lock_guard lock(mutex_);
  // Erasing alone would not stop a post() already holding this record in its targets.
  token->active_ = false;
  std::erase(observers_, token);
}

void NotificationCenter::removeObserver(const void* owner) {
  // Null is the default owner, so without this check it would match every observation added
  // without one.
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
    // An observer added by a handler misses this delivery and gets the next post.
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

}  // namespace foundation
