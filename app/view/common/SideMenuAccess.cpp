#include "view/common/SideMenuAccess.h"

namespace {
SideMenuAccess::Source& sideMenuSource() {
  static SideMenuAccess::Source source;
  return source;
}
}  // namespace

void SideMenuAccess::setSource(Source source) { sideMenuSource() = std::move(source); }

std::shared_ptr<ui::SideMenuControl> SideMenuAccess::menuController() {
  return sideMenuSource() ? sideMenuSource()() : nullptr;
}
