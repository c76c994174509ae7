#include "view/services/PubServiceCollectController.h"

#include "lib/DataCenter/MenuModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "view/common/JumpService.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(PubServiceCollectController::kInterfaceFile,
                              [] { return std::make_shared<PubServiceCollectController>(); });
  return true;
}();

}  // namespace

PubServiceCollectController::PubServiceCollectController() : StandInController(kInterfaceFile, "便民服务") {}

PubServiceCollectController::~PubServiceCollectController() = default;

void PubServiceCollectController::onDidTouchMenuCell(const std::shared_ptr<MenuModel>& entry) {
  if (!entry) return;
  ui::ViewController* host = navigationController();
  JumpService::sharedInstance().subMenuDirect(entry, host ? host : this);
}
