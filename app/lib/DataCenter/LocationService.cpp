#include "lib/DataCenter/LocationService.h"

LocationService& LocationService::sharedInstance() {
  static LocationService* instance = new LocationService();
  return *instance;
}

LocationCoordinate2D LocationService::getLocationCoordinate2D() const {
  std::lock_guard lock(mutex_);
  return coordinate_;
}

void LocationService::setLocationCoordinate2D(LocationCoordinate2D coordinate) {
  std::lock_guard lock(mutex_);
  coordinate_ = coordinate;
}
