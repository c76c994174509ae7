#pragma once

#include <memory>
#include <optional>
#include <string>
#include "lib/DataCenter/NotificationNames.h"

namespace services {
class Geocoder;
class LocationManager;
struct Coordinate;
}  // namespace services

// Latitude and longitude in degrees.
struct LocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
};

// The device's last position, which every request carries in its `tvgps` header and which uploads,
// usage records and shares use, and the locality found there. Updates start with each successful
// system configuration; each fix is reverse-geocoded and a found locality posts REFRESH_CITY.
// Callbacks arrive on the main thread; the fix and the city are written under the service's lock.
class LocationService {
 public:
  static constexpr const char* kRefreshCityNotification = notifications::kRefreshCityNotification;

  static LocationService& sharedInstance();

  // Starts location updates with a new location manager (asking for the permission to locate
  // while in use on system versions 8 and later), at the best accuracy. Usage records read their
  // position from here (the composition root makes this their source), so they carry a fix only
  // from then on.
  void startGPS();
  // Stops the updates of the current location manager.
  void pauseGPS();

  // The last fix; (0, 0) before the first.
  LocationCoordinate2D getLocationCoordinate2D() const;
  void setLocationCoordinate2D(LocationCoordinate2D coordinate);
  // Stores the fix and reverse-geocodes it: the first placemark's locality becomes cityName and
  // REFRESH_CITY is posted; no placemark changes nothing.
  void startedReverseGeoderWithLatitude(double latitude, double longitude);

  std::optional<std::string> cityName() const;
  LocationCoordinate2D coor() const { return coor_; }
  void setCoor(LocationCoordinate2D coor) { coor_ = coor; }
  bool canLocateCity() const { return canLocateCity_; }
  void setCanLocateCity(bool can) { canLocateCity_ = can; }
  // Whether coor differs from (0, 0) in either coordinate.
  bool isGPS() const { return coor_.latitude != 0 || coor_.longitude != 0; }

  // The location manager's callbacks.
  void locationManagerDidUpdateToLocation(LocationCoordinate2D newLocation,
                                          std::optional<LocationCoordinate2D> oldLocation);
  void locationManagerDidFailWithError(const std::string& error) {}

  // The current location manager (none before the first start), for the shell and tests.
  const std::shared_ptr<services::LocationManager>& locationManger() const { return locationManger_; }

 private:
  friend class DataServices;
  LocationService() = default;

  LocationCoordinate2D coordinate_;
  std::optional<std::string> cityName_;
  LocationCoordinate2D coor_;
  bool canLocateCity_ = false;
  std::shared_ptr<services::LocationManager> locationManger_;
  std::shared_ptr<services::Geocoder> geCoder_;
};
