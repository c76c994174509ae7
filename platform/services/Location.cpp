/*
 * Holds the current fix and passes a new one on to the managers that are updating. Managers are
 * listed weakly, so being listed does not keep one alive.
 */
#include "platform/services/Location.h"

#include "platform/foundation/ServiceHost.h"
#include "platform/services/LocationManager.h"

#include <algorithm>
#include <memory>

namespace services {

// Made by the application object, as the phone gives each application its own.
Location& Location::shared() {
  return foundation::ServiceHost::current().service<Location>([] { return std::unique_ptr<Location>(new Location()); });
}

std::vector<std::shared_ptr<LocationManager>> Location::updatingManagers() {
  // Entries of destroyed managers are dropped here, on each lookup.
  std::erase_if(managers_, [](const auto& m) { return m.expired(); });
  std::vector<std::shared_ptr<LocationManager>> out;
  for (const auto& weak : managers_)
    if (auto m = weak.lock(); m && m->updating_) out.push_back(m);
  return out;
}

void Location::setFixForTesting(Coordinate fix) {
  fix_ = fix;
  // The fix is already stored, so a manager started after permission is granted still gets it.
  if (!permissionGranted_) return;
  for (const auto& m : updatingManagers()) m->deliverFix(fix);
}

}  // namespace services
