#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class LocationManager;

// Latitude and longitude in degrees.
struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const Coordinate&) const = default;
};

// What reverse geocoding finds at a position.
struct Placemark {
  std::string locality;
};

// The device's positioning, a stand-in played by tests and the shell: they set the position (a
// fix), the place reverse geocoding finds there, and whether the user allows locating. Location
// managers and geocoders (LocationManager, Geocoder) read it and deliver on the main run loop.
// Main thread only.
class Location {
 public:
  static Location& shared();

  // A new fix: every location manager that is updating receives it at a later turn.
  void setFixForTesting(Coordinate fix);
  std::optional<Coordinate> fix() const { return fix_; }
  // The place reverse geocoding finds; none: geocoding finds nothing.
  void setPlaceForTesting(std::optional<Placemark> place) { place_ = std::move(place); }
  const std::optional<Placemark>& place() const { return place_; }
  // The user's answer to the permission to locate (granted unless set otherwise).
  void setPermissionGrantedForTesting(bool granted) { permissionGranted_ = granted; }
  bool permissionGranted() const { return permissionGranted_; }

 private:
  friend class LocationManager;
  Location() = default;
  std::vector<std::shared_ptr<LocationManager>> updatingManagers();

  std::optional<Coordinate> fix_;
  std::optional<Placemark> place_;
  bool permissionGranted_ = true;
  std::vector<std::weak_ptr<LocationManager>> managers_;
};

}  // namespace services
