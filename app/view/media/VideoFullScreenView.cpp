/*
 * Takes over a running player and shows it in a landscape overlay on a portrait screen, with a
 * title bar, a control bar, a share panel and a volume slider over the picture. The player has to
 * be set before a play method runs, because the control bar takes it once, when it is first made.
 * The overlay has to be shown before that too, because showing makes the title bar which the play
 * methods fill. A repeating timer then refreshes the control bar, and taps fade both bars. Closing
 * stops the timer and gives address, position, episode index and, where wanted, the player back to
 * the delegate.
 */
#include "view/media/VideoFullScreenView.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "view/common/AlertTool.h"
#include "view/common/ShareService.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Url.h"
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <numbers>

namespace {

ui::Nib::Objects buildVideoFullScreenView(ui::Responder*) { return {VideoFullScreenView::create()}; }

using video_landscape::longSide;
using video_landscape::shortSide;

// The place in the table below is the row number, which chooseShareRow turns into a share target:
// 0 timeline, 1 chat session, 2 Weibo. Reordering the rows means changing that choice as well.
struct ShareRowText {
  const char* title;
  const char* image;
};
constexpr ShareRowText kShareRowTexts[VideoFullScreenView::kShareRows] = {
    {"朋友圈    ", "video_full_pyq"}, {"微信好友", "video_full_weix"}, {"新浪微博", "video_full_sina"}};

}  // namespace

// The constructor alone leaves the areas null, while show, tapGes and others use them unchecked,
// so a view has to come from here.
std::shared_ptr<VideoFullScreenView> VideoFullScreenView::create() {
  auto view = std::make_shared<VideoFullScreenView>();
  view->build();
  return view;
}

VideoFullScreenView::VideoFullScreenView() = default;

void VideoFullScreenView::build() {
  const double L = longSide(), S = shortSide();
  setFrame(ui::Rect(0, 0, L, S));
  videoView_ = std::make_shared<ui::View>(ui::Rect(0, 0, L, S));
  videoView_->setBackgroundColor(ui::Color::black());
  topView_ = std::make_shared<ui::View>();
  videoPlayCollectionView_ = std::make_shared<ui::View>();
  videoPlayStatusShowView_ = std::make_shared<ui::View>();
  loadImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 30, 30));
  loadImageView_->setImage(ui::Image::named("loadingquan"));
  addSubview(videoView_);
  // Later subviews lie above earlier ones, so this order is the first stacking; bringAreasToFront
  // sets it again once the video layer, panel or slider has joined.
  for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{loadImageView_, videoPlayStatusShowView_, topView_,
                                                                    videoPlayCollectionView_})
    videoView_->addSubview(view);
  // Load: no episode, no share row marked, a tap area that toggles the bars.
  sitcomSelectIndex_ = 0;
  // -1 equals no row number, so reloadShareRows paints all rows grey until one is chosen.
  operSelectIndex_ = -1;
  videoPlayStatusShowView_->setUserInteractionEnabled(true);
  videoPlayStatusShowView_->setTag(kTapAreaTag);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, [this](ui::GestureRecognizer&) { tapGes(); });
  videoPlayStatusShowView_->addGestureRecognizer(tap);
  // The share panel and the volume slider join the video area on first use.
  operView_ = std::make_shared<ui::View>(ui::Rect(0, 0, 160, 132));
  operView_->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.8));
  operView_->layer().cornerRadius = 6;
  operView_->layer().borderWidth = 0.5;
  operView_->layer().borderColor = ui::Color::rgb255(73, 73, 73);
  operView_->setClipsToBounds(true);
  operView_->setTag(101);
  for (int row = 0; row < kShareRows; ++row) {
    auto button = std::make_shared<ui::Button>(ui::Rect(0, 44.0 * row, 160, 44));
    button->setTitle(kShareRowTexts[row].title, ui::ControlStateNormal);
    button->setImage(ui::Image::named(kShareRowTexts[row].image), ui::ControlStateNormal);
    button->titleLabel().setFont(ui::Font::systemFont(16));
    // The row is captured by value, so each button keeps its own number after the loop has moved
    // on.
    button->addTarget(
        this, [this, row](ui::Control*, const ui::Event*) { chooseShareRow(row); }, ui::ControlEventTouchUpInside);
    operView_->addSubview(button);
    // Dividers go under the first two rows only, at y = 43 and y = 87; the last row ends at the
    // panel's own border.
    if (row < 2) {
      auto line = std::make_shared<ui::Label>(ui::Rect(0, 44.0 * row + 43, 160, 0.5));
      line->setBackgroundColor(ui::Color::rgb255(73, 73, 73));
      operView_->addSubview(line);
    }
    shareRows_.push_back(button);
  }
  // Runs after the loop because it indexes shareRows_ for every row and needs all the buttons
  // there.
  reloadShareRows();
  slider_ = std::make_shared<ui::Slider>();
  slider_->setFrame(ui::Rect(0, 0, 120, 30));
  slider_->setHidden(true);
  slider_->addTarget(
      this, [this](ui::Control*, const ui::Event*) { scrub(slider_->value()); }, ui::ControlEventValueChanged);
}

