#include "view/common/PageViewReporter.h"

namespace {
std::shared_ptr<PageViewReporter>& installedReporter() {
  static std::shared_ptr<PageViewReporter> reporter;
  return reporter;
}
}  // namespace

void PageViewReporter::install(std::shared_ptr<PageViewReporter> reporter) {
  installedReporter() = std::move(reporter);
}

std::shared_ptr<PageViewReporter> PageViewReporter::installed() { return installedReporter(); }
