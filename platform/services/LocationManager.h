#pragma once

#include "platform/services/Location.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

// Receives the device's position while updating. Fixes and failures come from Location (the
// stand-in's other side) and arrive on the main run loop; a manager that is stopped or gone gets
// nothing more. Main thread only.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  // A fix's new position and the one this manager received before (none the first time).
  using UpdateHandler = std::function<void(Coordinate newLocation, std::optional<Coordinate> oldLocation)>;
  using FailureHandler = std::function<void(const std::string& error)>;

  // The best accuracy the device offers.
  static constexpr double kBestAccuracy = -1;

  static std::shared_ptr<LocationManager> create();

  // Asks for the permission to locate while the application is in use; the answer is Location's.
  void requestWhenInUseAuthorization() { authorizationRequested_ = true; }
  bool authorizationRequestedForTesting() const { return authorizationRequested_; }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
  double desiredAccuracyForTesting() const { return desiredAccuracy_; }
  void setUpdateHandler(UpdateHandler handler) { onUpdate_ = std::move(handler); }
  void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

  // With the permission granted, the current fix (when there is one) arrives at a later turn and
  // every new fix after it; without it, the failure handler is told so.
  void startUpdatingLocation();
  void stopUpdatingLocation() { updating_ = false; }

 private:
  friend class Location;
  LocationManager() = default;
  void deliverFix(Coordinate fix);
  void deliverFailure(const std::string& error);

  bool authorizationRequested_ = false;
  double desiredAccuracy_ = 100;
  bool updating_ = false;
  std::optional<Coordinate> last_;
  UpdateHandler onUpdate_;
  FailureHandler onFailure_;
};

}  // namespace services
