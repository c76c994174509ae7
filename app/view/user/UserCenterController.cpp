#include "view/user/UserCenterController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(UserCenterController::kInterfaceFile,
                              [] { return std::make_shared<UserCenterController>(); });
  return true;
}();

}  // namespace

UserCenterController::UserCenterController() : StandInController(kInterfaceFile, "个人中心") {}

UserCenterController::~UserCenterController() = default;
