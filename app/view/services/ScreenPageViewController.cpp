#include "view/services/ScreenPageViewController.h"

#include "lib/DataCenter/MenuModel.h"
#include "view/common/SideMenuAccess.h"

ScreenPageViewController::ScreenPageViewController() : StandInController("", "", Chrome::SideMenuRoot) {}

ScreenPageViewController::~ScreenPageViewController() = default;

void ScreenPageViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}

void ScreenPageViewController::onDidFinishTransform(int64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
