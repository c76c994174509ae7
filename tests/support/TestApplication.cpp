#include "support/TestApplication.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ServiceHost.h"
#include "program/AppComposition.h"
#include "program/ServiceListeners.h"

#include <memory>

namespace testing_support {

namespace {
std::unique_ptr<foundation::ServiceHost>& application() {
  static std::unique_ptr<foundation::ServiceHost> host;
  return host;
}
}  // namespace

void startTestApplication() {
  endTestApplication();
  application() = std::make_unique<foundation::ServiceHost>();
  // Made first, so it ends last: services and screens remove their observations when they end.
  foundation::NotificationCenter::defaultCenter();
  // The services are tied to one another, and the screen side listens to them, as in the program
  // (see AppComposition).
  AppComposition::installServiceHooks();
  ServiceListeners::install();
}

void endTestApplication() {
  if (!application()) return;
  ServiceListeners::uninstall();
  AppComposition::uninstallServiceHooks();
  application().reset();
}

void restartTestApplication(const std::function<void()>& meanwhile) {
  endTestApplication();
  if (meanwhile) meanwhile();
  startTestApplication();
}

}  // namespace testing_support
