#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>

namespace media {
class Observation;
class Player;
class PlayerItem;
struct Change;
}  // namespace media

// Asks for playback that goes on in the background (the audio session's playback category,
// active); a refusal is only logged, and playback goes on without it.
void activatePlaybackSession();

// The play/pause state of an audio player as its controls see it, one piece of code for the audio
// service and the audio page's own player: a scrub stops the player and remembers whether it
// played, so it still counts as playing and plays on at its rate afterwards; a player that reached
// the end of its item starts again from the beginning on the next play.
class PlayerPlayState {
 public:
  // Playing, or stopped only for a scrub.
  bool isPlaying(const media::Player* player) const;
  // The scrub's start: the rate is saved and the player stops.
  void beginScrubbing(media::Player& player);
  // The scrub's end: a player that played goes on at the saved rate.
  void endScrubbing(media::Player& player);
  // The item played to its end.
  void itemEnded() { seekToZeroBeforePlay_ = true; }
  // Before a play: back to the beginning when the item had ended.
  void rewindIfEnded(media::Player& player);
  // The play/pause button: a playing player pauses, any other plays (from the beginning when its
  // item had ended). `willPlay` hears which, before the player changes.
  void toggle(media::Player& player, const std::function<void(bool willPlay)>& willPlay);
  void reset() { *this = PlayerPlayState(); }

 private:
  double restoreAfterScrubbingRate_ = 0;
  bool seekToZeroBeforePlay_ = false;
};

// What an audio player's owner watches on the player and its current item, set up and ended in
// one place. The handlers run on the main thread; those left empty are not observed.
class PlayerObservations {
 public:
  struct Handlers {
    // The player's current item (its new value null while there is none); reported at once.
    std::function<void(const media::Change&)> currentItem;
    std::function<void()> rate;    // reported at once
    std::function<void()> status;  // the item's; reported at once
    std::function<void()> loadedTimeRanges;
    std::function<void()> playedToEnd;
    std::function<void()> stalled;
  };

  PlayerObservations() = default;
  PlayerObservations(const PlayerObservations&) = delete;
  PlayerObservations& operator=(const PlayerObservations&) = delete;
  ~PlayerObservations() { stop(); }

  // Ends what was watched before, then watches `player` and the item it holds now.
  void watch(const std::shared_ptr<media::Player>& player, Handlers handlers);
  void stop();

 private:
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<media::PlayerItem> item_;
  std::shared_ptr<media::Observation> currentItem_, rate_, status_, ranges_;
  foundation::ObserverToken end_, stall_;
};
