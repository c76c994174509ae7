/*
 * Plays an article's audio in a small bar with a button, time labels, a slider and a buffered
 * mark. The player is made on the first tap, and from then on its observed changes drive the
 * controls: status enables them, rate picks the button picture, loaded ranges give the total time
 * and the mark. A periodic observer moves the slider during playback and is taken away while the
 * reader drags. playState_ carries the play, scrub and ended state between these steps. After a
 * failure, the next tap discards the player and starts again with a new one.
 */
#include "view/media/AudioPlayerView.h"

#include "service/AudioService.h"

#include "platform/foundation/Logger.h"
#include "platform/media/Player.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"

#include <cmath>

namespace {

constexpr double kWidth = 300;
constexpr double kHeight = 44;

// The interface file: a bordered bar with the button on the left, then the elapsed time, the
// slider with the buffered mark on it, and the total time.
ui::Nib::Objects buildAudioPlayerView(ui::Responder*) {
  auto view = std::make_shared<AudioPlayerView>(ui::Rect(0, 0, kWidth, kHeight));
  auto border = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kHeight));
  border->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  auto button = std::make_shared<ui::Button>(ui::Rect(5, 4, 36, 36));
  button->setBackgroundImage(ui::Image::named(AudioPlayerView::kPlayImage), ui::ControlStateNormal);
  auto current = std::make_shared<ui::Label>(ui::Rect(45, 12, 40, 20));
  current->setText("0:00");
  current->setFont(ui::Font::systemFont(12));
  auto progress = std::make_shared<ui::View>(ui::Rect(88, 21, 0, 2));
  progress->setBackgroundColor(ui::Color::rgb255(196, 196, 196));
  auto slider = std::make_shared<ui::Slider>();
  slider->setFrame(ui::Rect(88, 7, 150, 30));
  slider->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  auto total = std::make_shared<ui::Label>(ui::Rect(245, 12, 50, 20));
  total->setText("0:00");
  total->setFont(ui::Font::systemFont(12));
  total->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  // The border is added first so that it lies behind the controls.
  for (const ui::ViewRef& v : std::initializer_list<ui::ViewRef>{border, button, current, progress, slider, total})
    view->addSubview(v);
  view->setBorderView(border);
  view->setPlayOrPasueBtn(button);
  view->setCurrentTimeLabel(current);
  view->setProgressLabel(progress);
  view->setSlider(slider);
  view->setTotalTimeLabel(total);
  AudioPlayerView* v = view.get();
  button->addTarget(v, &AudioPlayerView::playOrPause, ui::ControlEventTouchUpInside);
  slider->addTarget(v, &AudioPlayerView::beginScrubbing, ui::ControlEventTouchDown);
  slider->addTarget(v, &AudioPlayerView::scrub, ui::ControlEventValueChanged);
  // A drag can end inside the slider, outside it or by being cancelled; all three must reach
  // endScrubbing, which brings back the time updates that beginScrubbing removed.
  slider->addTarget(v, &AudioPlayerView::endScrubbing,
                    ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
  return {view};
}

// Makes a time fit to show: NaN, infinite and negative values become 0, while 12.5 stays 12.5.
double clampedSeconds(double seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

}  // namespace

std::shared_ptr<AudioPlayerView> AudioPlayerView::loadFromNib() {
  return ui::Nib::loadFirst<AudioPlayerView>(kInterfaceFile);
}

// The time observer is removed while the player it belongs to is still held. The observations stop
// before the pause, so that the pause is not reported to a view being destroyed.
AudioPlayerView::~AudioPlayerView() {
  if (player_ && mTimeObserver_) player_->removeTimeObserver(mTimeObserver_);
  observations_.stop();
  if (player_) player_->pause();
  if (isFirstResponder()) resignFirstResponder();
}

void AudioPlayerView::awakeFromNib() {
  ui::View::awakeFromNib();
  ui::Application::sharedApplication().beginReceivingRemoteControlEvents();
  // Remote control events go to the first responder, so the bar takes that role here and gives it
  // up in the destructor.
  becomeFirstResponder();
  activatePlaybackSession();
  if (auto* border = borderView()) {
    border->layer().borderColor = ui::Color::rgb255(196, 196, 196, 1);
    border->layer().borderWidth = 0.5;
    border->layer().cornerRadius = 3;
  }
  if (auto* s = slider()) {
    s->setThumbImage(ui::Image::named(kThumbImage), ui::ControlStateNormal);
    s->setThumbImage(ui::Image::named(kThumbImage), ui::ControlStateHighlighted);
    s->setMinimumTrackTintColor(ui::Color::rgb255(228, 51, 59));
    s->setMaximumTrackTintColor(ui::Color::rgb255(104, 104, 104, 1));
  }
}

