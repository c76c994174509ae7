#include "view/media/ZhiBoPageViewController.h"

#include "lib/DataCenter/MenuModel.h"
#include "view/common/SideMenuAccess.h"

ZhiBoPageViewController::ZhiBoPageViewController() : StandInController("", "直播", Chrome::SideMenuRoot) {}

ZhiBoPageViewController::~ZhiBoPageViewController() = default;

void ZhiBoPageViewController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}

void ZhiBoPageViewController::onDidFinishTransform(int64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
