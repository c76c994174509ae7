#include "view/common/SideMenuAccess.h"

namespace {
SideMenuAccess::Source& slot() {
  static SideMenuAccess::Source source;
  return source;
}
}  // namespace

void SideMenuAccess::setSource(Source source) { slot() = std::move(source); }

std::shared_ptr<ui::SideMenuControl> SideMenuAccess::menuController() { return slot() ? slot()() : nullptr; }
