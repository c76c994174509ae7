#include "view/news/NewsCenterController.h"

#include "lib/DataCenter/MenuModel.h"
#include "platform/ui/Nib.h"
#include "view/common/SideMenuAccess.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(NewsCenterController::kInterfaceFile,
                              [] { return std::make_shared<NewsCenterController>(); });
  return true;
}();

}  // namespace

NewsCenterController::NewsCenterController() : StandInController(kInterfaceFile, "新闻", Chrome::SideMenuRoot) {}

NewsCenterController::~NewsCenterController() = default;

void NewsCenterController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  recordInput("menu", describe(value));
  if (value && value->name && !value->name->empty()) setTitle(*value->name);
}

void NewsCenterController::setIsRecommend(bool value) {
  isRecommend_ = value;
  recordInput("isRecommend", value);
}

void NewsCenterController::onDidFinishTransform(int64_t) {
  auto menu = SideMenuAccess::menuController();
  if (menu && menu->menuState() != ui::SideMenuControl::LeftMenuOpen)
    menu->setMenuState(ui::SideMenuControl::LeftMenuOpen);
}
