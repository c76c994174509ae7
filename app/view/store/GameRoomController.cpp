#include "view/store/GameRoomController.h"

#include "platform/ui/Nib.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(GameRoomController::kInterfaceFile,
                              [] { return std::make_shared<GameRoomController>(); });
  return true;
}();

}  // namespace

GameRoomController::GameRoomController() : StandInController(kInterfaceFile, "摇一摇") {}

GameRoomController::~GameRoomController() = default;

void GameRoomController::setRoomId(const std::string& value) {
  roomId_ = value;
  recordInput("roomId", value);
}