VideoFullScreenView::~VideoFullScreenView() {
  // Released without a close: the close runs here, once; an inline player that is going away
  // has cleared the delegate first.
  if (!closed_) close(false);
}

// Empty until the first show, which makes the title bar.
std::string VideoFullScreenView::title() const { return topBar_ ? topBar_->titleLabel().text() : std::string(); }

// ---------------------------------------------------------------------------------------------
// Show and hand-over.

void VideoFullScreenView::show(bool animated) {
  note("show");
  // The base class is shown without animation whatever the caller passes; the argument is not
  // used.
  ModalWindowView::show(false);
  (void)animated;
  ui::Application::sharedApplication().setStatusBarHidden(true, false);
  setBackgroundColor(ui::Color::black());
  const double L = longSide(), S = shortSide();
  // A quarter turn about the centre: the portrait window shows the landscape bounds.
  const ui::Rect screen = ui::Screen::mainBounds();
  setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
  // The landscape rectangle is centred on the portrait screen so that the turn about its centre
  // covers it. On a 375 by 667 screen the origin is (-146, 146), which puts the centre at (187.5,
  // 333.5), the middle of the screen.
  setFrame(ui::Rect((screen.width() - L) / 2, (screen.height() - S) / 2, L, S));
  videoView_->setFrame(ui::Rect(0, 0, L, S));
  topView_->setFrame(ui::Rect(0, 0, L, 50));
  videoPlayCollectionView_->setFrame(ui::Rect(0, S - 50, L, 50));
  // The tap area fills what the two 50-point bars leave: with a short side of 375 it runs from y =
  // 50 to y = 325. It therefore takes no touches meant for the bars, although it is stacked above
  // them.
  videoPlayStatusShowView_->setFrame(ui::Rect(0, 50, L, S - 100));
  const double w = loadImageView_->frame().width();
  // The width also stands in for the height in the y position; this centres the image because
  // build makes it square, 30 by 30.
  loadImageView_->setFrame(ui::Rect((L - w) / 2, (S - w) / 2, w, loadImageView_->frame().height()));
  bringAreasToFront();
  // The bar is made and wired on the first show only; doing it on each show would add a second bar
  // and second button actions.
  if (!topBar_) {
    topBar_ = ui::Nib::loadFirst<VideoPlayFullScreenTopView>(VideoPlayFullScreenTopView::kInterfaceFile);
    if (!topBar_) topBar_ = VideoPlayFullScreenTopView::create();
    topBar_->setFrame(ui::Rect(0, 0, L, topBar_->frame().height()));
    topBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    topView_->addSubview(topBar_);
    auto wire = [this](ui::Button& button, void (VideoFullScreenView::*action)()) {
      button.addTarget(
          this, [this, action](ui::Control*, const ui::Event*) { (this->*action)(); }, ui::ControlEventTouchUpInside);
    };
    wire(topBar_->topBackButton(), &VideoFullScreenView::back);
    wire(topBar_->topFavButton(), &VideoFullScreenView::fav);
    wire(topBar_->topShareButton(), &VideoFullScreenView::share);
    // The AirPlay button stays hidden and no devices are looked for.
  }
}

// The last one raised ends in front. The share panel and the slider overlap the tap area, so they
// come after it, or their touches would go to the tap area. Both join the video area on first use,
// hence the superview checks.
void VideoFullScreenView::bringAreasToFront() {
  videoView_->bringSubviewToFront(videoPlayCollectionView_.get());
  videoView_->bringSubviewToFront(topView_.get());
  videoView_->bringSubviewToFront(videoPlayStatusShowView_.get());
  if (operView_->superview()) videoView_->bringSubviewToFront(operView_.get());
  if (slider_->superview()) videoView_->bringSubviewToFront(slider_.get());
}

