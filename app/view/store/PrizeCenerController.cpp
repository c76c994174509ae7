#include "view/store/PrizeCenerController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(PrizeCenerController::kInterfaceFile,
                              [] { return std::make_shared<PrizeCenerController>(); });
  return true;
}();

}  // namespace

PrizeCenerController::PrizeCenerController() : StandInController(kInterfaceFile, "我的奖品") {}

PrizeCenerController::~PrizeCenerController() = default;
