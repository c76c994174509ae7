#include "service/PlayerPlayState.h"

#include "platform/media/Player.h"

bool PlayerPlayState::isPlaying(const media::Player* player) const {
  return restoreAfterScrubbingRate_ != 0 || (player && player->rate() != 0);
}

void PlayerPlayState::beginScrubbing(media::Player& player) {
  restoreAfterScrubbingRate_ = player.rate();
  player.setRate(0);
}

void PlayerPlayState::endScrubbing(media::Player& player) {
  if (restoreAfterScrubbingRate_ == 0) return;
  player.setRate(restoreAfterScrubbingRate_);
  restoreAfterScrubbingRate_ = 0;
}

void PlayerPlayState::rewindIfEnded(media::Player& player) {
  if (!seekToZeroBeforePlay_) return;
  player.seekToTime(media::Time::zero());
  seekToZeroBeforePlay_ = false;
}
