#include "view/common/SideMenuAccess.h"

#include "platform/foundation/ServiceHost.h"

namespace {

// The source is the application object's: the main screen it builds installs it.
struct InstalledSideMenuSource {
  SideMenuAccess::Source source;
};

SideMenuAccess::Source& sideMenuSource() {
  return foundation::ServiceHost::current().service<InstalledSideMenuSource>().source;
}

}  // namespace

void SideMenuAccess::setSource(Source source) { sideMenuSource() = std::move(source); }

std::shared_ptr<ui::SideMenuControl> SideMenuAccess::menuController() {
  // A copy: the source may install another while it runs.
  Source source = sideMenuSource();
  return source ? source() : nullptr;
}
