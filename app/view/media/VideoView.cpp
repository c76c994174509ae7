/*
 * Plays a stream inside a view and keeps it going. The play calls store their source in source_,
 * open the address through setURL and prepareToPlayAsset, start the player and put the control bar
 * up. Observers on the player and its item then drive the overlay, the bar and the recovery. A
 * stall retries the same item after a pause, while a failure asks source_ for a fresh address and
 * comes back in through the play calls. Full screen borrows the same player and returns it through
 * onDidQuitFullScreen. After cansuo sets stopped_, the play calls and the recovery do nothing.
 */
#include "view/media/VideoView.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "lib/DataCenter/models/media/SeriesModel.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The interface file: the control container and the gesture surface over the picture (4:3 of
// the screen width), the picture shown with the bar, and the loading overlay with its spinner.
ui::Nib::Objects buildVideoView(ui::Responder*) { return {VideoView::create()}; }

}  // namespace

// The subviews are built after make_shared has returned, because shared_from_this, and so self(),
// cannot be used while the constructor runs.
std::shared_ptr<VideoView> VideoView::create() {
  auto view = std::make_shared<VideoView>();
  view->awake();
  return view;
}

// The frame is fixed here because awake lays its subviews out from bounds(). A screen 400 points
// wide gives a view of 400 by 300.
VideoView::VideoView() {
  const double width = ui::Screen::mainBounds().width();
  setFrame(ui::Rect(0, 0, width, width * 3 / 4));
  setBackgroundColor(ui::Color::black());
}

VideoView::~VideoView() {
  // Teardown: the observations go and a player that is still here stops.
  foundation::RunLoop::main().cancelPerforms(this);
  for (auto* timer : {&timerRestar_, &timer_, &refreshTimer_})
    if (*timer) (*timer)->invalidate();
  // Observers go before the pause below, so the change of rate does not call back into a view that
  // is being destroyed. stopObservingPlayer removes its tokens from mPlayer_ and therefore needs
  // it still set.
  stopObservingItem();
  stopObservingPlayer();
  if (mPlayer_) mPlayer_->pause();
  if (videoPlayControlView_) videoPlayControlView_->setPlayDelegate(nullptr);
  // The overlay lies on the application window, not in this view: it goes with the view, without
  // a hand-back to a view that is going away.
  if (auto full = std::move(videoFullScreenView_)) {
    // Clearing the delegate first is what keeps back() from calling onDidQuitFullScreen on this
    // object.
    full->setDelegate(nullptr);
    full->back();
  }
}

std::shared_ptr<VideoView> VideoView::self() { return std::static_pointer_cast<VideoView>(shared_from_this()); }

void VideoView::awake() {
  // setURL calls this again for each address it opens. The check makes later calls do nothing, so
  // the gestures are added and source_->begin() runs once.
  if (videoPlayCollectionView_) return;
  const ui::Rect area = bounds();
  const auto flexible = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight;
  videoPlayCollectionView_ = std::make_shared<ui::View>(area);
  videoPlayCollectionView_->setAutoresizingMask(flexible);
  // The gesture surface ends 40 points above the bottom, which leaves that strip to the bar
  // beneath it. In a 400 by 300 view it covers 400 by 260.
  volumeControlView_ = std::make_shared<ui::View>(ui::Rect(0, 0, area.width(), area.height() - 40));
  volumeControlView_->setAutoresizingMask(flexible);
  // The picture above the control bar, which a tap on shows or hides the bar.
  volumeControlView_->setAccessibilityIdentifier("video_picture");
  volumeImageView_ = std::make_shared<ui::ImageView>(ui::Rect(area.width() - 40, 10, 26, 26));
  volumeImageView_->setImage(ui::Image::named("video_full_sound"));
  volumeImageView_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  loadView_ = std::make_shared<ui::View>(area);
  loadView_->setAutoresizingMask(flexible);
  // While it merely shows loading, the overlay lets touches through to the surface and the bar.
  // showFailureFace turns them on and tryAgainNow turns them off again.
  loadView_->setUserInteractionEnabled(false);
  loadView_->setHidden(true);
  // Behind a failure's words, as players do: the item's cover, dimmed so that the white words stay
  // readable, or without one a dark grey; never the black of a player that shows nothing.
  posterView_ = std::make_shared<ui::ImageView>(area);
  posterView_->setAutoresizingMask(flexible);
  posterView_->setBackgroundColor(ui::Color::rgb255(43, 43, 43));
  posterView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  posterView_->setClipsToBounds(true);
  posterView_->setHidden(true);
  auto shade = std::make_shared<ui::View>(posterView_->bounds());
  shade->setAutoresizingMask(flexible);
  shade->setBackgroundColor(ui::Color::black().withAlpha(0.45));
  shade->setUserInteractionEnabled(false);
  posterView_->addSubview(shade);
  loadView_->addSubview(posterView_);
  // The spinner is centred and the two lines of text hang below it. In an area 300 high it spans
  // 135 to 165, the failure text 175 to 195 and the retry hint 199 to 217.
  loadImageView_ = std::make_shared<ui::ImageView>(ui::Rect((area.width() - 30) / 2, (area.height() - 30) / 2, 30, 30));
  loadImageView_->setImage(ui::Image::named("loadingquan"));
  loadImageView_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                                      ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
  loadView_->addSubview(loadImageView_);
  loadFailedLabel_ = std::make_shared<ui::Label>(ui::Rect(10, (area.height() - 30) / 2 + 40, area.width() - 20, 20));
  loadFailedLabel_->setText(kLoadFailedText);
  loadFailedLabel_->setFont(ui::Font::systemFont(14));
  loadFailedLabel_->setTextColor(ui::Color::white());
  loadFailedLabel_->setTextAlignment(ui::TextAlignment::Center);
  loadFailedLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                                        ui::AutoresizingFlexibleBottomMargin);
  loadFailedLabel_->setHidden(true);
  loadView_->addSubview(loadFailedLabel_);
  tryAgainLabel_ =
      std::make_shared<ui::Label>(ui::Rect(10, loadFailedLabel_->frame().maxY() + 4, area.width() - 20, 18));
  tryAgainLabel_->setText(kTryAgainText);
  tryAgainLabel_->setFont(ui::Font::systemFont(13));
  tryAgainLabel_->setTextColor(ui::Color::rgb255(200, 200, 200));
  tryAgainLabel_->setTextAlignment(ui::TextAlignment::Center);
  tryAgainLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin |
                                      ui::AutoresizingFlexibleBottomMargin);
  tryAgainLabel_->setHidden(true);
  loadView_->addSubview(tryAgainLabel_);
  // The overlay takes touches only while it shows a failure: then a tap anywhere on it tries again.
  auto retryTap = std::make_shared<ui::TapGestureRecognizer>();
  retryTap->addTarget(this, [this](ui::GestureRecognizer&) { tryAgainNow(); });
  loadView_->addGestureRecognizer(retryTap);
  addSubview(videoPlayCollectionView_);
  addSubview(volumeControlView_);
  volumeControlView_->addSubview(volumeImageView_);
  addSubview(loadView_);

  volumeControlView_->setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, [this](ui::GestureRecognizer&) { tapGes(); });
  volumeControlView_->addGestureRecognizer(tap);
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  // One finger at most, so a second finger does not take part in the volume drag.
  pan->setMaximumNumberOfTouches(1);
  pan->addTarget(this,
                 [this](ui::GestureRecognizer& g) { panPieceGesture(dynamic_cast<ui::PanGestureRecognizer*>(&g)); });
  volumeControlView_->addGestureRecognizer(pan);
  source_->begin();
}

