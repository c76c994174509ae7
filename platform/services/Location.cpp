#include "platform/services/Location.h"

#include "platform/services/LocationManager.h"

#include <algorithm>

namespace services {

Location& Location::shared() {
  static Location instance;
  return instance;
}

std::vector<std::shared_ptr<LocationManager>> Location::updatingManagers() {
  std::erase_if(managers_, [](const auto& m) { return m.expired(); });
  std::vector<std::shared_ptr<LocationManager>> out;
  for (const auto& weak : managers_)
    if (auto m = weak.lock(); m && m->updating_) out.push_back(m);
  return out;
}

void Location::setFixForTesting(Coordinate fix) {
  fix_ = fix;
  if (!permissionGranted_) return;
  for (const auto& m : updatingManagers()) m->deliverFix(fix);
}

void Location::reset() {
  fix_.reset();
  place_.reset();
  permissionGranted_ = true;
  managers_.clear();
}

}  // namespace services
