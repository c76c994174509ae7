#pragma once

#include "platform/ui/SideMenuControl.h"

#include <functional>
#include <memory>

// How screens reach the application's side-menu container (the application delegate's
// menuController). The main screen installs the source when it builds the container; until then
// there is no side menu and the menu button and pan do nothing.
class SideMenuAccess {
 public:
  using Source = std::function<std::shared_ptr<ui::SideMenuControl>()>;
  static void setSource(Source source);
  static std::shared_ptr<ui::SideMenuControl> menuController();
};