// ---------------------------------------------------------------------------------------------
// Playing.

void AudioPlayerView::createPlayer() {
  player_ = media::Player::playerWithURL(URL_);
  // The item is kept beside the player because status, error and metadata are read from it later,
  // and playOrPause checks it for failure.
  item_ = player_->currentItem();
  auto weak = weakAs<AudioPlayerView>();
  // Each handler asks for the view again: the player may report after the view has gone.
  auto on = [weak](void (AudioPlayerView::*step)()) {
    // Only the weak pointer is captured: a strong one would let the view's own observations keep
    // the view alive.
    return [weak, step] {
      if (auto self = weak.lock()) (self.get()->*step)();
    };
  };
  PlayerObservations::Handlers handlers;
  handlers.currentItem = [weak](const media::Change& c) {
    auto self = weak.lock();
    if (!self) return;
    // A player that has lost its item has nothing to play or seek, so both controls are switched
    // off; a new item only refreshes the button, and its status enables the rest.
    if (c.newValue.is_null()) {
      self->enablePlayerControls(false);
      self->setSliderEnabled(false);
    } else {
      self->syncPlayPauseButtons();
    }
  };
  handlers.rate = on(&AudioPlayerView::syncPlayPauseButtons);
  handlers.status = on(&AudioPlayerView::onStatusChange);
  handlers.loadedTimeRanges = on(&AudioPlayerView::onLoadedTimeRangesChange);
  handlers.playedToEnd = on(&AudioPlayerView::onItemEnd);
  observations_.watch(player_, std::move(handlers));
}

void AudioPlayerView::playOrPause(ui::Control*) {
  // The article's audio and the background audio never play together: the background audio is
  // paused (not dropped) and its strip removed.
  auto& service = AudioService::sharedInstance();
  if (service.isPlaying()) {
    service.pause();
    service.dismissAudioTopGlobalView();
  }
  // A failed item stays failed: a tap after the failure starts over with a player of its own.
  if (player_ && item_ && item_->status() == media::PlayerItemStatus::Failed) discardPlayer();
  if (!player_) createPlayer();
  if (!player_) return;
  // The callback changes the button on the tap itself, without waiting for the rate observation to
  // call syncPlayPauseButtons.
  playState_.toggle(*player_, [this](bool willPlay) {
    if (willPlay)
      showPauseControl();
    else
      showPlayControl();
  });
}

// Returns the view to its state before the first tap, so that playOrPause can call createPlayer
// again. The order matters: the time observer needs the player to unregister, and the observations
// stop before the pause so that it does not come back as a rate change.
void AudioPlayerView::discardPlayer() {
  removePeriodicObserver();
  observations_.stop();
  if (player_) player_->pause();
  player_.reset();
  item_.reset();
  playState_.reset();
  isSeeking_ = false;
  // Cleared so that the next item's length is read again; otherwise onLoadedTimeRangesChange would
  // return early and leave the total at 0.
  isConfigPlayInfo_ = false;
  totalDuration_ = 0;
}

void AudioPlayerView::play() {
  if (player_) player_->play();
}

void AudioPlayerView::pause() {
  if (player_) player_->pause();
}

bool AudioPlayerView::isPlaying() const { return playState_.isPlaying(player_.get()); }

// Loading has no flag of its own: it is read from the button, which enablePlayerControls disables
// while the item's status is unknown. After a failure the button is enabled, so this returns
// false.
bool AudioPlayerView::isLoading() const {
  auto* button = playOrPasueBtn();
  return button && !button->isEnabled();
}

double AudioPlayerView::currentPlayTime() const {
  return player_ ? clampedSeconds(player_->currentTime().seconds()) : 0;
}

double AudioPlayerView::duration() const { return clampedSeconds(totalDuration_); }

std::string AudioPlayerView::secondToMin(double seconds) { return AudioService::secondToMin(seconds); }

// A length counts only once the item is ready. An indefinite length still passes as valid here,
// which is why callers also test durationSeconds with isfinite.
bool AudioPlayerView::hasValidDuration() const {
  auto item = player_ ? player_->currentItem() : nullptr;
  return item && item->status() == media::PlayerItemStatus::ReadyToPlay && item->duration().isValid();
}

