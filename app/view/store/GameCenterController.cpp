#include "view/store/GameCenterController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(GameCenterController::kInterfaceFile,
                              [] { return std::make_shared<GameCenterController>(); });
  return true;
}();

}  // namespace

GameCenterController::GameCenterController() : StandInController(kInterfaceFile, "摇一摇") {}

GameCenterController::~GameCenterController() = default;

void GameCenterController::viewDidLoad() {
  StandInController::viewDidLoad();
  if (!switchValue_.empty()) reloadGameCenterView(switchValue_);
}

void GameCenterController::setSwitchValue(const std::string& value) {
  switchValue_ = value;
  recordInput("switchValue", value);
}

void GameCenterController::reloadGameCenterView(const std::string& channel) {
  gameChannel_ = channel;
  recordInput("gameChannel", channel);
}
