#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The shake-game room: loads the room of its id.
class GameRoomController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "GameRoomController";

  GameRoomController();
  ~GameRoomController() override;

  const std::string& roomId() const { return roomId_; }
  void setRoomId(const std::string& value);

 private:
  std::string roomId_;
};
