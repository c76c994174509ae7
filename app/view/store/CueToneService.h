#pragma once

#include <memory>
#include <string>

namespace media {
class Player;
}

// The game's three cue tones (shake, coin, into), short sounds of the application's resources.
// One player at a time: a new cue stops the one still sounding, and the last player is held
// until the next cue so that its sound plays to the end.
class CueToneService {
 public:
  static CueToneService& sharedInstance();

  void playCointone();
  void playIntoRoomtone();
  void playShaketone();
  void play(const std::string& name, const std::string& type);

  // The cue asked for last ("shake", "coin", "into"); empty before the first.
  const std::string& currentCue() const { return current_; }
  const std::shared_ptr<media::Player>& player() const { return player_; }

 private:
  friend class AppServices;
  CueToneService() = default;
  std::shared_ptr<media::Player> player_;
  std::string current_;
};