std::string VideoView::escaped(const std::string& address) const { return foundation::percentEscapeAddress(address); }

// ---------------------------------------------------------------------------------------------
// Play operations.

void VideoView::playLive(const std::shared_ptr<LiveModel>& live) { playLive(live, false); }

void VideoView::playLive(const std::shared_ptr<LiveModel>& live, bool hidePlayButton) {
  // Nothing is stored for a source without an address, so the one held before stays in place.
  if (stopped_ || !live || live->ios_url.value_or("").empty()) return;
  // The source is stored before the address is opened. setURL can fail at once, and the failure
  // text, the cover and the decision to renew are then taken from source_.
  source_->setLive(live);
  setURL(escaped(live->ios_url.value_or("")));
  // There is still no player if the very first address was refused. The bar is then left out until
  // a later call succeeds.
  if (!mPlayer_) return;
  mPlayer_->play();
  addVideoControl(true, false, hidePlayButton);
}

// Both stamps are joined with an ampersand, so the base must already carry a query part.
std::string VideoView::putTogetherReplayURL(const std::string& base, int64_t startTime, int64_t endTime) {
  return base + "&wsStreamTimeABS=" + VideoPlayControlView::stampText(startTime) +
         "&wsStreamTimeABSEnd=" + VideoPlayControlView::stampText(endTime);
}

void VideoView::playReplay(const std::shared_ptr<ReplayModel>& replay) {
  if (stopped_ || !replay || replay->ios_url.value_or("").empty()) return;
  source_->setReplay(replay);
  // The base is escaped before the time range is appended, so the added parameters go into the
  // address as they are.
  setURL(putTogetherReplayURL(escaped(replay->ios_url.value_or("")), replay->start_time, replay->end_time));
  if (!mPlayer_) return;
  mPlayer_->play();
  addVideoControl(false, true, false);
}

// An address of the item itself wins over its series. Without one, the episode at the controller's
// index is played and the delegate is told which.
void VideoView::playContent(const std::shared_ptr<ContentModel>& content) {
  if (stopped_ || !content) return;
  isNOFullSC_ = content->isNOFullSC;
  source_->setContent(content);
  if (!content->videourl.value_or("").empty()) {
    setURL(escaped(content->videourl.value_or("")));
    if (!mPlayer_) return;
    mPlayer_->play();
    addVideoControl(false, false, false);
    // The resume point is kept from 1 second upwards. itemStatusChanged uses it to set the bar
    // back if the stream fails.
    if (content->nowtime >= 1) nowTime_ = static_cast<double>(content->nowtime);
    return;
  }
  const int index = source_->episodeIndex();
  // The sign is tested before the cast, as a negative index would become a huge unsigned one. A
  // list of three episodes accepts 0, 1 and 2.
  if (content->series_list.empty() || index < 0 || static_cast<size_t>(index) >= content->series_list.size()) return;
  const auto& episode = content->series_list[static_cast<size_t>(index)];
  if (videoPlayControlView_) videoPlayControlView_->reset();
  setURL(escaped(episode ? episode->url.value_or("") : std::string()));
  if (!mPlayer_) return;
  mPlayer_->play();
  addVideoControl(false, false, false);
  if (delegate_ && delegate_->respondsToOnDidPlaySeries()) delegate_->onDidPlaySeries(index);
}