// A null player is accepted: no video layer is made, and the code that uses the player later
// checks for it.
void VideoFullScreenView::initWithMovieController(const std::shared_ptr<media::Player>& player) {
  note("initWithMovieController");
  mPlayer_ = player;
  if (player) {
    layer_ = media::PlayerLayer::playerLayerWithPlayer(player);
    layer_->setVideoGravity(media::VideoGravity::ResizeAspect);
    layer_->setFrame(bounds());
    layer_->addToView(*videoView_);
    // The layer is added after the bars and would cover them, so it goes to the back.
    videoView_->sendSubviewToBack(layer_->view().get());
  }
  loadImageView_->setHidden(true);
  loadImageView_->layer().removeAnimationForKey("rotationAnimation");
}

void VideoFullScreenView::playLiveOnFullScreen(const std::shared_ptr<LiveModel>& live) {
  note("playLiveOnFullScreen");
  liveModel_ = live;
  addVideoControl(true, false);
  if (!topBar_) return;
  // Favourite and share both work on contentModel_, which this method does not set, so their
  // buttons are hidden and disabled.
  for (ui::Button* button : {&topBar_->topShareButton(), &topBar_->topFavButton()}) {
    button->setHidden(true);
    button->setEnabled(false);
  }
  topBar_->spLine1().setHidden(true);
  topBar_->spLine2().setHidden(true);
  topBar_->setTitleWidthConstraint(longSide() - 120);
}

void VideoFullScreenView::playReplayOnFullScreen(const std::shared_ptr<ReplayModel>& replay,
                                                 int64_t currentPlayBackTime) {
  note("playReplayOnFullScreen " + std::to_string(currentPlayBackTime));
  replayModel_ = replay;
  addVideoControl(false, true);
  // Set after addVideoControl, because giving the bar its player starts the shown position again
  // at 0 and would wipe the position handed over. The same field goes back to the delegate on
  // close.
  currentPlayBackTime_ = static_cast<double>(currentPlayBackTime);
  if (!topBar_) return;
  for (ui::Button* button : {&topBar_->topShareButton(), &topBar_->topFavButton()}) {
    button->setHidden(true);
    button->setEnabled(false);
  }
  topBar_->spLine1().setHidden(false);
  topBar_->spLine2().setHidden(false);
  topBar_->setTitleWidthConstraint(longSide() - 120);
}

void VideoFullScreenView::playSeriesOnFullScreen(const std::shared_ptr<ContentModel>& content, int index) {
  note("playSeriesOnFullScreen " + std::to_string(index));
  // The index has to be in place first, as playContentOnFullScreen picks the episode by it.
  sitcomSelectIndex_ = index;
  playContentOnFullScreen(content);
}

void VideoFullScreenView::playContentOnFullScreen(const std::shared_ptr<ContentModel>& content) {
  note("playContentOnFullScreen");
  contentModel_ = content;
  // An index outside the list skips the episode part: the current item stays, the delegate is not
  // told, and only the bars are set up.
  if (content && !content->series_list.empty() && sitcomSelectIndex_ >= 0 &&
      static_cast<size_t>(sitcomSelectIndex_) < content->series_list.size()) {
    // Clears the times and position of the previous episode. On the first call there is no bar
    // yet.
    if (videoPlayControlView_) videoPlayControlView_->reset();
    const auto& episode = content->series_list[static_cast<size_t>(sitcomSelectIndex_)];
    const std::string episodeUrl = episode ? episode->url.value_or("") : std::string();
    const auto& item = mPlayer_ ? mPlayer_->currentItem() : nullptr;
    const std::string playing = item ? item->asset()->absoluteString() : std::string();
    // The episode already playing goes on without a gap.
    if (playing != episodeUrl && mPlayer_) {
      const std::string address = foundation::percentEscapeAddress(episodeUrl);
      mPlayer_->replaceCurrentItemWithPlayerItem(
          media::PlayerItem::playerItemWithAsset(media::Asset::assetWithURL(address)));
      addVideoControl(false, false);
    }
    // Sent for a valid index even when that episode was already playing and nothing was loaded.
    if (delegate_) delegate_->onDidPlaySeriesOnFullScreen(sitcomSelectIndex_);
  }
  addVideoControl(false, false);
  if (topBar_ && content) setFavImage(FavouriteService::isFavourite(*content));
}

