#pragma once

#include "platform/services/Location.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace services {

// Reverse geocoding: the places found at a position, answered once on the main run loop from
// Location's place (none found: an empty list and an error text).
class Geocoder {
 public:
  using Completion = std::function<void(const std::vector<Placemark>& placemarks, const std::string& error)>;

  static std::shared_ptr<Geocoder> create();
  void reverseGeocode(Coordinate position, Completion completion);
  size_t requests() const { return requests_; }

 private:
  Geocoder() = default;
  size_t requests_ = 0;
};

}  // namespace services
