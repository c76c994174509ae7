#pragma once

namespace media {
class Player;
}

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
  void reset() { *this = PlayerPlayState(); }

 private:
  double restoreAfterScrubbingRate_ = 0;
  bool seekToZeroBeforePlay_ = false;
};
