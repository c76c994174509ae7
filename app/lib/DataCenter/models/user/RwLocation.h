#pragma once

#include <string>

// A location record the region picker exposes; nothing in the application fills or reads it yet.
class RwLocation {
 public:
  const std::string& country() const { return country_; }
  void setCountry(std::string v) { country_ = std::move(v); }
  const std::string& state() const { return state_; }
  void setState(std::string v) { state_ = std::move(v); }
  const std::string& city() const { return city_; }
  void setCity(std::string v) { city_ = std::move(v); }
  const std::string& district() const { return district_; }
  void setDistrict(std::string v) { district_ = std::move(v); }
  const std::string& street() const { return street_; }
  void setStreet(std::string v) { street_ = std::move(v); }
  double latitude() const { return latitude_; }
  void setLatitude(double v) { latitude_ = v; }
  double longitude() const { return longitude_; }
  void setLongitude(double v) { longitude_ = v; }

 private:
  std::string country_, state_, city_, district_, street_;
  double latitude_ = 0, longitude_ = 0;
};
