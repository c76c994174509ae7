#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The shake-game page. A preset game channel given before its view has loaded waits in switchValue;
// once loaded, reloadGameCenterView hands one to the game view at once.
class GameCenterController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "GameCenterController";

  GameCenterController();
  ~GameCenterController() override;
  void viewDidLoad() override;

  const std::string& switchValue() const { return switchValue_; }
  void setSwitchValue(const std::string& value);
  bool isLoadView() const { return isViewLoaded(); }
  // The preset the game view now plays.
  const std::string& gameChannel() const { return gameChannel_; }
  void reloadGameCenterView(const std::string& channel);

 private:
  std::string switchValue_;
  std::string gameChannel_;
};
