/*
 * Plays one movie from a path or address and reports when it cannot be played. setVideoUrl must
 * come before the view loads, because viewDidLoad calls loadData, which makes the player and
 * subscribes to its notifications; viewDidAppear then starts it. A load state that allows playing
 * takes the progress indicator away, while a playback error replaces it with the failure view.
 * Leaving the screen stops the player and ends the subscriptions.
 */
#include "view/upload/VideoPlayViewController.h"

#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenRegistration.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace video_play {
namespace {

ui::Nib::Objects buildVideoPlay(ui::Responder*) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::black());
  return {root};
}

}  // namespace
}  // namespace video_play

// The observers are registered under this object's address, so they must go before the address
// becomes invalid.
VideoPlayViewController::~VideoPlayViewController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (player_) player_->stop();
}

void VideoPlayViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  loadData();
}

void VideoPlayViewController::loadData() {
  // With no address no player is made, and the later player calls are skipped by their null
  // checks.
  if (videoUrl_.empty()) return;
  auto& center = foundation::NotificationCenter::defaultCenter();
  if (player_) {
    // On a retry the old player is unsubscribed before it is stopped, so whatever its stop
    // announces no longer reaches this screen.
    center.removeObserver(this);
    player_->stop();
    player_->view()->removeFromSuperview();
  }
  player_ = media::MoviePlayerController::initWithContentURL(videoUrl_);
  std::weak_ptr<VideoPlayViewController> weak = sharedAs<VideoPlayViewController>();
  // Serves purely as an identity to compare with the sender and is not dereferenced, so it may
  // outlive its player. The weak reference beside it keeps the observers from holding the screen
  // alive.
  const void* sender = player_.get();
  center.addObserver(
      media::kMoviePlayerLoadStateDidChangeNotification,
      [weak, sender](const foundation::Notification& note) {
        if (note.sender != sender) return;
        if (auto self = weak.lock()) self->moviePlayerLoadStateDidChange();
      },
      this);
  center.addObserver(
      media::kMoviePlayerPlaybackDidFinishNotification,
      [weak, sender](const foundation::Notification& note) {
        if (note.sender != sender) return;
        if (auto self = weak.lock()) self->moviePlayerPlaybackDidFinish(note);
      },
      this);
  player_->setScalingMode(media::MovieScalingMode::None);
  player_->setControlStyle(media::MovieControlStyle::Embedded);
  const ui::Rect screen = ui::Screen::mainBounds();
  // Leaves 64 points of the screen's height free; the failure view uses the same rectangle and so
  // covers the player exactly.
  player_->view()->setFrame(ui::Rect(0, 0, screen.width(), screen.height() - 64));
  player_->setInitialPlaybackTime(-1);
  view()->addSubview(player_->view());
  // A retry plays at once; the first load waits for the screen to appear.
  if (loadingBGView()) {
    view()->bringSubviewToFront(loadingBGView().get());
    showHUD(std::string());
    player_->play();
  }
}

void VideoPlayViewController::moviePlayerPlaybackDidFinish(const foundation::Notification& note) {
  const Json& info = note.userInfo;
  // A note without a reason reads as -1 and counts as no error. Reaching the end of the movie
  // therefore changes nothing here.
  if (!info.is_object() || info.value(media::kMoviePlayerPlaybackDidFinishReasonUserInfoKey, -1) !=
                               static_cast<int>(media::MovieFinishReasonPlaybackError))
    return;
  foundation::log::info("video preview: the movie cannot be played: " + info.value("error", std::string()));
  // Nothing comes after a movie that cannot be played: the spinner goes, the failure stays.
  dismissHUD();
  const ui::Rect screen = ui::Screen::mainBounds();
  showLoadFailure(kUnplayableText, ui::Rect(0, 0, screen.width(), screen.height() - 64));
}

void VideoPlayViewController::setBarImage(const char* name) {
  if (auto* nav = navigationController()) nav->navigationBar().setBackgroundImage(ui::Image::named(name), 0);
}

void VideoPlayViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Once the failure is up, no load state will follow to take a new spinner away, so none is
  // started.
  if (!isShowingLoadFailure()) showHUD(std::string());
  setBarImage(kBarImage);
}

void VideoPlayViewController::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (player_) player_->play();
}

void VideoPlayViewController::moviePlayerLoadStateDidChange() {
  if (!player_) return;
  // The load state is a set of bits; either of the two is enough to end the waiting.
  if (player_->loadState() & (media::MovieLoadStatePlayable | media::MovieLoadStatePlaythroughOK)) {
    dismissHUD();
    dismissLoadingView();
  }
}

void VideoPlayViewController::backBtnPre(ui::Control* sender) {
  // Someone may go back before the movie is playable, when the indicator is still up.
  dismissHUD();
  BaseViewController::backBtnPre(sender);
}

void VideoPlayViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  setBarImage(kDefaultBarImage);
  if (player_) player_->stop();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

TVAPP_INTERFACE_REGISTRATIONS(VideoPlayViewController) {
  ui::Nib::registerBuilder(VideoPlayViewController::kInterfaceFile, video_play::buildVideoPlay);
  // Until the submission editor opens it, the shell's `open` does.
  registerScreen<VideoPlayViewController>();
  OpenableScreens::add(VideoPlayViewController::kInterfaceFile, R"({"videoUrl":"a file path or an address"})",
                       [](const Json& inputs, std::string& problem) -> ui::ViewControllerRef {
                         auto screen = std::make_shared<VideoPlayViewController>();
                         if (!inputs.is_object()) {
                           problem = "VideoPlayViewController takes an object of inputs";
                           return nullptr;
                         }
                         // Any other key, or a value that is not text, rejects the whole request
                         // with a reason. An empty object passes and opens a screen without a
                         // movie.
                         for (auto it = inputs.begin(); it != inputs.end(); ++it) {
                           std::string text;
                           if (it.key() != "videoUrl" || !OpenableScreens::textInput(it.value(), text)) {
                             problem = "VideoPlayViewController takes only the text videoUrl";
                             return nullptr;
                           }
                           screen->setVideoUrl(text);
                         }
                         return screen;
                       });
}
