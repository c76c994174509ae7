/*
 * Delivers fixes and failures to a manager's handlers through the main run loop, never from inside
 * the call that caused them. Each posted task holds the manager weakly and checks again when it
 * runs.
 */
#include "platform/services/LocationManager.h"

#include "platform/foundation/RunLoop.h"

namespace services {

std::shared_ptr<LocationManager> LocationManager::create() {
  std::shared_ptr<LocationManager> manager(new LocationManager());
  Location::shared().managers_.push_back(manager);
  return manager;
}

void LocationManager::startUpdatingLocation() {
  // Set before anything is posted, because the tasks drop their news when it is false. It stays
  // set after a refusal, so later fixes can still arrive once permission is granted.
  updating_ = true;
  Location& location = Location::shared();
  if (!location.permissionGranted()) {
    deliverFailure("没有获得定位的权限");
    return;
  }
  if (auto fix = location.fix()) deliverFix(*fix);
}

void LocationManager::deliverFix(Coordinate fix) {
  foundation::RunLoop::main().post([weak = weak_from_this(), fix] {
    auto self = weak.lock();
    if (!self || !self->updating_) return;
    // Saved before last_ is overwritten, so the handler gets both positions.
    std::optional<Coordinate> old = self->last_;
    self->last_ = fix;
    if (self->onUpdate_) self->onUpdate_(fix, old);
  });
}

void LocationManager::deliverFailure(const std::string& error) {
  foundation::RunLoop::main().post([weak = weak_from_this(), error] {
    auto self = weak.lock();
    if (!self || !self->updating_) return;
    if (self->onFailure_) self->onFailure_(error);
  });
}

}  // namespace services