void VideoView::playSeries(const std::shared_ptr<ContentModel>& content, int index) {
  if (stopped_) return;
  // The report goes out before the position is cleared and the index moves, so it still describes
  // the episode being left. Fractions are cut: 83.7 seconds are reported as 83.
  if (currentPlayBackTime_ > 0)
    addStatistics(static_cast<int64_t>(currentPlayBackTime_), static_cast<int64_t>(playableDuration()));
  nowTime_ = 0;
  currentPlayBackTime_ = 0;
  // playContent takes the episode from the controller, so the index has to be set before that
  // call.
  source_->setEpisodeIndex(index);
  playContent(content);
}

// No source is stored for this address. If nothing held can be renewed, tryAgainNow opens mURL_
// again instead.
void VideoView::playShotLive(const std::string& address) {
  if (stopped_ || address.empty()) return;
  setURL(escaped(address));
  if (!mPlayer_) return;
  mPlayer_->play();
  addVideoControl(false, false, false);
}

// ---------------------------------------------------------------------------------------------
// Items.

void VideoView::setURL(const std::string& address) {
  if (stopped_) return;
  // An address that failed is opened afresh when it comes again: a station that went down and came
  // back hands out the same address to the refresh.
  const bool failed = loadFailedLabel_ && !loadFailedLabel_->isHidden();
  // The address already open is left playing, so the caller's play() simply continues it.
  // isFullBack_ lifts this after a return from full screen without a player, when the same address
  // needs a new item.
  if (address == mURL_ && !isFullBack_ && !failed) return;
  awake();
  showOrHiddenLoadingView(true);
  // Stored before the asset is checked, so that an address refused right away is still there for
  // tryAgainNow.
  mURL_ = address;
  prepareToPlayAsset(media::Asset::assetWithURL(address), {"playable"});
}

std::string VideoView::getCurrentPlayUrl() const {
  return mPlayerItem_ ? mPlayerItem_->asset()->absoluteString() : std::string();
}

// A time that is not numeric, such as an indefinite one, counts as 0.
double VideoView::getCurrentPlaybackTime() const {
  if (!mPlayer_ || !mPlayer_->currentItem()) return 0;
  const media::Time time = mPlayer_->currentTime();
  return time.isNumeric() ? time.seconds() : 0;
}

// A refused asset returns before the observed item is touched, so the player keeps its previous
// item. A usable one becomes a new item in the existing player, and the player and its layer are
// created just when there is none.
void VideoView::prepareToPlayAsset(const std::shared_ptr<media::Asset>& asset, const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    media::ErrorRef error;
    if (asset->statusOfValueForKey(key, &error) == media::KeyValueStatus::Failed) {
      assetFailedToPrepareForPlayback(error);
      return;
    }
  }
  if (!asset->isPlayable()) {
    assetFailedToPrepareForPlayback(nullptr);
    return;
  }
  stopObservingItem();
  mPlayerItem_ = media::PlayerItem::playerItemWithAsset(asset);
  // The item is observed before the player receives it, so a status change during loading is not
  // missed.
  observeItem(mPlayerItem_);
  if (!mPlayer_) {
    mPlayer_ = media::Player::playerWithPlayerItem(mPlayerItem_);
    const double width = ui::Screen::mainBounds().width();
    playerLayer_ = media::PlayerLayer::playerLayerWithPlayer(mPlayer_);
    playerLayer_->setVideoGravity(media::VideoGravity::ResizeAspect);
    playerLayer_->setFrame(ui::Rect(0, 0, width, width * 3 / 4));
    playerLayer_->addToView(*this);
    // The picture lies under the bar, the gesture surface and the overlay.
    sendSubviewToBack(playerLayer_->view().get());
    observePlayer(mPlayer_);
  }
  // A player just created already holds this item and skips the swap. An existing one is paused
  // first, and the caller's play() starts the new item.
  if (mPlayer_->currentItem() != mPlayerItem_) {
    mPlayer_->pause();
    mPlayer_->replaceCurrentItemWithPlayerItem(mPlayerItem_);
    syncPlayState();
  }
}

void VideoView::assetFailedToPrepareForPlayback(const media::ErrorRef& error) {
  foundation::log::info("video: the address cannot be played" +
                        (error ? ": " + error->localizedDescription : std::string()));
  showLoadFailed(true);
  if (videoPlayControlView_) videoPlayControlView_->setPlayPaused();
  // reStartPlay waits kRefreshDelay itself before the request, so that part is taken off here. For
  // a total of 5 seconds with a kRefreshDelay of 0.2, this timer runs 4.8 seconds.
  scheduleRecovery(nextRefreshDelay() - kRefreshDelay, true);
}

// ---------------------------------------------------------------------------------------------
// Observation.

void VideoView::observePlayer(const std::shared_ptr<media::Player>& player) {
  stopObservingPlayer();
  if (!player) return;
  using media::ObservingOptionInitial;
  using media::ObservingOptionNew;
  playerObservations_.push_back(
      player->addObserver("currentItem", ObservingOptionInitial | ObservingOptionNew, [this](const media::Change&) {
        // The bar's time-shift seek and the full-screen
        // player replace the item: follow it.
        if (mPlayer_) observeItem(mPlayer_->currentItem());
      }));
  playerObservations_.push_back(player->addObserver("rate", ObservingOptionInitial | ObservingOptionNew,
                                                    [this](const media::Change&) { syncPlayState(); }));
}

