#pragma once

#include <mutex>

// The device's last position, which every request carries in its `tvgps` header. This is the
// least form the request layer needs: the last fix and a way to set it; location updates and
// reverse geocoding come with the network-state and location services.
struct LocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
};

class LocationService {
 public:
  static LocationService& sharedInstance();

  // The last fix; (0, 0) before the first.
  LocationCoordinate2D getLocationCoordinate2D() const;
  void setLocationCoordinate2D(LocationCoordinate2D coordinate);
  // Starts location updates (nothing to start in the least form).
  void startGPS() {}

 private:
  LocationService() = default;
  mutable std::mutex mutex_;
  LocationCoordinate2D coordinate_;
};
