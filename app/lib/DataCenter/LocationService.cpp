#include "lib/DataCenter/LocationService.h"

#include "platform/device/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"

void LocationService::startGPS() {
  if (locationManger_) locationManger_->stopUpdatingLocation();
  locationManger_ = services::LocationManager::create();
  if (foundation::doubleValue(device::Device::current().systemVersion()) >= 8)
    locationManger_->requestWhenInUseAuthorization();
  // What the manager answers reaches this service while its application object stands, and
  // nothing after: not the service of a later one.
  locationManger_->setUpdateHandler([this, tie = foundation::ServiceHost::tie()](
                                        services::Coordinate now, std::optional<services::Coordinate> before) {
    if (!tie.holds()) return;
    std::optional<LocationCoordinate2D> old;
    if (before) old = LocationCoordinate2D{before->latitude, before->longitude};
    locationManagerDidUpdateToLocation({now.latitude, now.longitude}, old);
  });
  locationManger_->setFailureHandler([this, tie = foundation::ServiceHost::tie()](const std::string& error) {
    if (tie.holds()) locationManagerDidFailWithError(error);
  });
  locationManger_->setDesiredAccuracy(services::LocationManager::kBestAccuracy);
  locationManger_->startUpdatingLocation();
}

void LocationService::pauseGPS() {
  if (locationManger_) locationManger_->stopUpdatingLocation();
}

LocationCoordinate2D LocationService::getLocationCoordinate2D() const {
  MAIN_THREAD_ONLY();
  return coordinate_;
}

void LocationService::setLocationCoordinate2D(LocationCoordinate2D coordinate) {
  MAIN_THREAD_ONLY();
  coordinate_ = coordinate;
}

std::optional<std::string> LocationService::cityName() const {
  MAIN_THREAD_ONLY();
  return cityName_;
}

void LocationService::locationManagerDidUpdateToLocation(LocationCoordinate2D newLocation,
                                                         std::optional<LocationCoordinate2D>) {
  setLocationCoordinate2D(newLocation);
  startedReverseGeoderWithLatitude(newLocation.latitude, newLocation.longitude);
}

void LocationService::startedReverseGeoderWithLatitude(double latitude, double longitude) {
  setLocationCoordinate2D({latitude, longitude});
  geCoder_ = services::Geocoder::create();
  // The geocoder is dropped when it completes; a newer one may have replaced it by then.
  std::weak_ptr<services::Geocoder> current = geCoder_;
  // The geocoder answers whether it is kept or not: its answer reaches this service while the
  // application object that asked stands, and nothing after.
  geCoder_->reverseGeocode({latitude, longitude},
                           [this, current, tie = foundation::ServiceHost::tie()](
                               const std::vector<services::Placemark>& placemarks, const std::string&) {
                             if (!tie.holds()) return;
                             if (!placemarks.empty()) {
                               cityName_ = placemarks.front().locality;
                               foundation::NotificationCenter::defaultCenter().post(kRefreshCityNotification);
                             }
                             if (auto done = current.lock(); done && done == geCoder_) geCoder_.reset();
                           });
}