// The tokens belong to the player in mPlayer_, so this has to run before mPlayer_ is replaced or
// reset. Running it twice is harmless, as the list is then empty.
void VideoView::stopObservingPlayer() {
  for (auto& token : playerObservations_)
    if (mPlayer_) mPlayer_->removeObserver(token);
  playerObservations_.clear();
}

void VideoView::observeItem(const std::shared_ptr<media::PlayerItem>& item) {
  // prepareToPlayAsset and the currentItem observer both report the same item. This check keeps it
  // from being observed twice.
  if (item == observedItem_) return;
  stopObservingItem();
  observedItem_ = item;
  // Without an item the old observations are gone, but mPlayerItem_ keeps its last value.
  if (!item) return;
  // Keeps getCurrentPlayUrl in step when the bar or the full-screen player has swapped the item.
  mPlayerItem_ = item;
  using media::ObservingOptionInitial;
  using media::ObservingOptionNew;
  itemObservations_.push_back(item->addObserver("status", ObservingOptionInitial | ObservingOptionNew,
                                                [this](const media::Change&) { itemStatusChanged(); }));
  itemObservations_.push_back(item->addObserver(
      "playbackBufferEmpty", ObservingOptionNew,
      [this](const media::Change& c) { bufferEmptyChanged(c.newValue.is_boolean() && c.newValue.get<bool>()); }));
  itemObservations_.push_back(
      item->addObserver("playbackLikelyToKeepUp", ObservingOptionNew, [](const media::Change&) {}));
  endObserver_ = media::observeItemNotification(
      media::kPlayerItemDidPlayToEndTimeNotification, item,
      [this](const foundation::Notification&) { playerItemDidReachEnd(); }, this);
}

// The tokens are removed from the item they were added to, which is why observedItem_ is kept
// apart from mPlayerItem_ and reset last.
void VideoView::stopObservingItem() {
  if (observedItem_)
    for (auto& token : itemObservations_) observedItem_->removeObserver(token);
  itemObservations_.clear();
  if (endObserver_) foundation::NotificationCenter::defaultCenter().removeObserver(endObserver_);
  endObserver_.reset();
  observedItem_.reset();
}

// The bar shows what the player does: a player with a rate plays.
void VideoView::syncPlayState() {
  if (!videoPlayControlView_ || !mPlayer_) return;
  if (mPlayer_->rate() != 0)
    videoPlayControlView_->setPlayPlaying();
  else
    videoPlayControlView_->setPlayPaused();
}

void VideoView::itemStatusChanged() {
  syncPlayState();
  if (!observedItem_) return;
  if (observedItem_->status() == media::PlayerItemStatus::ReadyToPlay) {
    // Resets the growing pause between refreshes, so the next failure is again handled after the
    // short one.
    source_->streamPlays();
    // This clears the failure text, the cover and the retry hint, but not the overlay itself,
    // which the next call hides.
    showLoadFailed(false);
    showOrHiddenLoadingView(false);
    if (timer_) {
      // addVideoControl parks the tick in the distant future until the item is ready. Firing it
      // updates the bar at once, and the new fire date puts the next tick one interval later.
      timer_->fire();
      timer_->setFireDate(foundation::RunLoop::main().time() + kTickInterval);
    }
    if (videoPlayControlView_) videoPlayControlView_->setPlayPlaying();
  } else if (observedItem_->status() == media::PlayerItemStatus::Failed) {
    const auto& error = observedItem_->error();
    foundation::log::info("video: the stream failed" + (error ? ": " + error->localizedDescription : std::string()));
    showOrHiddenLoadingView(true);
    showLoadFailed(true);
    if (mPlayer_) mPlayer_->pause();
    // A resume point means the stream may have failed before reaching it. The bar and the position
    // are set to it, and it is cleared so that it is used once.
    if (nowTime_ > 0) {
      if (videoPlayControlView_) videoPlayControlView_->setCurrentPlayBackTime(nowTime_);
      currentPlayBackTime_ = nowTime_;
      nowTime_ = 0;
    }
    if (videoPlayControlView_) videoPlayControlView_->setPlayPaused();
    scheduleRecovery(nextRefreshDelay() - kRefreshDelay, true);
  }
}

// A stall keeps the address: the player pauses and the same item is tried again after
// kRecoveryDelay. Another stall in that time starts the wait over.
void VideoView::bufferEmptyChanged(bool empty) {
  if (!empty) return;
  showOrHiddenLoadingView(true);
  if (mPlayer_) mPlayer_->pause();
  scheduleRecovery(kRecoveryDelay, false);
}

void VideoView::playerItemDidReachEnd() {
  // The pause has to come before sitcomNext, which starts the next episode on this same player and
  // would otherwise be halted by it.
  if (mPlayer_) mPlayer_->pause();
  if (source_->isSeries()) sitcomNext();
  showOrHiddenLoadingView(false);
  if (videoPlayControlView_) videoPlayControlView_->setPlayStop();
}

void VideoView::sitcomNext() {
  // advanceEpisode has already moved the index that playContent reads. After the last playable
  // episode nothing is opened.
  if (source_->advanceEpisode()) playContent(source_->content());
}

// ---------------------------------------------------------------------------------------------
// Recovery.