// The two flags count only on the first call, which makes the bar; later calls keep that mode and
// just restart playback of a series, show the playing state and restart the delay before the bars
// hide.
void VideoFullScreenView::addVideoControl(bool isLive, bool isProgressUrl) {
  if (contentModel_ && !contentModel_->series_list.empty() && mPlayer_) mPlayer_->play();
  if (!videoPlayControlView_) {
    auto bar = ui::Nib::loadFirst<VideoPlayFullScreenControlView>(VideoPlayFullScreenControlView::kInterfaceFile);
    if (!bar) bar = VideoPlayFullScreenControlView::create();
    videoPlayControlView_ = bar;
    bar->setFrame(ui::Rect(0, 0, videoPlayCollectionView_->bounds().width(), bar->frame().height()));
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    videoPlayCollectionView_->addSubview(bar);
    // The delegate and the mode come before the player: on taking the player the bar resets the
    // timeline it keeps in the delegate and, in time-shift mode, reads the window from the
    // address.
    bar->setPlayDelegate(this);
    bar->setIsLive(isLive, isProgressUrl);
    // The title is written only here, so the play methods store their model before calling. If
    // several models are set the last line wins: content over replay over live.
    if (topBar_) {
      if (liveModel_) topBar_->titleLabel().setText(liveModel_->title.value_or(""));
      if (replayModel_) topBar_->titleLabel().setText(replayModel_->title.value_or(""));
      if (contentModel_) topBar_->titleLabel().setText(contentModel_->title.value_or(""));
    }
    bar->setMoviePlayerController(mPlayer_);
    std::weak_ptr<VideoFullScreenView> weak = sharedAs<VideoFullScreenView>();
    // The timer holds the view weakly. A strong reference would keep the view alive as long as the
    // timer runs, and the destructor, which also closes, would not be reached.
    timer_ = foundation::RunLoop::main().scheduleTimer(kTickInterval, true, [weak](foundation::Timer&) {
      if (auto view = weak.lock()) view->refreshPlayControl();
    });
    bar->soundBtn().addTarget(
        this, [this](ui::Control*, const ui::Event*) { sound(); }, ui::ControlEventTouchUpInside);
  }
  videoPlayControlView_->setPlayPlaying();
  bringAreasToFront();
  // One hide after the last set-up: a hand-over that sets up twice (an episode loaded anew) would
  // otherwise hide the bars and show them again at once.
  foundation::RunLoop::main().cancelPerforms(this, "tapGes");
  std::weak_ptr<VideoFullScreenView> weak = sharedAs<VideoFullScreenView>();
  // tapGes is a toggle, so the delayed call hides the bars only because they are visible when it
  // runs. The object and name passed here are what cancelPerforms matches, above and in close.
  foundation::RunLoop::main().performAfter(
      kHideDelay,
      [weak] {
        if (auto view = weak.lock()) view->tapGes();
      },
      foundation::RunLoopMode::Default, this, "tapGes");
}

void VideoFullScreenView::refreshPlayControl() {
  if (videoPlayControlView_) videoPlayControlView_->refreshView();
}

// ---------------------------------------------------------------------------------------------
// Bars, play, volume.

void VideoFullScreenView::tapGes() {
  // Each bar flips by its own alpha: 0 goes to 1, anything else goes to 0. The share panel and the
  // slider are hidden in both directions.
  for (ui::View* view : {topView_.get(), videoPlayCollectionView_.get()}) {
    const double target = view->alpha() == 0 ? 1 : 0;
    ui::View::animate(
        kToggleDuration, [view, target] { view->setAlpha(target); }, {}, 0, ui::AnimationOptionCurveEaseInOut);
  }
  operView_->setHidden(true);
  slider_->setHidden(true);
}

void VideoFullScreenView::buttonPlayTapping() {
  // The bar may be null; the player is then toggled without a state being shown.
  if (mPlayer_) VideoControlBar::togglePlayback(*mPlayer_, videoPlayControlView_.get());
}

