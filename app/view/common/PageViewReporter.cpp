#include "view/common/PageViewReporter.h"

#include "platform/foundation/ServiceHost.h"

namespace {
// The reporter is the application object's: the composition root installs it with the services.
struct InstalledReporter {
  std::shared_ptr<PageViewReporter> reporter;
};

std::shared_ptr<PageViewReporter>& installedReporter() {
  return foundation::ServiceHost::current().service<InstalledReporter>().reporter;
}
}  // namespace

void PageViewReporter::install(std::shared_ptr<PageViewReporter> reporter) {
  installedReporter() = std::move(reporter);
}

std::shared_ptr<PageViewReporter> PageViewReporter::installed() { return installedReporter(); }
