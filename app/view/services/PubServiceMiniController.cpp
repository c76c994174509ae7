#include "view/services/PubServiceMiniController.h"

#include "lib/DataCenter/MenuModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "view/common/JumpService.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(PubServiceMiniController::kInterfaceFile,
                              [] { return std::make_shared<PubServiceMiniController>(); });
  return true;
}();

}  // namespace

PubServiceMiniController::PubServiceMiniController() : StandInController(kInterfaceFile, "便民服务") {}

PubServiceMiniController::~PubServiceMiniController() = default;

void PubServiceMiniController::setCatId(const std::string& value) {
  catId_ = value;
  recordInput("catId", value);
}

void PubServiceMiniController::setMenuId(const std::string& value) {
  menuId_ = value;
  recordInput("menuId", value);
}

void PubServiceMiniController::onDidTouchMenuCell(const std::shared_ptr<MenuModel>& entry) {
  if (!entry) return;
  ui::ViewController* host = navigationController();
  JumpService::sharedInstance().subMenuDirect(entry, host ? host : this);
}
