#include "view/news/SpecialCollectController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(SpecialCollectController::kInterfaceFile,
                              [] { return std::make_shared<SpecialCollectController>(); });
  return true;
}();

}  // namespace

SpecialCollectController::SpecialCollectController() : StandInController(kInterfaceFile, "专题") {}

SpecialCollectController::~SpecialCollectController() = default;

void SpecialCollectController::setCatId(const std::string& value) {
  catId_ = value;
  recordInput("catId", value);
}

void SpecialCollectController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}
