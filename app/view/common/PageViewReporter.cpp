#include "view/common/PageViewReporter.h"

#include "view/common/ScreenServices.h"

// The reporter is the application object's: the composition root installs it with the services.
void PageViewReporter::install(std::shared_ptr<PageViewReporter> reporter) {
  ScreenServices::current().setPageViewReporter(std::move(reporter));
}

std::shared_ptr<PageViewReporter> PageViewReporter::installed() { return ScreenServices::current().pageViewReporter(); }