void VideoView::scheduleRecovery(double delay, bool refresh) {
  if (stopped_) return;
  // A failed address waits for its fresh one: a stall reported meanwhile (the item the player still
  // holds runs dry) must not turn that into a plain retry, which would never leave the stale address.
  if (!refresh && recoveryRefreshes_ && isRecoveryScheduled()) return;
  // One recovery waits at a time, and a newer one replaces it. A refresh therefore overrides a
  // waiting retry, while the check above stops the reverse.
  if (timerRestar_) timerRestar_->invalidate();
  recoveryRefreshes_ = refresh;
  // The timer holds the view weakly, so a waiting recovery does not keep a closed view alive.
  std::weak_ptr<VideoView> weak = self();
  timerRestar_ = foundation::RunLoop::main().scheduleTimer(delay, false, [weak, refresh](foundation::Timer&) {
    auto view = weak.lock();
    if (!view) return;
    if (refresh)
      view->timerLoadStateStalledOut();
    else
      view->playBackEmpty();
  });
}

void VideoView::refreshFailed(const std::string& reason) {
  // A station that is down or restarting answers no refresh for a while: the overlay says the
  // retries go on, and they do, each after a longer pause, until the page goes or a stream plays.
  foundation::log::info("video: no fresh address: " + reason);
  showLoadFailed(true);
  if (videoPlayControlView_) videoPlayControlView_->setPlayPaused();
  // This closes the loop: the timer leads through reStartPlay and getNewVideoUrl to another
  // request, and a failed answer ends up here again.
  scheduleRecovery(nextRefreshDelay() - kRefreshDelay, true);
}

// The plain retry: same item, same address. The overlay goes without waiting for data, and a later
// empty buffer brings it back through bufferEmptyChanged.
void VideoView::playBackEmpty() {
  timerRestar_.reset();
  if (!mPlayer_) return;
  mPlayer_->play();
  if (videoPlayControlView_) videoPlayControlView_->setPlayPlaying();
  showOrHiddenLoadingView(false);
}

void VideoView::timerLoadStateStalledOut() {
  reStartPlay();
  // reStartPlay may return early because a renewal is under way, so the spent timer is dropped
  // here in either case.
  timerRestar_.reset();
}

void VideoView::reStartPlay() {
  // A renewal still waiting for answers is left to finish, so requests do not overlap.
  if (source_->isRenewing() || stopped_) return;
  nowTime_ = 0;
  if (timerRestar_) timerRestar_->invalidate();
  timerRestar_.reset();
  // Calls that follow each other within kRefreshDelay end in a single request, as each cancels the
  // one before.
  if (refreshTimer_) refreshTimer_->invalidate();
  std::weak_ptr<VideoView> weak = self();
  refreshTimer_ = foundation::RunLoop::main().scheduleTimer(kRefreshDelay, false, [weak](foundation::Timer&) {
    if (auto view = weak.lock()) view->getNewVideoUrl();
  });
}

void VideoView::getNewVideoUrl() {
  refreshTimer_.reset();
  if (stopped_) return;
  // The source controller asks for the addresses; the view plays again what comes back, and stays
  // until every answer has come.
  auto view = self();
  // The answers go through the ordinary play calls, which store the source again and check
  // stopped_. An answer that arrives after cansuo therefore starts nothing.
  source_->renewAddresses({
      .live = [view](const std::shared_ptr<LiveModel>& live) { view->playLive(live); },
      .replay = [view](const std::shared_ptr<ReplayModel>& replay) { view->playReplay(replay); },
      .content = [view](const std::shared_ptr<ContentModel>& content) { view->playContent(content); },
      .failed = [view](const std::string& reason) { view->refreshFailed(reason); },
  });
}

// ---------------------------------------------------------------------------------------------
// Control bar.

void VideoView::addVideoControl(bool isLive, bool isProgressUrl, bool hidePlayButton) {
  // The bar is built once. Later calls just give it the current player, so the three flags take
  // effect with the call that creates it.
  if (videoPlayControlView_) {
    videoPlayControlView_->setMoviePlayerController(mPlayer_);
  } else {
    auto bar = ui::Nib::loadFirst<VideoPlayControlView>(VideoPlayControlView::kInterfaceFile);
    // Without a bar from the interface file, one is built in code.
    if (!bar) bar = VideoPlayControlView::create();
    videoPlayControlView_ = bar;
    bar->setIsShot(isShot_);
    bar->setIsNOFullSC(isNOFullSC_);
    bar->btnPlay().setHidden(hidePlayButton);
    bar->setFrame(videoPlayCollectionView_->bounds());
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    videoPlayCollectionView_->addSubview(bar);
    bar->setPlayDelegate(this);
    bar->setIsLive(isLive, isProgressUrl);
    if (auto live = source_->live()) bar->titleLabel().setText(live->title.value_or(""));
    bar->setMoviePlayerController(mPlayer_);
    syncPlayState();
    // Has to come before the fire dates below are set, as it creates timer_.
    startTick();
    // Held back until the item is ready.
    timer_->setFireDate(foundation::Timer::kDistantFuture);
    // The item may have become ready before the bar existed. itemStatusChanged then found no timer
    // to release, so the tick is released here.
    if (mPlayerItem_ && mPlayerItem_->status() == media::PlayerItemStatus::ReadyToPlay)
      timer_->setFireDate(foundation::RunLoop::main().time());
  }
  // The order of these three calls is the stacking order: bar lowest, gesture surface above it,
  // overlay on top, where it can cover both and take the retry tap.
  bringSubviewToFront(videoPlayCollectionView_.get());
  bringSubviewToFront(volumeControlView_.get());
  bringSubviewToFront(loadView_.get());
  scheduleToggle();
}

