/*
 * Keeps an audio player's controls consistent across pauses, scrubs and the end of an item, and
 * ties a set of handlers to one player and its item. PlayerPlayState holds no player: the caller
 * passes it in, and two fields carry what the player cannot tell, the rate held back by a scrub
 * and whether the item ended. PlayerObservations shares ownership of the player and item from
 * watch() to stop(), so observers are removed from the same objects they were added to. Nothing
 * here links the two: the owner must pass the item's end on to itemEnded().
 */
#include "service/PlayerPlayState.h"

#include "platform/foundation/Logger.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"

void activatePlaybackSession() {
  if (!media::isMultitaskingSupported()) return;
  foundation::log::info("background supported");
  auto& session = media::AudioSession::sharedInstance();
  std::shared_ptr<const media::Error> error;
  if (!session.setCategory(media::kAudioSessionCategoryPlayback, &error))
    foundation::log::error("set Category error:" + (error ? error->localizedDescription : std::string("(none)")));
  // Cleared so that a second refusal without an error of its own does not log the first one's
  // text.
  error.reset();
  if (!session.setActive(true, &error))
    foundation::log::error("active Category error:" + (error ? error->localizedDescription : std::string("(none)")));
}

bool PlayerPlayState::isPlaying(const media::Player* player) const {
  return restoreAfterScrubbingRate_ != 0 || (player && player->rate() != 0);
}

void PlayerPlayState::beginScrubbing(media::Player& player) {
  // A saved 0 means the player was not playing, and endScrubbing() then leaves it stopped. With a
  // rate of 1, 1 is saved, the player drops to 0 and isPlaying() stays true until the end sets 1
  // again.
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

void PlayerPlayState::toggle(media::Player& player, const std::function<void(bool willPlay)>& willPlay) {
  if (isPlaying(&player)) {
    if (willPlay) willPlay(false);
    player.pause();
  } else {
    if (willPlay) willPlay(true);
    rewindIfEnded(player);
    player.play();
  }
}

void PlayerObservations::watch(const std::shared_ptr<media::Player>& player, Handlers handlers) {
  // Runs for a null player too, so watch(nullptr, ...) just ends the old observation.
  stop();
  player_ = player;
  if (!player_) return;
  // Taken once: the item observers below stay on this item when the player moves to another, until
  // watch() is called again.
  item_ = player_->currentItem();
  using media::ObservingOptionInitial;
  using media::ObservingOptionNew;
  if (handlers.currentItem)
    currentItem_ = player_->addObserver("currentItem", ObservingOptionInitial | ObservingOptionNew,
                                        std::move(handlers.currentItem));
  // The handler is moved into a local, tested for being empty, and copied into the lambda, which
  // outlives `handlers`.
  if (auto rate = std::move(handlers.rate))
    rate_ = player_->addObserver("rate", ObservingOptionInitial | ObservingOptionNew,
                                 [rate](const media::Change&) { rate(); });
  if (!item_) return;
  if (auto status = std::move(handlers.status))
    status_ = item_->addObserver("status", ObservingOptionInitial | ObservingOptionNew,
                                 [status](const media::Change&) { status(); });
  if (auto ranges = std::move(handlers.loadedTimeRanges))
    ranges_ = item_->addObserver("loadedTimeRanges", ObservingOptionNew, [ranges](const media::Change&) { ranges(); });
  if (auto ended = std::move(handlers.playedToEnd))
    end_ = media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item_,
                                          [ended](const foundation::Notification&) { ended(); });
  if (auto stalled = std::move(handlers.stalled))
    stall_ = media::observeItemNotification(media::kPlayerItemPlaybackStalledNotification, item_,
                                            [stalled](const foundation::Notification&) { stalled(); });
}

void PlayerObservations::stop() {
  if (player_) {
    player_->removeObserver(currentItem_);
    player_->removeObserver(rate_);
  }
  if (item_) {
    item_->removeObserver(status_);
    item_->removeObserver(ranges_);
  }
  auto& center = foundation::NotificationCenter::defaultCenter();
  if (end_) center.removeObserver(end_);
  if (stall_) center.removeObserver(stall_);
  currentItem_.reset();
  rate_.reset();
  status_.reset();
  ranges_.reset();
  end_.reset();
  stall_.reset();
  player_.reset();
  item_.reset();
}