void VideoFullScreenView::sound() {
  // Styling, turning and placing happen once, when the slider joins the video area; later presses
  // only flip its visibility. It was built hidden, so the first press shows it.
  if (!slider_->superview()) {
    slider_->setThumbImage(ui::Image::named("video_progress_point"), ui::ControlStateNormal);
    slider_->setThumbImage(ui::Image::named("video_progress_point"), ui::ControlStateHighlighted);
    slider_->setMinimumTrackTintColor(ui::Color::rgb255(68, 68, 68));
    slider_->setMaximumTrackTintColor(ui::Color::white());
    videoView_->addSubview(slider_);
    slider_->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
    // The size is read back after the turn and reused, so only the origin changes: on a 667 by 375
    // layout it becomes (627, 215).
    const ui::Size size = slider_->frame().size;
    slider_->setFrame(ui::Rect(longSide() - 40, shortSide() - 160, size.width, size.height));
  }
  slider_->setHidden(!slider_->isHidden());
  // The value mirrors the last kept volume: a volume of 0.75 puts the slider at 0.25.
  slider_->setValue(1 - currentVolum_);
  bringAreasToFront();
}

void VideoFullScreenView::scrub(double value) {
  // The slider runs opposite to the volume: its value 0 is full volume.
  const double volume = std::clamp(1 - value, 0.0, 1.0);
  media::SystemVolume::shared().setValue(volume);
  // Kept so that sound() can place the slider again: a value of 0.25 gives volume 0.75, and the
  // next opening computes 1 - 0.75 = 0.25.
  currentVolum_ = static_cast<float>(volume);
}

// ---------------------------------------------------------------------------------------------
// Share.

void VideoFullScreenView::reloadShareRows() {
  for (int row = 0; row < kShareRows; ++row)
    shareRows_[static_cast<size_t>(row)]->setTitleColor(
        row == operSelectIndex_ ? ui::Color::rgb255(3, 151, 229) : ui::Color::rgb255(153, 153, 153),
        ui::ControlStateNormal);
}

void VideoFullScreenView::share() {
  operView_->setHidden(true);
  // The panel is 160 wide, so starting 180 from the long side's end leaves a 20-point margin at
  // the right.
  operView_->setFrame(ui::Rect(longSide() - 180, 45, operView_->frame().width(), 44.0 * kShareRows));
  if (!operView_->superview()) videoView_->addSubview(operView_);
  operView_->setHidden(false);
  bringAreasToFront();
  // Brings faded bars back, so the panel does not stand alone over the picture. The alpha is set
  // to 1, not toggled, so visible bars stay visible.
  for (ui::View* view : {topView_.get(), videoPlayCollectionView_.get()})
    ui::View::animate(
        kToggleDuration, [view] { view->setAlpha(1); }, {}, 0, ui::AnimationOptionCurveEaseInOut);
}

void VideoFullScreenView::chooseShareRow(int row) {
  if (row < 0 || row >= kShareRows) return;
  // The row is marked and the panel closed even without content; only the sending needs
  // contentModel_.
  operSelectIndex_ = row;
  reloadShareRows();
  operView_->setHidden(true);
  if (!contentModel_) return;
  const std::string title = contentModel_->title.value_or(""), url = contentModel_->url.value_or("");
  const std::string content = title + " 网站：" + url;
  // Captures copies of the texts and the row, not the view, because the picture may arrive after
  // the view is gone.
  auto send = [title, content, url, row](const ui::ImageRef& image) {
    auto& service = ShareService::sharedInstance();
    if (row == 2)
      service.shareWeibo(title, content, url, image);
    else if (row == 1)
      service.shareWeixiSession(title, content, url, image);
    else
      service.shareWeixiTimeline(title, content, url, image);
  };
  const std::string thumb = contentModel_->thumb.value_or("");
  if (thumb.empty()) {
    send(nullptr);
    return;
  }
  // The picture comes first, without holding up the screen; a picture that cannot be had shares
  // without one.
  ui::ImageLoader::shared().load(thumb, {}, [send](ui::ImageRef image) { send(image); });
}

// ---------------------------------------------------------------------------------------------
// Favourite.

void VideoFullScreenView::setFavImage(bool favourite) {
  if (topBar_)
    topBar_->topFavButton().setImage(ui::Image::named(favourite ? "video_fav_h" : "video_fav"), ui::ControlStateNormal);
}