void VideoView::startTick() {
  // A running tick is ended first, so two never update the bar side by side.
  if (timer_) timer_->invalidate();
  std::weak_ptr<VideoView> weak = self();
  timer_ = foundation::RunLoop::main().scheduleTimer(kTickInterval, true, [weak](foundation::Timer&) {
    if (auto view = weak.lock()) view->refreshPlayControl();
  });
}

void VideoView::refreshPlayControl() {
  if (videoPlayControlView_) videoPlayControlView_->refreshView();
}

void VideoView::scheduleToggle() {
  std::weak_ptr<VideoView> weak = self();
  // Registered under this view, so that cancelPerforms(this) in cansuo and the destructor can
  // withdraw the pending toggle.
  foundation::RunLoop::main().performAfter(
      kToggleDelay,
      [weak] {
        if (auto view = weak.lock()) view->tapGes();
      },
      foundation::RunLoopMode::Default, this, "tapGes");
}

void VideoView::buttonPlayTapping() {
  if (mPlayer_) VideoControlBar::togglePlayback(*mPlayer_, videoPlayControlView_.get());
}

// ---------------------------------------------------------------------------------------------
// Full screen.

void VideoView::buttonFullScreen() {
  if (isNOFullSC_ || stopped_) return;
  // The overlay of an earlier request goes first, so that whatever it still hands back on release
  // reaches this view before the new overlay is in place.
  if (auto old = std::move(videoFullScreenView_)) old.reset();
  auto full = ui::Nib::loadFirst<VideoFullScreenView>(VideoFullScreenView::kInterfaceFile);
  // Without an overlay the method leaves here, before the timers are stopped, and playback in the
  // page goes on as it was.
  if (!full) return;
  videoFullScreenView_ = full;
  full->setIsFromVideoView(true);
  full->setDelegate(this);
  full->setNowTime(videoPlayControlView_ ? videoPlayControlView_->currentPlayBackTime() : currentPlayBackTime_);
  full->setIntoTime(source_->intoTime());
  full->show(false);
  // The page's tick and pending recovery end while the overlay has the player. onDidQuitFullScreen
  // starts the tick again.
  onTouchFullScreen();
  // The overlay gets this view's own player, so the picture can move there without a second one.
  full->initWithMovieController(mPlayer_);
  if (auto content = source_->content()) {
    // An item with a series is passed with its episode index, any other item on its own.
    if (!content->series_list.empty())
      full->playSeriesOnFullScreen(content, source_->episodeIndex());
    else
      full->playContentOnFullScreen(content);
  }
  if (auto live = source_->live()) full->playLiveOnFullScreen(live);
  if (auto replay = source_->replay()) full->playReplayOnFullScreen(replay, static_cast<int64_t>(currentPlayBackTime_));
}

void VideoView::onTouchFullScreen() {
  for (auto* timer : {&timerRestar_, &timer_}) {
    if (*timer) (*timer)->invalidate();
    timer->reset();
  }
}

// The overlay returns either a player, which is shown here again, or none, in which case the
// address is opened anew. An index of 1 or more is also passed to the delegate.
void VideoView::onDidQuitFullScreen(const std::string& url, double currentPlaybackTime, int sitcomSelectIndex,
                                    const std::shared_ptr<media::Player>& moviePlayerController) {
  videoFullScreenView_.reset();
  if (stopped_) return;
  source_->setEpisodeIndex(sitcomSelectIndex);
  if (moviePlayerController) {
    if (moviePlayerController != mPlayer_) {
      // The observations must leave the old player before mPlayer_ changes, because
      // stopObservingPlayer removes them from whatever mPlayer_ points to. observePlayer then
      // picks up the new player's current item.
      stopObservingItem();
      stopObservingPlayer();
      mPlayer_ = moviePlayerController;
      observePlayer(mPlayer_);
    }
    // The previous layer is taken out first, so that one picture lies under the controls. The new
    // one is tied to the player just returned.
    if (playerLayer_) playerLayer_->removeFromSuperlayer();
    playerLayer_ = media::PlayerLayer::playerLayerWithPlayer(mPlayer_);
    playerLayer_->setVideoGravity(media::VideoGravity::ResizeAspect);
    const double width = ui::Screen::mainBounds().width();
    playerLayer_->setFrame(ui::Rect(0, 0, width, width * 3 / 4));
    playerLayer_->addToView(*this);
    sendSubviewToBack(playerLayer_->view().get());
  } else {
    // Reports and drops the player still held. isFullBack_ then lets setURL open the address even
    // if it equals mURL_.
    releasePlayer();
    isFullBack_ = true;
    setURL(url);
    if (mPlayer_) mPlayer_->play();
  }
  showOrHiddenLoadingView(false);
  if (videoPlayControlView_) videoPlayControlView_->setMoviePlayerController(mPlayer_);
  // A position of 0 or less leaves the earlier values. A positive one also becomes the resume
  // point that a later failure returns to.
  if (currentPlaybackTime > 0) {
    nowTime_ = currentPlaybackTime;
    currentPlayBackTime_ = currentPlaybackTime;
  }
  if (videoPlayCollectionView_) bringSubviewToFront(videoPlayCollectionView_.get());
  if (volumeControlView_) bringSubviewToFront(volumeControlView_.get());
  if (sitcomSelectIndex >= 1 && delegate_ && delegate_->respondsToOnDidPlaySeries())
    delegate_->onDidPlaySeries(sitcomSelectIndex);
  startTick();
  // The tick is repeating and would first run one interval later. Firing it now brings the bar up
  // to date immediately.
  timer_->fire();
  scheduleToggle();
}

