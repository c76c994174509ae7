#include "platform/services/Location.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"

#include <algorithm>

namespace services {

Location& Location::shared() {
  static Location instance;
  return instance;
}

std::vector<std::shared_ptr<LocationManager>> Location::updatingManagers() {
  std::erase_if(managers_, [](const auto& m) { return m.expired(); });
  std::vector<std::shared_ptr<LocationManager>> out;
  for (const auto& weak : managers_)
    if (auto m = weak.lock(); m && m->updating_) out.push_back(m);
  return out;
}

void Location::setFix(Coordinate fix) {
  fix_ = fix;
  if (!permissionGranted_) return;
  for (const auto& m : updatingManagers()) m->deliverFix(fix);
}

void Location::failUpdates(const std::string& error) {
  for (const auto& m : updatingManagers()) m->deliverFailure(error);
}

void Location::reset() {
  fix_.reset();
  place_.reset();
  permissionGranted_ = true;
  managers_.clear();
}

std::shared_ptr<LocationManager> LocationManager::create() {
  std::shared_ptr<LocationManager> manager(new LocationManager());
  Location::shared().managers_.push_back(manager);
  return manager;
}

void LocationManager::startUpdatingLocation() {
  updating_ = true;
  Location& location = Location::shared();
  if (!location.permissionGranted()) {
    deliverFailure("the user denied the permission to locate");
    return;
  }
  if (auto fix = location.fix()) deliverFix(*fix);
}

void LocationManager::deliverFix(Coordinate fix) {
  foundation::RunLoop::main().post([weak = weak_from_this(), fix] {
    auto self = weak.lock();
    if (!self || !self->updating_) return;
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

std::shared_ptr<Geocoder> Geocoder::create() { return std::shared_ptr<Geocoder>(new Geocoder()); }

void Geocoder::reverseGeocode(Coordinate position, Completion completion) {
  ++requests_;
  auto place = Location::shared().place();
  // The answer does not depend on the geocoder staying alive: every request is answered once.
  foundation::RunLoop::main().post([place, completion = std::move(completion)] {
    if (!completion) return;
    if (place) completion({*place}, "");
    else completion({}, "no place found at this position");
  });
}

}  // namespace services
