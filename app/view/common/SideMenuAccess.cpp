#include "view/common/SideMenuAccess.h"

#include "view/common/ScreenServices.h"

namespace {

// The source is the application object's: the main screen it builds installs it.
const SideMenuAccess::Source& sideMenuSource() { return ScreenServices::current().sideMenuSource(); }

}  // namespace

void SideMenuAccess::setSource(Source source) { ScreenServices::current().setSideMenuSource(std::move(source)); }

std::shared_ptr<ui::SideMenuControl> SideMenuAccess::menuController() {
  // A copy: the source may install another while it runs.
  Source source = sideMenuSource();
  return source ? source() : nullptr;
}
