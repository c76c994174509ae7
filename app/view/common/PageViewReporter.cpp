#include "view/common/PageViewReporter.h"

#include "view/common/ScreenServices.h"

namespace {
// The reporter is the application object's: the composition root installs it with the services.
std::shared_ptr<PageViewReporter>& installedReporter() { return ScreenServices::current().pageViewReporter; }
}  // namespace

void PageViewReporter::install(std::shared_ptr<PageViewReporter> reporter) {
  installedReporter() = std::move(reporter);
}

std::shared_ptr<PageViewReporter> PageViewReporter::installed() { return installedReporter(); }
