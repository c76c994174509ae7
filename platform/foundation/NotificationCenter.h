#pragma once

#include "platform/foundation/HookRegistration.h"
#include "platform/foundation/Json.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace foundation {

struct Notification {
  std::string name;
  Json object;                   // none (null), a number, a text or a dictionary
  Json userInfo;                 // null or a dictionary
  const void* sender = nullptr;  // the posting object, for observers that compare identities
};

class ObserverRecord;
using ObserverToken = std::shared_ptr<ObserverRecord>;

// Named notifications, delivered synchronously on the posting thread to the observers registered
// at the moment of posting, in registration order. An observer removed during a delivery is not
// called afterwards.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  // The application object's centre: a new run of the application starts with no observer.
  static NotificationCenter& defaultCenter();

  NotificationCenter() = default;
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // `owner` lets removeObserver(owner) drop every observation of one object at once.
  ObserverToken addObserver(const std::string& name, Handler handler, const void* owner = nullptr);
  void removeObserver(const ObserverToken& token);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);
  // Observes `name` as one of the hooks `until` holds (the centre outlives them): the observation
  // ends with them, with no removal of its own to write.
  void observe(const std::string& name, Handler handler, HookRegistrations& until);

  void post(const std::string& name, Json object = nullptr, Json userInfo = nullptr, const void* sender = nullptr);

  size_t observerCount(const std::string& name) const;

 private:
  mutable std::recursive_mutex mutex_;
  std::vector<ObserverToken> observers_;
};

class ObserverRecord {
 public:
  const std::string& name() const { return name_; }
  bool isActive() const { return active_; }

 private:
  friend class NotificationCenter;
  std::string name_;
  NotificationCenter::Handler handler_;
  const void* owner_ = nullptr;
  bool active_ = true;
};

}  // namespace foundation