// NAN stands for an unknown length, so it must be tested with isfinite; comparing it with a number
// would quietly give false.
double AudioPlayerView::durationSeconds() const {
  return hasValidDuration() ? player_->currentItem()->duration().seconds() : NAN;
}

// ---------------------------------------------------------------------------------------------
// Controls.

void AudioPlayerView::showPauseControl() {
  if (auto* button = playOrPasueBtn())
    button->setBackgroundImage(ui::Image::named(kPauseImage), ui::ControlStateNormal);
  if (auto* d = delegate_.get()) d->audioPlayingChange(true);
}

void AudioPlayerView::showPlayControl() {
  if (auto* button = playOrPasueBtn()) button->setBackgroundImage(ui::Image::named(kPlayImage), ui::ControlStateNormal);
  if (auto* d = delegate_.get()) d->audioPlayingChange(false);
}

// Rate, status and item changes all end up here, so the delegate can hear the same playing value
// several times in a row and should not count calls as changes.
void AudioPlayerView::syncPlayPauseButtons() {
  if (isPlaying())
    showPauseControl();
  else
    showPlayControl();
}

// The button and the listener's loading message go together here. onItemFailed sets them apart on
// purpose, because there the button is on while nothing is ready.
void AudioPlayerView::enablePlayerControls(bool enabled) {
  if (auto* button = playOrPasueBtn()) button->setEnabled(enabled);
  if (auto* d = delegate_.get()) d->audioIsCompleteLoading(enabled);
}

