#include "lib/DataCenter/LocationService.h"

#include "lib/DataCenter/DataServices.h"

#include "platform/device/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/services/Geocoder.h"
#include "platform/services/LocationManager.h"

LocationService& LocationService::sharedInstance() { return DataServices::current().location(); }

void LocationService::startGPS() {
  if (locationManger_) locationManger_->stopUpdatingLocation();
  locationManger_ = services::LocationManager::create();
  if (foundation::doubleValue(device::Device::current().systemVersion()) >= 8)
    locationManger_->requestWhenInUseAuthorization();
  locationManger_->setUpdateHandler([](services::Coordinate now, std::optional<services::Coordinate> before) {
    std::optional<LocationCoordinate2D> old;
    if (before) old = LocationCoordinate2D{before->latitude, before->longitude};
    LocationService::sharedInstance().locationManagerDidUpdateToLocation({now.latitude, now.longitude}, old);
  });
  locationManger_->setFailureHandler(
      [](const std::string& error) { LocationService::sharedInstance().locationManagerDidFailWithError(error); });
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
  geCoder_->reverseGeocode({latitude, longitude},
                           [current](const std::vector<services::Placemark>& placemarks, const std::string&) {
                             auto& self = LocationService::sharedInstance();
                             if (!placemarks.empty()) {
                               self.cityName_ = placemarks.front().locality;
                               foundation::NotificationCenter::defaultCenter().post(kRefreshCityNotification);
                             }
                             if (auto done = current.lock(); done && done == self.geCoder_) self.geCoder_.reset();
                           });
}
