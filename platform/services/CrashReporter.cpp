#include "platform/services/CrashReporter.h"

#include "platform/foundation/ServiceHost.h"

#include <memory>

namespace services {

// Made by the application object, as the phone gives each application its own.
CrashReporter& CrashReporter::shared() {
  return foundation::ServiceHost::current().service<CrashReporter>(
      [] { return std::unique_ptr<CrashReporter>(new CrashReporter()); });
}

}  // namespace services