void AudioPlayerView::setSliderEnabled(bool enabled) {
  if (auto* s = slider()) s->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Observations.

void AudioPlayerView::onStatusChange() {
  syncPlayPauseButtons();
  if (!item_) return;
  switch (item_->status()) {
    case media::PlayerItemStatus::Failed: onItemFailed(); break;
    case media::PlayerItemStatus::ReadyToPlay:
      // The observer's interval depends on the length, which hasValidDuration accepts only from
      // this status on.
      installPeriodicObserver();
      setSliderEnabled(true);
      enablePlayerControls(true);
      break;
    case media::PlayerItemStatus::Unknown:
      // Without a known status the ticks have no length to measure against; progressUpdate then
      // takes its branch for no duration and folds the mark away.
      removePeriodicObserver();
      progressUpdate();
      setSliderEnabled(false);
      enablePlayerControls(false);
      break;
  }
}

void AudioPlayerView::onLoadedTimeRangesChange() {
  // The mark follows each change of the loaded ranges, while the total time below is set once per
  // player.
  setProLabel();
  if (isConfigPlayInfo_) return;
  auto item = player_ ? player_->currentItem() : nullptr;
  // Ranges may come before the item knows its length: the total waits for the length.
  if (item && !item->duration().isValid()) return;
  media::Time length = item ? item->duration() : media::Time::invalid();
  // A live stream's indefinite length (0 / 0) shows as 0:00.
  totalDuration_ = length.isNumeric() ? length.seconds() : 0;
  if (auto* label = totalTimeLabel()) label->setText(secondToMin(clampedSeconds(totalDuration_)));
  isConfigPlayInfo_ = true;
  configNowPlayingInfo();
}

// The slider is put back to the start by hand, while the player itself stays at the end;
// playState_ remembers that, and a remote play command asks it to rewind first.
void AudioPlayerView::onItemEnd() {
  playState_.itemEnded();
  showPlayControl();
  if (auto* s = slider()) s->setValue(0, true);
  collapseMark();
}

void AudioPlayerView::onItemFailed() {
  // The observer goes before the controls are reset, so that no later tick redraws them for the
  // failed item.
  removePeriodicObserver();
  progressUpdate();
  setSliderEnabled(false);
  // The button stays live and shows play, so that a person can try again once the station is
  // back; the listener still hears that nothing is ready.
  if (player_) player_->pause();
  if (auto* d = delegate_.get()) d->audioIsCompleteLoading(false);
  if (auto* button = playOrPasueBtn()) button->setEnabled(true);
  showPlayControl();
  auto error = item_ ? item_->error() : nullptr;
  // Both texts fall back to empty when the item gives no error, so the alert still appears.
  auto alert = ui::AlertView::make(error ? error->localizedDescription : "", error ? error->localizedFailureReason : "",
                                   nullptr, "OK");
  alert->show();
}

// ---------------------------------------------------------------------------------------------
// Time updates and the buffered mark.

void AudioPlayerView::installPeriodicObserver() {
  // Called when the item becomes ready. The interval ties ticks to slider points: with 300 seconds
  // on a 150-point slider a point stands for 2 seconds, so the interval is kTicksPerPoint times 2.
  // An indefinite length keeps kUnknownLengthInterval.
  if (!hasValidDuration()) return;
  double total = durationSeconds();
  double width = slider() ? slider()->bounds().width() : 0;
  double interval = kUnknownLengthInterval;
  if (std::isfinite(total)) interval = kTicksPerPoint * total / width;
  addPeriodicObserver(interval);
}

void AudioPlayerView::addPeriodicObserver(double interval) {
  if (!player_) return;
  // A zero-length item or a slider without width would tick without pause.
  if (!std::isfinite(interval) || interval <= 0) interval = kUnknownLengthInterval;
  // At most one time observer is registered at a time; the old one has to go before its token is
  // overwritten, or it could no longer be removed.
  removePeriodicObserver();
  auto weak = weakAs<AudioPlayerView>();
  mTimeObserver_ =
      player_->addPeriodicTimeObserverForInterval(media::Time::withSeconds(interval), weak, [weak](media::Time) {
        if (auto self = weak.lock()) self->progressUpdate();
      });
}

void AudioPlayerView::removePeriodicObserver() {
  if (!mTimeObserver_) return;
  if (player_) player_->removeTimeObserver(mTimeObserver_);
  mTimeObserver_.reset();
}

// Runs on each tick and also when the status is unknown or failed. Without a valid length it only
// resets the slider's minimum and the mark; with an indefinite one it returns before the labels,
// the slider and the listener.
void AudioPlayerView::progressUpdate() {
  if (!hasValidDuration()) {
    if (auto* s = slider()) s->setMinimumValue(0);
    collapseMark();
    return;
  }
  double total = durationSeconds();
  if (!std::isfinite(total)) return;
  double now = currentPlayTime();
  if (auto* label = currentTimeLabel()) label->setText(secondToMin(now));
  if (auto* s = slider(); s && total > 0) {
    double minimum = s->minimumValue(), maximum = s->maximumValue();
    // Maps the time onto the slider's own range: on a range of 0 to 1, 60 of 300 seconds gives
    // 0.2.
    s->setValue(minimum + (maximum - minimum) * now / total);
  }
  setProLabel();
  if (auto* d = delegate_.get()) d->audioPlayTimeUpdate(now);
}

// Folds the mark to zero width but keeps its height and vertical place, which setProLabel reuses
// when it widens the mark again.
void AudioPlayerView::collapseMark() {
  if (auto* mark = progressLabel()) {
    const ui::Rect& f = mark->frame();
    mark->setFrame(ui::Rect(0, f.y(), 0, f.height()));
  }
}

// Stretches the mark from the play position to the end of the first loaded range, in the
// coordinates of the slider's parent. With the slider at x 88 and 150 wide, 300 seconds in total,
// 60 played and 120 loaded, currentX is 118 and loadedX is 148, so the width is 30 less
// kMarkWidthCut.
void AudioPlayerView::setProLabel() {
  auto* s = slider();
  auto* mark = progressLabel();
  auto item = player_ ? player_->currentItem() : nullptr;
  if (!s || !mark || !item || item->loadedTimeRanges().empty()) return;
  double total = durationSeconds();
  if (!std::isfinite(total) || total <= 0) return;
  double x = s->frame().x(), width = s->frame().width();
  double currentX = currentPlayTime() * width / total + x;
  double loadedX = item->loadedTimeRanges().front().endSeconds() * width / total + x;
  // Written as a negated comparison so that a NaN position also returns; the mark then keeps its
  // last frame.
  if (!(loadedX > currentX)) return;
  const ui::Rect& f = mark->frame();
  mark->setFrame(
      ui::Rect(currentX + kMarkStartOffset, f.y(), std::fmax(0, loadedX - currentX - kMarkWidthCut), f.height()));
  mark->setBackgroundColor(ui::Color::clear());
}

// ---------------------------------------------------------------------------------------------
// Slider.

void AudioPlayerView::beginScrubbing(ui::Control*) {
  if (!player_) return;
  playState_.beginScrubbing(*player_);
  // Ticks would call progressUpdate and pull the slider away from the finger, so they stop until
  // endScrubbing.
  removePeriodicObserver();
}

void AudioPlayerView::scrub(ui::Control* sender) {
  auto* s = dynamic_cast<ui::Slider*>(sender);
  // One seek runs at a time: slider moves that arrive before it completes are dropped, not queued.
  if (!s || isSeeking_ || !player_) return;
  if (!hasValidDuration()) return;
  double total = durationSeconds();
  double span = s->maximumValue() - s->minimumValue();
  if (std::isfinite(total) && span != 0) {
    // Set before the seek starts, so that a completion running at once still finds the flag to
    // clear.
    isSeeking_ = true;
    // The reverse of the mapping in progressUpdate: a value of 0.25 on a range of 0 to 1 in a
    // 200-second item seeks to 50 seconds.
    double target = total * (s->value() - s->minimumValue()) / span;
    auto weak = weakAs<AudioPlayerView>();
    player_->seekToTime(media::Time::withSeconds(target), [weak](bool) {
      if (auto self = weak.lock()) self->isSeeking_ = false;
    });
  }
  setProLabel();
}

void AudioPlayerView::endScrubbing(ui::Control*) {
  if (!player_) return;
  // The observer can already be back if the item became ready during the drag; it is then left as
  // it is.
  if (!mTimeObserver_) {
    if (!hasValidDuration()) return;
    double total = durationSeconds();
    if (std::isfinite(total)) {
      double width = slider() ? slider()->bounds().width() : 0;
      addPeriodicObserver(kTicksPerPoint * total / width);
    }
  }
  playState_.endScrubbing(*player_);
}

void AudioPlayerView::playControlSetCurrentTime(double seconds) {
  // Before the first tap there is no player, so the request is dropped and not remembered; NaN and
  // infinite positions are refused as well.
  if (!player_ || !std::isfinite(seconds)) return;
  auto weak = weakAs<AudioPlayerView>();
  player_->seekToTime(media::Time::withSeconds(seconds), [weak](bool) {
    if (auto self = weak.lock()) self->isSeeking_ = false;
  });
}

// ---------------------------------------------------------------------------------------------
// Now playing and remote control.

void AudioPlayerView::configNowPlayingInfo() {
  // Called from onLoadedTimeRangesChange once the total is settled, so the duration below is the
  // one on the label. The elapsed time is the position at that moment.
  if (!media::NowPlayingInfoCenter::isAvailable() || !item_) return;
  Json info = Json::object();
  // An entry without the kind of value its key needs is skipped, and when a key occurs twice the
  // later entry replaces the earlier one.
  for (const auto& entry : item_->asset()->commonMetadata()) {
    if (entry.commonKey == media::kMetadataCommonKeyArtist && entry.stringValue)
      info[media::kNowPlayingPropertyArtist] = *entry.stringValue;
    else if (entry.commonKey == media::kMetadataCommonKeyAlbumName && entry.stringValue)
      info[media::kNowPlayingPropertyAlbumTitle] = *entry.stringValue;
    else if (entry.commonKey == media::kMetadataCommonKeyTitle && entry.stringValue)
      info[media::kNowPlayingPropertyTitle] = *entry.stringValue;
    else if (entry.commonKey == media::kMetadataCommonKeyArtwork && entry.dataValue)
      // The picture's bytes are not text: the centre keeps a description of them.
      info[media::kNowPlayingPropertyArtwork] = "picture of " + std::to_string(entry.dataValue->size()) + " bytes";
  }
  info[media::kNowPlayingPropertyPlaybackDuration] = clampedSeconds(totalDuration_);
  info[media::kNowPlayingPropertyElapsedPlaybackTime] = currentPlayTime();
  media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::move(info));
}

void AudioPlayerView::remoteControlReceivedWithEvent(const ui::Event& event) {
  if (event.type != ui::EventType::RemoteControl) return;
  switch (media::remoteControlSubtype(event)) {
    case media::kRemoteControlPlay:
      // An item that has played to its end must go back to the start first, or play would have
      // nothing left to play. The button is not touched here: the rate observation updates it.
      if (player_) playState_.rewindIfEnded(*player_);
      play();
      break;
    case media::kRemoteControlPause: pause(); break;
    default: break;
  }
}

TVAPP_INTERFACE_REGISTRATIONS(AudioPlayerView) {
  ui::Nib::registerBuilder(AudioPlayerView::kInterfaceFile, buildAudioPlayerView);
}
