#include "service/AudioService.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"

#include <cmath>
#include <cstdio>

namespace {

// Finds the sleep timer's pending expiry again among the run loop's delayed performs.
constexpr const char* kAutoCloseSelector = "autoCloseMedia:";
constexpr double kLongestShownSeconds = 1e15;

double atLeastZero(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

}  // namespace

AudioService::~AudioService() {
  quitPlayer();
  // The screen side took its strip with it (setStripFactory); one shown without it goes here.
  if (auto strip = std::move(topView_)) strip->close();
  cancelSetAutoClose();
}

void AudioService::setStripFactory(StripFactory factory) {
  stripFactory_ = std::move(factory);
  if (stripFactory_) return;
  // The screen side goes (the application's end): its strip goes with its screens, without the
  // dismissal, which would animate and report into an application that is ending.
  if (auto strip = std::move(topView_)) strip->close();
}

void AudioService::tell(const std::function<void(AudioServiceDelegate&)>& message) {
  if (auto* listener = delegate_.get()) message(*listener);
}

// ---------------------------------------------------------------------------------------------
// Playing.

void AudioService::createPlayer() {
  activatePlaybackSession();
  avPlayer_ = media::Player::playerWithURL(URL_);
  isConfigPlayInfo_ = false;
  observedItem_ = avPlayer_->currentItem();
  // Three of the observations report their current value at once, so the listener hears from
  // the new player already while it is being set up.
  PlayerObservations::Handlers handlers;
  handlers.currentItem = [this](const media::Change& c) {
    if (c.newValue.is_null())
      isLoading_ = true;
    else
      synchronizePlayState();
  };
  handlers.rate = [this] { synchronizePlayState(); };
  handlers.status = [this] { onStatusChange(); };
  handlers.loadedTimeRanges = [this] { onLoadedTimeRangesChange(); };
  handlers.playedToEnd = [this] { onItemEnd(); };
  handlers.stalled = [this] { onStall(); };
  observations_.watch(avPlayer_, std::move(handlers));
}

void AudioService::playOrPause() {
  MAIN_THREAD_ONLY();
  if (!avPlayer_) createPlayer();
  if (!avPlayer_) return;
  playState_.toggle(*avPlayer_, [this](bool willPlay) {
    if (willPlay)
      tell([](AudioServiceDelegate& d) { d.onAudioStop(); });
    else
      tell([](AudioServiceDelegate& d) { d.onAudioPlay(); });
  });
}

void AudioService::play() {
  if (avPlayer_) avPlayer_->play();
}

void AudioService::pause() {
  if (avPlayer_) avPlayer_->pause();
}

bool AudioService::isPlaying() const { return playState_.isPlaying(avPlayer_.get()); }

void AudioService::stopObserving() { observations_.stop(); }

void AudioService::quitPlayer() {
  removePeriodicObserver();
  stopObserving();
  if (avPlayer_) avPlayer_->pause();
  avPlayer_.reset();
  observedItem_.reset();
  delegate_.set(nullptr);
}

void AudioService::playCurrentTime(double seconds, std::function<void(bool)> finishBlock) {
  if (!avPlayer_) return;
  if (!std::isfinite(seconds)) {
    foundation::log::info("AudioService: no seek to a position that is not a number");
    return;
  }
  // The player hands the completion to the main queue.
  avPlayer_->seekToTime(media::Time::withSeconds(seconds), [block = std::move(finishBlock)](bool finished) {
    if (block) block(finished);
  });
}

double AudioService::currentPlayTime() const { return avPlayer_ ? atLeastZero(avPlayer_->currentTime().seconds()) : 0; }

double AudioService::duration() const { return atLeastZero(totalDuration_); }

double AudioService::playableDuration() const {
  if (!avPlayer_ || !avPlayer_->currentItem()) return 0;
  const auto& ranges = avPlayer_->currentItem()->loadedTimeRanges();
  if (ranges.empty()) return 0;
  return atLeastZero(ranges.front().endSeconds());
}

std::string AudioService::secondToMin(double seconds) {
  // Callers pass lengths and positions that are at least 0; anything else reads as 0, and no
  // length is longer than the integers that write it.
  double s = std::fmin(atLeastZero(seconds), kLongestShownSeconds);
  auto minutes = static_cast<long long>(std::floor(s / 60));
  auto rest = static_cast<long long>(std::fmod(s, 60));
  std::string secondsText = std::to_string(rest);
  if (secondsText.size() == 1) secondsText = "0" + secondsText;
  return std::to_string(minutes) + ":" + secondsText;
}

// ---------------------------------------------------------------------------------------------
// Observations.

void AudioService::synchronizePlayState() {
  if (isPlaying())
    tell([](AudioServiceDelegate& d) { d.onAudioStop(); });
  else
    tell([](AudioServiceDelegate& d) { d.onAudioPlay(); });
}

void AudioService::onStatusChange() {
  synchronizePlayState();
  if (!observedItem_) return;
  switch (observedItem_->status()) {
    case media::PlayerItemStatus::Failed: onItemFailed(); break;
    case media::PlayerItemStatus::ReadyToPlay:
      installPeriodicObserver(kTimeUpdateInterval);
      isLoading_ = false;
      break;
    case media::PlayerItemStatus::Unknown:
      removePeriodicObserver();
      progressUpdate();
      isLoading_ = true;
      break;
  }
}

void AudioService::onLoadedTimeRangesChange() {
  if (isConfigPlayInfo_) return;
  auto item = avPlayer_ ? avPlayer_->currentItem() : nullptr;
  // Ranges may come before the item knows its length: the total waits for the length.
  if (item && !item->duration().isValid()) return;
  media::Time length = item ? item->duration() : media::Time::invalid();
  // A live stream's indefinite length (0 / 0) counts as 0, not as a number that is none.
  totalDuration_ = length.isNumeric() ? length.seconds() : 0;
  double total = atLeastZero(totalDuration_);
  tell([total](AudioServiceDelegate& d) { d.totalTime(secondToMin(total), total); });
  isConfigPlayInfo_ = true;
}

void AudioService::onItemEnd() {
  playState_.itemEnded();
  tell([](AudioServiceDelegate& d) { d.onAudioStop(); });
}

void AudioService::onItemFailed() {
  removePeriodicObserver();
  progressUpdate();
  isLoading_ = true;
  auto error = observedItem_ ? observedItem_->error() : nullptr;
  tell([error](AudioServiceDelegate& d) { d.onAudioPlayError(error); });
}

void AudioService::onStall() {
  tell([](AudioServiceDelegate& d) { d.onAudioPlayError(nullptr); });
}

// ---------------------------------------------------------------------------------------------
// Time updates.

void AudioService::installPeriodicObserver(double interval) {
  if (!avPlayer_ || !avPlayer_->currentItem()) return;
  auto item = avPlayer_->currentItem();
  if (item->status() != media::PlayerItemStatus::ReadyToPlay || !item->duration().isValid()) return;
  if (!std::isfinite(interval) || interval <= 0) interval = kTimeUpdateInterval;
  removePeriodicObserver();
  // The observer goes with the player, which the service drops before it ends (quitPlayer()), so
  // it may refer to the service directly.
  mTimeObserver_ = avPlayer_->addPeriodicTimeObserverForInterval(media::Time::withSeconds(interval),
                                                                 [this](media::Time) { progressUpdate(); });
}

void AudioService::removePeriodicObserver() {
  if (!mTimeObserver_) return;
  if (avPlayer_) avPlayer_->removeTimeObserver(mTimeObserver_);
  mTimeObserver_.reset();
}

void AudioService::progressUpdate() {
  auto item = avPlayer_ ? avPlayer_->currentItem() : nullptr;
  if (!item || item->status() != media::PlayerItemStatus::ReadyToPlay || !item->duration().isValid()) {
    tell([](AudioServiceDelegate& d) { d.onAudioStop(); });
    return;
  }
  double total = item->duration().seconds();
  if (!std::isfinite(total)) return;  // a live stream has no position to show
  double now = currentPlayTime();
  tell([now](AudioServiceDelegate& d) { d.onAudioPlayTimeUpdate(secondToMin(now), now); });
}

void AudioService::onBeginScrubbing() {
  if (!avPlayer_) return;
  playState_.beginScrubbing(*avPlayer_);
  removePeriodicObserver();
}

void AudioService::onEndScrubbing(double interval) {
  if (!avPlayer_) return;
  if (!mTimeObserver_) {
    auto item = avPlayer_->currentItem();
    if (item && item->duration().isValid() && std::isfinite(item->duration().seconds()))
      installPeriodicObserver(interval);
  }
  playState_.endScrubbing(*avPlayer_);
}

// ---------------------------------------------------------------------------------------------
// The now-playing strip.

void AudioService::showAudioTopGlobalView(const std::string& catId, const std::string& contentId,
                                          const std::string& title, bool isLive, const std::string& fullPath) {
  NowPlayingStripContent content;
  content.catId = catId;
  content.contentId = contentId;
  content.title = title;
  content.isLive = isLive;
  content.fullPath = fullPath;
  showStrip(content);
}

void AudioService::showAudioLiveTopGlobalView(const Json& dict, const std::shared_ptr<LiveModel>& live, bool isLive,
                                              bool isHF) {
  NowPlayingStripContent content;
  content.isLive = isLive;
  content.liveModel = live;
  content.dict = dict;
  content.HF = isHF;
  showStrip(content);
}

void AudioService::showStrip(const NowPlayingStripContent& content) {
  dismissAudioTopGlobalView();
  if (!stripFactory_) {
    foundation::log::info("AudioService: no now-playing strip to show");
    return;
  }
  auto strip = stripFactory_(content);
  if (!strip) return;
  topView_ = strip;
  strip->show();
}

void AudioService::dismissAudioTopGlobalView() {
  if (!topView_) return;
  auto strip = std::move(topView_);
  topView_.reset();
  strip->dismiss();
}

// ---------------------------------------------------------------------------------------------
// Sleep timer.

void AudioService::timedPlayWith(int seconds) {
  cancelSetAutoClose();
  if (seconds <= 0) {
    if (seconds < 0) foundation::log::info("AudioService: no sleep timer for " + std::to_string(seconds) + " seconds");
    return;
  }
  play();
  foundation::RunLoop::main().performAfter(
      seconds, [this] { autoCloseMedia(); }, foundation::RunLoopMode::Default, this, kAutoCloseSelector);
  foundation::NotificationCenter::defaultCenter().post(kTimedPlayNotification, Json{{"key", "1"}});
}

void AudioService::cancelSetAutoClose() { foundation::RunLoop::main().cancelPerforms(this, kAutoCloseSelector); }

void AudioService::autoCloseMedia() {
  // The player and the strip stay: the listener resumes where the timer stopped.
  pause();
  foundation::NotificationCenter::defaultCenter().post(kTimedPlayNotification, Json{{"key", "0"}});
  auto& defaults = foundation::UserDefaults::standard();
  defaults.removeObjectForKey(kTimerRowKey);
  defaults.removeObjectForKey(kTimerTitleKey);
  defaults.synchronize();
}
