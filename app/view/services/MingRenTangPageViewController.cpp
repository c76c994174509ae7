#include "view/services/MingRenTangPageViewController.h"

#include "lib/DataCenter/MenuModel.h"
#include "view/common/SideMenuAccess.h"

MingRenTangPageViewController::MingRenTangPageViewController()
    : StandInController("", "名人堂", Chrome::SideMenuRoot) {}

MingRenTangPageViewController::~MingRenTangPageViewController() = default;

void MingRenTangPageViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}

void MingRenTangPageViewController::onDidFinishTransform(int64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
