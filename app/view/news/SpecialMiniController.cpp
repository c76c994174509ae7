#include "view/news/SpecialMiniController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(SpecialMiniController::kInterfaceFile,
                              [] { return std::make_shared<SpecialMiniController>(); });
  return true;
}();

}  // namespace

SpecialMiniController::SpecialMiniController() : StandInController(kInterfaceFile, "专题") {}

SpecialMiniController::~SpecialMiniController() = default;

void SpecialMiniController::setCatId(const std::string& value) {
  catId_ = value;
  recordInput("catId", value);
}

void SpecialMiniController::setIsFromPush(bool value) {
  isFromPush_ = value;
  recordInput("isFromPush", value);
}

void SpecialMiniController::setIsOriginal(bool value) {
  isOriginal_ = value;
  recordInput("isOriginal", value);
}

void SpecialMiniController::setTitles(const std::string& value) {
  titles_ = value;
  recordInput("titles", value);
  setTitle(value);
}