// ---------------------------------------------------------------------------------------------
// Stopping and reports.

double VideoView::playableDuration() const {
  const auto& item = mPlayer_ ? mPlayer_->currentItem() : nullptr;
  if (!item || item->loadedTimeRanges().empty()) return 0;
  const auto& range = item->loadedTimeRanges().front();
  return static_cast<double>(static_cast<float>(range.startSeconds()) + static_cast<float>(range.durationSeconds()));
}

void VideoView::releasePlayer() {
  // A second call finds no player and returns, so one player is not reported twice.
  if (!mPlayer_) return;
  int64_t played = static_cast<int64_t>(currentPlayBackTime_);
  // For an on-demand item the report carries the item's full length, or 0 while it is not ready or
  // has no numeric duration. Other sources report the position reached, cut to whole seconds.
  if (source_->content()) {
    const auto& item = mPlayer_->currentItem();
    played = item && item->status() == media::PlayerItemStatus::ReadyToPlay && item->duration().isNumeric()
                 ? item->duration().wholeSeconds()
                 : 0;
  }
  // Sent before the item is taken out, as playableDuration reads the buffered range from it.
  addStatistics(played, static_cast<int64_t>(playableDuration()));
  mPlayer_->seekToTime(media::Time::zero());
  // The currentItem observer is still in place and answers this with observeItem(nullptr). The
  // stopObservingItem below then finds nothing left, which it allows for.
  mPlayer_->replaceCurrentItemWithPlayerItem(nullptr);
  mPlayer_->pause();
  stopObservingItem();
  stopObservingPlayer();
  if (playerLayer_) playerLayer_->removeFromSuperlayer();
  playerLayer_.reset();
  mPlayer_.reset();
  mPlayerItem_.reset();
}

void VideoView::closeFullScreen() {
  // The overlay hands the player back (which drops it here) and leaves the window.
  if (auto full = videoFullScreenView_) full->back();
  // During back() the hand-back may already have cleared this member. The local copy above keeps
  // the overlay alive until back() has returned.
  videoFullScreenView_.reset();
}

void VideoView::didMoveToWindow() {
  ui::View::didMoveToWindow();
  // A page that leaves the screen takes its full-screen overlay with it.
  if (!window()) closeFullScreen();
}

void VideoView::cansuo() {
  // The page is leaving: its full-screen overlay goes first and hands back what it played.
  closeFullScreen();
  // Runs after the overlay's hand-back, so the player that came back is the one reported and
  // released. stopped_ must still be false up to here, or onDidQuitFullScreen would ignore that
  // player.
  releasePlayer();
  // The hand-back above may have started the tick and a toggle again, so timers and pending calls
  // are cancelled after it.
  back();
  // Nothing starts again: no pending refresh, no late reply, no toggle.
  stopped_ = true;
  source_->stop();
  if (refreshTimer_) refreshTimer_->invalidate();
  refreshTimer_.reset();
  foundation::RunLoop::main().cancelPerforms(this);
  // The page has gone: no spinner and no word of retries that will not come.
  showLoadFailed(false);
  showOrHiddenLoadingView(false);
}

void VideoView::back() {
  for (auto* timer : {&timerRestar_, &timer_}) {
    if (*timer) (*timer)->invalidate();
    timer->reset();
  }
}

// ---------------------------------------------------------------------------------------------
// Gestures and the overlay.

void VideoView::tapGes() {
  auto toggle = [](ui::View* view) {
    if (!view) return;
    // Any alpha other than 0 counts as shown and goes to 0. Alpha is separate from the hidden flag
    // that showFailureFace sets, so the two do not undo each other.
    const double target = view->alpha() == 0 ? 1 : 0;
    ui::View::animate(
        0.3, [view, target] { view->setAlpha(target); }, {}, 0, ui::AnimationOptionCurveEaseInOut);
  };
  toggle(videoPlayControlView_.get());
  toggle(volumeImageView_.get());
}

void VideoView::panPieceGesture(ui::PanGestureRecognizer* pan) {
  if (!pan || !volumeControlView_) return;
  const ui::Point at = pan->locationInView(volumeControlView_.get());
  if (pan->state() == ui::GestureState::Began) {
    beginVolumPoint_ = at;
    const float volume = mPlayer_ ? mPlayer_->volume() : 1.0f;
    // A player at full volume starts the drag from 0.4 instead of 1.0. Any other volume is taken
    // as it is.
    currentVolum_ = volume == 1.0f ? 0.4f : volume;
  } else if (pan->state() == ui::GestureState::Changed) {
    const double dx = beginVolumPoint_.x - at.x;
    const double dy = beginVolumPoint_.y - at.y;
    // A drag that is more sideways than vertical, or exactly diagonal, changes nothing.
    if (std::abs(dx) >= std::abs(dy)) return;
    // y grows downwards, so moving up gives a positive dy. From 0.4, a drag of 50 points up adds
    // 50 / 5 * 0.04 = 0.4 and gives 0.8. The distance counts from the start of the drag, so moving
    // the finger back restores the volume.
    const float volume = static_cast<float>(dy / 5 * 0.04 + currentVolum_);
    auto volumeView = media::VolumeView::create();
    // The system volume is set through the slider inside the volume view, found by its class name.
    // The player's own volume follows below.
    for (const auto& sub : volumeView->subviews())
      if (sub->className() == "MPVolumeSlider")
        if (auto* slider = dynamic_cast<media::VolumeSlider*>(sub.get())) slider->setSystemValue(volume);
    if (mPlayer_) mPlayer_->setVolume(volume);
  }
}

