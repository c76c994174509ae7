#pragma once

#include <string>

// A location record the region picker exposes; nothing in the application fills or reads it yet.
class RwLocation {
 public:
  const std::string& country() const { return country_; }
  const std::string& state() const { return state_; }
  void setState(std::string v) { state_ = std::move(v); }
  const std::string& city() const { return city_; }
  const std::string& district() const { return district_; }
  const std::string& street() const { return street_; }
  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }

 private:
  std::string country_, state_, city_, district_, street_;
  double latitude_ = 0, longitude_ = 0;
};
