#include "view/user/RegController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(RegController::kInterfaceFile, [] { return std::make_shared<RegController>(); });
  return true;
}();

}  // namespace

RegController::RegController() : StandInController(kInterfaceFile, "注册") {}

RegController::~RegController() = default;
