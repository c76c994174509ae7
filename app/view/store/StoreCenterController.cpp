#include "view/store/StoreCenterController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(StoreCenterController::kInterfaceFile,
                              [] { return std::make_shared<StoreCenterController>(); });
  return true;
}();

}  // namespace

StoreCenterController::StoreCenterController() : StandInController(kInterfaceFile, "积分商城") {}

StoreCenterController::~StoreCenterController() = default;