void VideoFullScreenView::fav() {
  if (!contentModel_) return;
  if (!UserService::sharedInstance().isLogin()) {
    AlertTool::showMessage("请登录！");
    return;
  }
  // The strong reference keeps the view alive until the answer arrives, since the callback still
  // updates the favourite button.
  auto self = sharedAs<VideoFullScreenView>();
  FavouriteService::toggle(MobService::sharedInstance(), contentModel_,
                           [self](const FavouriteService::Outcome& outcome) {
                             if (!outcome.accepted) {
                               // One refusal stays silent: an addition that was pushed off. Other
                               // refusals show their text.
                               if (!(outcome.adding && outcome.pushedOff)) AlertTool::showMessage(outcome.text);
                               return;
                             }
                             // The icon follows the direction of the toggle, and only if something
                             // changed; the notification goes out for every accepted outcome.
                             if (outcome.changed) self->setFavImage(outcome.adding);
                             foundation::NotificationCenter::defaultCenter().post(kVideoFullFavNotification);
                           });
}

// ---------------------------------------------------------------------------------------------
// Close.

int VideoFullScreenView::handBackIndex(const std::string& address) const {
  // Without content or an address there is nothing to compare, so the selected index stands, as it
  // does when no episode matches.
  if (!contentModel_ || address.empty()) return sitcomSelectIndex_;
  const auto& list = contentModel_->series_list;
  // Both spellings are compared because episodes are loaded here by their percent-escaped address,
  // while the list holds the plain one. Null entries do not match.
  auto matches = [&](size_t i) {
    if (!list[i]) return false;
    const std::string url = list[i]->url.value_or("");
    return url == address || foundation::percentEscapeAddress(url) == address;
  };
  // The inline player may have moved on to the next episode meanwhile: the one playing wins.
  if (sitcomSelectIndex_ >= 0 && static_cast<size_t>(sitcomSelectIndex_) < list.size() &&
      matches(static_cast<size_t>(sitcomSelectIndex_)))
    return sitcomSelectIndex_;
  for (size_t i = 0; i < list.size(); ++i)
    if (matches(i)) return static_cast<int>(i);
  return sitcomSelectIndex_;
}

void VideoFullScreenView::close(bool removeOverlay) {
  // Set first, so that a back() arriving during the close returns at once and the destructor does
  // not close a second time.
  closed_ = true;
  ui::Application::sharedApplication().setStatusBarHidden(false, false);
  const auto& item = mPlayer_ ? mPlayer_->currentItem() : nullptr;
  const std::string url = item ? item->asset()->absoluteString() : std::string();
  const int index = handBackIndex(url);
  // Address, index and player are all taken before mPlayer_ is released below. The delegate
  // receives the player only if isFromVideoView_ is set, otherwise null.
  auto player = isFromVideoView_ ? mPlayer_ : nullptr;
  if (timer_) timer_->invalidate();
  timer_.reset();
  // Drops the pending delayed hide along with anything else scheduled for this view.
  foundation::RunLoop::main().cancelPerforms(this);
  if (layer_) layer_->removeFromSuperlayer();
  layer_.reset();
  if (removeOverlay) hide(true);
  mPlayer_.reset();
  if (auto* delegate = delegate_) {
    // Cleared before the call, so the delegate is told once even if it reaches this view again
    // from inside the message. The local pointer carries the call.
    delegate_ = nullptr;
    delegate->onDidQuitFullScreen(url, currentPlayBackTime_, index, player);
  }
}

void VideoFullScreenView::back() {
  // A second press after the close does nothing.
  if (closed_) return;
  // The inline player drops its reference when told: keep the overlay until the close is done.
  auto self = sharedAs<VideoFullScreenView>();
  close(true);
}

// Reports the press as handled in both cases: the first press closes an open share panel, the next
// one leaves the full screen.
bool VideoFullScreenView::closeOnBack() {
  // The share panel is the front-most part of the player: it goes first.
  if (operView_ && operView_->superview() && !operView_->isHidden()) {
    operView_->setHidden(true);
    return true;
  }
  back();
  return true;
}

// Registers the builder under the interface name, so that loading by that name yields a view made
// through create() with its areas in place.
TVAPP_INTERFACE_REGISTRATIONS(VideoFullScreenView) {
  ui::Nib::registerBuilder(VideoFullScreenView::kInterfaceFile, buildVideoFullScreenView);
}
