/*
 * Wraps one Player and one PlayerLayer, and turns the item's status changes into notifications
 * with the controller as sender. Loading already begins inside initWithContentURL, because the
 * player attaches a source to its item as it is made; prepareToPlay only moves the position. The
 * playback and scaling methods use the player and layer without a null check, so a controller has
 * to be made through initWithContentURL.
 */
#include "platform/media/MoviePlayerController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Color.h"

namespace media {

namespace {

// A file path is played as a file address.
std::string addressOf(const std::string& url) {
  if (!url.empty() && url.front() == '/') return "file://" + url;
  return url;
}

}  // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::initWithContentURL(const std::string& url) {
  auto controller = std::make_shared<MoviePlayerController>();
  controller->url_ = url;
  controller->view_ = std::make_shared<ui::View>();
  controller->view_->setBackgroundColor(ui::Color::black());
  controller->player_ = Player::playerWithURL(addressOf(url));
  controller->layer_ = PlayerLayer::playerLayerWithPlayer(controller->player_);
  controller->layer_->addToView(*controller->view_);
  controller->layer_->view()->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The controller owns the player, which owns the item, which owns this handler. A strong
  // reference here would close that circle and keep all of them alive.
  std::weak_ptr<MoviePlayerController> weak = controller;
  auto track = [weak](const std::shared_ptr<PlayerItem>& item) {
    return item->addObserver("status", ObservingOptionNew, [weak](const Change& change) {
      auto self = weak.lock();
      if (!self) return;
      if (change.newValue == static_cast<int>(PlayerItemStatus::ReadyToPlay))
        self->setLoadState(MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
      else if (change.newValue == static_cast<int>(PlayerItemStatus::Failed)) {
        const auto item = self->player_ ? self->player_->currentItem() : nullptr;
        self->finishWithError(item && item->error() ? item->error()->localizedDescription : std::string());
      }
    });
  };
  if (auto item = controller->player_->currentItem()) controller->statusToken_ = track(item);
  return controller;
}

MoviePlayerController::~MoviePlayerController() {
  // If the player has changed items since, the token is not found there and nothing happens; the
  // old handler then stops at its weak reference.
  if (player_ && player_->currentItem() && statusToken_) player_->currentItem()->removeObserver(statusToken_);
  // player() hands out shared ownership, so the player can outlive the controller and would
  // otherwise play on.
  if (player_) player_->pause();
}

void MoviePlayerController::setScalingMode(MovieScalingMode mode) {
  scaling_ = mode;
  switch (mode) {
    case MovieScalingMode::AspectFill: layer_->setVideoGravity(VideoGravity::ResizeAspectFill); break;
    case MovieScalingMode::Fill: layer_->setVideoGravity(VideoGravity::Resize); break;
    // Without scaling the picture keeps its shape; a picture larger than the view is fitted.
    default: layer_->setVideoGravity(VideoGravity::ResizeAspect); break;
  }
}

void MoviePlayerController::prepareToPlay() {
  if (initialTime_ >= 0) player_->seekToTime(Time::withSeconds(initialTime_));
}

void MoviePlayerController::play() {
  // The state stays Unknown until the item is ready, so each earlier call seeks to the initial
  // time again. Once ready, play() after pause() carries on from the current position.
  if (loadState_ == MovieLoadStateUnknown) prepareToPlay();
  player_->play();
}

void MoviePlayerController::pause() { player_->pause(); }

void MoviePlayerController::stop() {
  player_->pause();
  player_->seekToTime(Time::zero());
}

void MoviePlayerController::setLoadState(unsigned state) {
  // Observers hear of real changes only: the first ready report moves the state from 0 to 3 (1 |
  // 2), and a repeat posts nothing.
  if (state == loadState_) return;
  loadState_ = state;
  foundation::NotificationCenter::defaultCenter().post(kMoviePlayerLoadStateDidChangeNotification, nullptr, nullptr,
                                                       this);
}

void MoviePlayerController::finishWithError(const std::string& text) {
  foundation::NotificationCenter::defaultCenter().post(
      kMoviePlayerPlaybackDidFinishNotification, nullptr,
      Json{{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<int>(MovieFinishReasonPlaybackError)},
           {"error", text}},
      this);
}

}  // namespace media
