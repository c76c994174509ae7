#include "view/store/StoreDetailController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(StoreDetailController::kInterfaceFile,
                              [] { return std::make_shared<StoreDetailController>(); });
  return true;
}();

}  // namespace

StoreDetailController::StoreDetailController() : StandInController(kInterfaceFile, "商品详情") {}

StoreDetailController::~StoreDetailController() = default;

void StoreDetailController::setFaId(const std::string& value) {
  faId_ = value;
  recordInput("faId", value);
}