void VideoView::showLoadFailed(bool failed) {
  // A stopped view refuses a new failure but still lets an old one be cleared, which cansuo relies
  // on after setting stopped_.
  if (!loadFailedLabel_ || (failed && stopped_)) return;
  loadFailedLabel_->setHidden(!failed);
  showFailureFace(failed);
  if (!failed) return;
  // The stream's own failure replaces one reported by the page, so a tap no longer runs the page's
  // retry.
  pageRetry_ = nullptr;
  const bool retrying = source_->canRenewAddress();
  loadFailedLabel_->setText(retrying ? kLoadFailedText : kLoadFailedFinalText);
  // This starts the spinner, so it has to come before the block that removes it when no retry will
  // follow.
  showOrHiddenLoadingView(true);
  // Nothing will try again: a spinner would promise what never comes.
  if (!retrying) {
    loadImageView_->layer().removeAnimationForKey("rotationAnimation");
    loadImageView_->setHidden(true);
  }
}

void VideoView::showFailureFace(bool shown) {
  if (!posterView_) return;
  if (shown) {
    const std::string address = source_->posterAddress();
    // The cover is requested when the face appears or its address changes, not again for each
    // failed retry while it is already showing.
    if (posterView_->isHidden() || posterView_->imageUrl() != address) posterView_->setImageWithUrl(address, nullptr);
  }
  posterView_->setHidden(!shown);
  tryAgainLabel_->setHidden(!shown);
  loadView_->setUserInteractionEnabled(shown);
  // With nothing to play the controls and the area's own gestures have nothing to act on; the whole
  // area asks again instead.
  if (videoPlayControlView_) videoPlayControlView_->setHidden(shown);
  if (volumeControlView_) volumeControlView_->setUserInteractionEnabled(!shown);
}

// A failure the page reports, with its own words and its own way to try again. It does not go
// through showLoadFailed, which would drop the retry and replace the sentence.
void VideoView::showLoadFailure(const std::string& sentence, std::function<void()> retry) {
  if (stopped_ || !loadView_) return;
  pageRetry_ = std::move(retry);
  showOrHiddenLoadingView(true);
  // Nothing turns until the person asks again.
  loadImageView_->layer().removeAnimationForKey("rotationAnimation");
  loadImageView_->setHidden(true);
  loadFailedLabel_->setText(sentence);
  loadFailedLabel_->setHidden(false);
  showFailureFace(true);
}

void VideoView::tryAgainNow() {
  // Touches are switched off below once a tap is accepted, so a second tap during the attempt is
  // ignored.
  if (stopped_ || !isShowingFailure() || !loadView_->isUserInteractionEnabled()) return;
  // The spinner turns over the cover until an answer comes; a new failure brings the way back.
  tryAgainLabel_->setHidden(true);
  loadView_->setUserInteractionEnabled(false);
  showOrHiddenLoadingView(true);
  // The retry is taken out of the member before it runs, so a new one that it sets through
  // showLoadFailure is kept.
  if (auto retry = std::exchange(pageRetry_, nullptr)) {
    // The page's reason no longer stands while it asks again.
    loadFailedLabel_->setHidden(true);
    retry();
    return;
  }
  // The tap replaces the pause still running. The request then goes out after kRefreshDelay alone.
  if (timerRestar_) timerRestar_->invalidate();
  timerRestar_.reset();
  if (source_->canRenewAddress()) {
    reStartPlay();
  } else if (!mURL_.empty()) {
    // setURL takes a reference, so the address is copied before mURL_ is cleared. With mURL_ empty
    // the address no longer counts as already open.
    const std::string address = mURL_;
    mURL_.clear();
    setURL(address);
    if (mPlayer_) mPlayer_->play();
  }
}

std::string VideoView::loadingText() const {
  // Both have to be visible: playBackEmpty hides the overlay without hiding the label, and that
  // text is then not on screen.
  return isLoadingShown() && loadFailedLabel_ && !loadFailedLabel_->isHidden() ? loadFailedLabel_->text()
                                                                               : std::string();
}

void VideoView::showOrHiddenLoadingView(bool show) {
  if (!loadView_) return;
  auto& layer = loadImageView_->layer();
  if (show) {
    loadView_->setHidden(false);
    loadImageView_->setHidden(false);
    // Showing an overlay that is already up restarts the one rotation instead of adding to it. The
    // spinner makes a full turn each second.
    layer.removeAnimationForKey("rotationAnimation");
    auto spin = ui::Animation::basic("transform.rotation.z");
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 1.0;
    spin.cumulative = true;
    spin.repeatCount = ui::Animation::kRepeatForever;
    layer.addAnimation(spin, "rotationAnimation");
  } else {
    // The failure label keeps its own state here. setURL reads that label, not the overlay, to
    // tell whether the last address failed.
    loadView_->setHidden(true);
    layer.removeAnimationForKey("rotationAnimation");
  }
}

// Ties the interface name to the builder above, so loading that interface yields a view made in
// code by create().
TVAPP_INTERFACE_REGISTRATIONS(VideoView) { ui::Nib::registerBuilder(VideoView::kInterfaceFile, buildVideoView); }
