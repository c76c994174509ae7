/*
 * Runs the page of a live report: a header with cover or video, title and description above a
 * pager with a feed tab and, where comments are open, a comment tab. loadLiveData fetches the
 * detail into contentTitleEntity_, reloadData builds the tabs from it, and data() measures the
 * texts and sets the header's heights. These heights are shared state: folding, scrolling and
 * playing change them and then call layoutHeader, which turns them into frames. One player at a
 * time, videoView_, serves both the report's own video and items tapped in the feed.
 */
#include "view/content/GraphicLiveController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/models/content/PageReply.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "service/AudioService.h"
#include "view/comments/CommentController.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ViewTool.h"
#include "view/content/GraphicViewController.h"
#include "view/content/LiveViewController.h"
#include "view/media/VideoView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

namespace {

ui::Color liveTitleColor() { return ui::Color::rgb255(68, 68, 68); }
ui::Color liveBlue() { return ui::Color::rgb255(63, 92, 169); }

std::shared_ptr<ui::Button> liveHeaderButton(const ui::Rect& frame, const std::string& picture) {
  auto b = std::make_shared<ui::Button>(frame);
  b->setImage(ui::Image::named(picture), ui::ControlStateNormal);
  return b;
}

// The interface file: under the status bar the cover picture and, over it, the video area with
// its close button; below them the title block (title, status, fold icon) and the description;
// the compact title bar that fades in while the header collapses. The page lays the blocks out by
// their heights (layoutHeader).
ui::Nib::Objects buildGraphicLiveController(ui::Responder* owner) {
  // The order of adding is the stacking order: the video lies over the cover, the shade over both,
  // the back and share buttons over the shade, and the compact bar over them all.
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto status = std::make_shared<ui::View>(ui::Rect(0, 0, w, GraphicLiveController::kStatusBarHeight));
  status->setBackgroundColor(liveBlue());
  root->addSubview(status);
  auto cover = std::make_shared<ui::View>(ui::Rect(0, 20, w, GraphicLiveController::coverHeight(w)));
  cover->setBackgroundColor(ui::Color::rgb255(220, 220, 225));
  cover->setClipsToBounds(true);
  root->addSubview(cover);
  auto title = std::make_shared<ui::View>(ui::Rect(0, 20 + GraphicLiveController::coverHeight(w), w, 45));
  title->setBackgroundColor(ui::Color::white());
  root->addSubview(title);
  auto titleText = std::make_shared<ui::TextView>(ui::Rect(10, 4, w - 85, 37));
  titleText->setBackgroundColor(ui::Color::clear());
  title->addSubview(titleText);
  auto state = std::make_shared<ui::Label>(ui::Rect(w - 72, 6, 62, 18));
  state->setFont(ui::Font::systemFont(13));
  state->setTextColor(ui::Color::rgb255(234, 25, 22));
  state->setTextAlignment(ui::TextAlignment::Right);
  title->addSubview(state);
  auto fold = std::make_shared<ui::ImageView>(ui::Rect(w - 24, 27, 14, 14));
  title->addSubview(fold);
  auto toggle = std::make_shared<ui::Button>(ui::Rect(w - 75, 0, 75, 45));
  title->addSubview(toggle);
  // Starts with no height; data() gives the block its measured height once the text is known.
  auto description = std::make_shared<ui::View>(ui::Rect(0, title->frame().maxY(), w, 0));
  description->setBackgroundColor(ui::Color::white());
  description->setClipsToBounds(true);
  root->addSubview(description);
  auto descriptionText = std::make_shared<ui::TextView>(ui::Rect(10, 0, w - 65, 0));
  descriptionText->setBackgroundColor(ui::Color::clear());
  description->addSubview(descriptionText);
  auto video = std::make_shared<ui::View>(ui::Rect(0, 20, w, GraphicLiveController::videoHeight(w)));
  video->setBackgroundColor(ui::Color::black());
  video->setClipsToBounds(true);
  video->setHidden(true);
  root->addSubview(video);
  auto closeButton = liveHeaderButton(ui::Rect(w - 44, 0, 44, 44), "web_close_while");
  // Keeps the button at the right edge when the video area changes width.
  closeButton->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  video->addSubview(closeButton);
  // The white back and share buttons read on a bright cover or video over a shade.
  root->addSubview(ViewTool::topShade(ui::Rect(0, 20, w, 56)));
  auto back = liveHeaderButton(ui::Rect(0, 20, 44, 44), "back_white");
  root->addSubview(back);
  auto share = liveHeaderButton(ui::Rect(w - 44, 20, 44, 44), "store_share");
  root->addSubview(share);
  auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, w, GraphicLiveController::kTitleBarHeight));
  bar->setBackgroundColor(ui::Color::white());
  bar->setHidden(true);
  root->addSubview(bar);
  auto barBack = liveHeaderButton(ui::Rect(0, 20, 44, 44), "web_back");
  bar->addSubview(barBack);
  auto barTitle = std::make_shared<ui::Label>(ui::Rect(44, 20, w - 88, 44));
  barTitle->setFont(ui::Font::boldSystemFont(16));
  barTitle->setTextColor(liveTitleColor());
  barTitle->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(barTitle);
  // An owner of another class still gets the views, but with no outlets set and no buttons wired.
  if (auto* page = dynamic_cast<GraphicLiveController*>(owner)) {
    // The page reaches these views through lock(), so the outlets do not keep them alive: the view
    // tree under root does. Code that uses them has to allow for a null result.
    page->imagOrLive = cover;
    page->addLiveView = video;
    page->close = closeButton;
    page->hidTitleView = title;
    page->contentTitleTextView = titleText;
    page->liveState = state;
    page->setHidImage = fold;
    page->setHidButton = toggle;
    page->contentView = description;
    page->contentTextView = descriptionText;
    page->titleBar = bar;
    page->titleBarLabel = barTitle;
    // Gives layoutHeader usable heights before the detail has arrived.
    page->videoMuHeigH = GraphicLiveController::coverHeight(w);
    page->addLiveVHigh = GraphicLiveController::videoHeight(w);
    back->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
    barBack->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
    closeButton->addTarget(page, &GraphicLiveController::closeVideo, ui::ControlEventTouchUpInside);
    toggle->addTarget(page, &GraphicLiveController::setHidDescript, ui::ControlEventTouchUpInside);
    share->addTarget(page, &GraphicLiveController::touchShare, ui::ControlEventTouchUpInside);
  }
  return {root};
}

// Reads the status stored in the user defaults rather than asking the monitor. A stored 1 makes
// startReportVideo ask before it plays.
bool liveOnMobileData() {
  return foundation::UserDefaults::standard().integerForKey(NetStatusMonitor::kNetStatusKey) == 1;
}

}  // namespace

GraphicLiveController::GraphicLiveController() : ViewPagerController(kInterfaceFile) {}

GraphicLiveController::~GraphicLiveController() {
  // The foreground observer is registered under this pointer, so it must be gone before the object
  // is.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (videoView_) {
    videoView_->back();
    videoView_->cansuo();
  }
}

// rollhigh is the header's height with the description folded, topHeight the height it starts
// with. Taking a cover of 200, a status bar of 20, a title block of 45 and a description of 80,
// both are 265 when folded; unfolded, topHeight is 345 and rollhigh stays 265.
GraphicLiveController::HeaderHeights GraphicLiveController::headerHeights(double w, double titleBlock,
                                                                          double description, bool isVideo,
                                                                          unsigned screenClass) {
  HeaderHeights out;
  if (isVideo) {
    out.rollhigh = out.topHeight = videoHeight(w) + kStatusBarHeight + titleBlock;
    // A report with its own video starts folded whatever the screen class.
    out.folded = true;
    return out;
  }
  out.rollhigh = out.topHeight = coverHeight(w) + kStatusBarHeight + titleBlock;
  out.folded = startsFolded(screenClass);
  if (!out.folded) out.topHeight = description + coverHeight(w) + kStatusBarHeight + titleBlock;
  return out;
}

// The scroll distance over which the header collapses. A width of 375 and a title block of 60 give
// 100 + 60 - 45 = 115.
float GraphicLiveController::collapseDistance(double w, double titleBlock) {
  return static_cast<float>(w / 3.75) + static_cast<float>(titleBlock) - 45.0f;
}

// Turns a scroll offset into positions without touching a view; didScroll applies them. With a
// distance of 100 and a screen of 667, an offset of 50 gives rootTop -50, rootHeight 717, barTop
// 50 and barAlpha 0.5. From an offset of 100 on the values stay at -100, 767, 100 and 1.
GraphicLiveController::Collapse GraphicLiveController::collapse(double y, float distance, double screenHeight) {
  Collapse out;
  const double d = distance;
  // A pull beyond the top returns before changes is set, so didScroll leaves the page as it is.
  if (y < 0) return out;
  out.changes = true;
  if (y == 0) {
    out.barHidden = true;
    out.rootTop = 0;
    out.rootHeight = screenHeight;
    out.barTop = 0;
    out.barAlpha = 0;
  } else if (y < d) {
    out.rootTop = -y;
    // The root grows by as much as it moves up, so its lower edge stays at the bottom of the
    // screen: -50 + 717 = 667.
    out.rootHeight = screenHeight + y;
    // y is above 0 and below d here, so d cannot be 0 and the result lies between 0 and 1.
    out.barAlpha = y / d;
    // The bar is a child of the root, which has moved up by y; moving the bar down by y holds it
    // at the top of the screen.
    out.barTop = y;
    out.barHidden = false;
    out.foldDescription = true;
  } else {
    out.barHidden = false;
    out.barAlpha = 1;
    out.barTop = d;
    out.rootTop = -d;
    out.rootHeight = screenHeight + d;
  }
  return out;
}

// An unknown status gives no text, and data() then leaves the label untouched.
std::optional<std::string> GraphicLiveController::statusText(int32_t status) {
  switch (status) {
    case 0: return "未开始";
    case 1: return "直播中";
    case -1: return "已结束";
    default: return std::nullopt;
  }
}

// Null until the first tab is built and again once the feed is released. The pointer owns nothing,
// so use it at once and do not keep it.
LiveViewController* GraphicLiveController::feed() const { return feed_.lock().get(); }

// False while no detail is loaded. A true result also means ios_video holds a value, which
// playReportVideo relies on when it dereferences it.
bool GraphicLiveController::isVideoReport() const {
  return contentTitleEntity_ && contentTitleEntity_->ios_video && !contentTitleEntity_->ios_video->empty();
}

void GraphicLiveController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  setDelegate(this);
  // There is nothing to fold yet; data() shows the icon again.
  if (auto fold = setHidImage.lock()) fold->setHidden(true);
  const ui::Rect screen = ui::Screen::mainBounds();
  // The loading view starts below the cover, so the header with its back button stays uncovered
  // while the request runs.
  const double top = coverHeight(screen.width()) + kStatusBarHeight;
  showLoadingView(std::string(), ui::Rect(0, top, screen.width(), screen.height() - top));
  setUI();
  loadLiveData();
}

void GraphicLiveController::setUI() {
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::rgb255(150, 150, 150));
  setSelectTextColor(liveBlue());
  setSelectBgColor(ui::Color::white());
  setUnSelectBgColor(ui::Color::white());
  // Tabs change by tapping only: a sideways swipe over the feed is no tab change.
  setIsNScrollEnable(true);
  setTabViewWidthType(2);
  setLeftOffset(65);
}

void GraphicLiveController::loadLiveData() {
  const Json params = {{"_ck", "*"}, {"id", catid_}, {"comment_recent", "1"}, {"relation", "1"}};
  // The reply may come after the page is gone. A weak pointer neither keeps the page alive nor
  // lets the callbacks touch a dead one.
  std::weak_ptr<GraphicLiveController> weak = sharedAs<GraphicLiveController>();
  LiveImageService::sharedInstance().requestWithInfo(
      params, kDetailAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (!sayRefusal(reply) && reply.data().is_object()) {
          // The detail has to be stored before reloadData, since the tab count and the tab pages
          // are read from it. After a refusal the tabs are not rebuilt, but data() still runs and,
          // with no detail, shows blank texts.
          self->contentTitleEntity_ = BaseModel::make<ContentModel>(reply.data());
          self->reloadData();
        }
        self->data();
        self->dismissLoadingView();
        // The report's own video starts as soon as its detail is there; the tabs were just built
        // from that detail, so they are not built a second time.
        if (self->isVideoReport()) self->startReportVideo(false);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        // The failure message takes over the frame of the loading view, so without one there is no
        // place to show it.
        if (!self || !self->loadingBGView()) return;
        self->showLoadFailure(error, self->loadingBGView()->frame());
      });
}

// Fills the header from the detail. The texts are measured first, because headerHeights needs
// their heights; its result then sets the fold icon, the pager's top and rollhigh_, and
// layoutHeader comes last to apply it all. Without a detail the texts are blank and the report
// counts as one without video.
void GraphicLiveController::data() {
  const double w = ui::Screen::mainBounds().width();
  const ContentModel* detail = contentTitleEntity_.get();
  if (auto fold = setHidImage.lock()) fold->setHidden(false);
  // Title.
  double titleHeight = 0;
  if (auto titleText = contentTitleTextView.lock()) {
    titleText->setText(detail ? detail->title.value_or("") : std::string());
    // Measured at w - 85, the width layoutHeader gives the title view. The two have to change
    // together, or the text no longer fits its measured height.
    titleHeight = ViewTool::heightNSString(titleText->text(), titleText.get(), 5, ui::Font::boldSystemFont(18),
                                           liveTitleColor(), static_cast<float>(w - 85));
  }
  contentTitleViewHeightConstaint = titleHeight;
  hidTitleViewHeightConstaint = titleBlockHeight(titleHeight);
  if (auto barTitle = titleBarLabel.lock()) barTitle->setText(detail ? detail->title.value_or("") : std::string());
  // Description.
  double description = 0;
  if (auto text = contentTextView.lock()) {
    text->setText(detail ? detail->content.value_or("") : std::string());
    description = ViewTool::heightNSString(text->text(), text.get(), 5, ui::Font::systemFont(15), liveTitleColor(),
                                           static_cast<float>(w - 65));
  }
  // Three copies with different uses: contentViewHigh is the height of the clipping block and
  // drops when folded, contentViewHeightConstaint is the height of the text view inside it, and
  // descriptionHigh_ keeps the measured height for openDescript.
  contentViewHeightConstaint = contentViewHigh = descriptionHigh_ = description;
  const bool video = isVideoReport();
  const HeaderHeights heights =
      headerHeights(w, hidTitleViewHeightConstaint, description, video, DeviceResolution::currentResolution());
  auto fold = setHidImage.lock();
  if (video) {
    if (auto area = addLiveView.lock()) area->setHidden(false);
    contentViewHigh = 0;
    addLiveVHigh = videoHeight(w);
  } else {
    if (auto area = addLiveView.lock()) area->setHidden(true);
    videoMuHeigH = coverHeight(w);
    if (auto cover = imagOrLive.lock()) {
      // Runs over a copy of the list, since removing a view changes the cover's own list during
      // the loop. Clearing it first keeps pictures from piling up when data() runs again.
      for (auto& sub : std::vector<ui::ViewRef>(cover->subviews())) sub->removeFromSuperview();
      auto picture = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, w, coverHeight(w)));
      picture->setType(2);
      picture->setImageUrl(detail ? detail->image.value_or("") : std::string(), nullptr);
      cover->addSubview(picture);
    }
    if (heights.folded) contentViewHigh = 0;
  }
  if (fold)
    fold->setImage(heights.folded ? ui::Image::named("itlive_icon_zhankai") : ui::Image::named("itlive_icon_shouqi"));
  if (auto text = contentTextView.lock()) text->setHidden(heights.folded);
  setTopHeight(heights.topHeight);
  // Kept as the height that folding goes back to.
  rollhigh_ = heights.rollhigh;
  // Status: a report that did not load shows none.
  if (auto state = liveState.lock()) {
    if (!detail) {
      state->setText(std::string());
    } else if (auto text = statusText(detail->status)) {
      state->setText(*text);
      // Status 1 sets no colour and keeps the one the label has, which is the red from the
      // interface file at first.
      if (detail->status == 0) state->setTextColor(liveBlue());
      if (detail->status == -1) state->setTextColor(ui::Color::white(0.5));
    }
  }
  layoutHeader();
}

// Places the header's blocks from the stored heights, top to bottom. A method that changes one of
// those heights or titleBarTopConstaint has to call this for the change to show. Before the view
// is loaded it does nothing.
void GraphicLiveController::layoutHeader() {
  if (!isViewLoaded()) return;
  const double w = view()->bounds().width();
  if (auto cover = imagOrLive.lock()) cover->setFrame(ui::Rect(0, kStatusBarHeight, w, videoMuHeigH));
  if (auto area = addLiveView.lock()) area->setFrame(ui::Rect(0, kStatusBarHeight, w, addLiveVHigh));
  // The title sits below the report's own video or below the cover. An item played from the feed
  // in a report without video lies over the cover and does not move the title.
  const double titleTop = kStatusBarHeight + (isVideoReport() ? addLiveVHigh : videoMuHeigH);
  if (auto title = hidTitleView.lock()) title->setFrame(ui::Rect(0, titleTop, w, hidTitleViewHeightConstaint));
  if (auto titleText = contentTitleTextView.lock()) {
    const ui::Rect f = titleText->frame();
    titleText->setFrame(ui::Rect(f.x(), f.y(), w - 85, std::max(contentTitleViewHeightConstaint, 0.0)));
  }
  if (auto toggle = setHidButton.lock()) toggle->setFrame(ui::Rect(w - 75, 0, 75, hidTitleViewHeightConstaint));
  if (auto fold = setHidImage.lock()) fold->setFrame(ui::Rect(w - 24, hidTitleViewHeightConstaint - 18, 14, 14));
  if (auto block = contentView.lock())
    block->setFrame(ui::Rect(0, titleTop + hidTitleViewHeightConstaint, w, contentViewHigh));
  if (auto text = contentTextView.lock()) text->setFrame(ui::Rect(10, 0, w - 65, contentViewHeightConstaint));
  if (auto bar = titleBar.lock()) bar->setFrame(ui::Rect(0, titleBarTopConstaint, w, kTitleBarHeight));
  view()->setNeedsLayout();
}

void GraphicLiveController::viewDidLayoutSubviews() {
  ViewPagerController::viewDidLayoutSubviews();
  // The header stays over the tabs (the pager puts its strip and pages at the bottom).
  if (auto bar = titleBar.lock()) view()->bringSubviewToFront(bar.get());
}

// Loads a player and puts it in the video area. The result is null when the interface file gives
// none; without a video area the player is returned but not placed in a view.
std::shared_ptr<VideoView> GraphicLiveController::makePlayer() {
  auto area = addLiveView.lock();
  auto player = ui::Nib::loadFirst<VideoView>(VideoView::kInterfaceFile);
  if (!player || !area) return player;
  player->setFrame(area->bounds());
  player->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  if (auto button = close.lock())
    area->insertSubviewBelow(player, button.get());
  else
    area->addSubview(player);
  return player;
}

void GraphicLiveController::setupViedoPlayView() { startReportVideo(true); }

// Replaces the current player. On mobile data the new one waits idle until the prompt is answered
// in alertViewDidDismissWithButtonIndex; otherwise it plays at once. reloadTabs is false when the
// tabs have just been built from the same detail.
void GraphicLiveController::startReportVideo(bool reloadTabs) {
  stopHeaderPlayer();
  videoView_ = makePlayer();
  if (!videoView_) return;
  if (isVideoReport()) {
    if (liveOnMobileData()) {
      auto self = std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this());
      AlertTool::showMessage(kMobilePrompt, self, kPromptTag, {"取消播放", "继续播放"});
    } else {
      playReportVideo();
    }
  }
  if (reloadTabs) reloadData();
}

void GraphicLiveController::playReportVideo() {
  // Checked again because the answer to the prompt can arrive after stopHeaderPlayer has dropped
  // the player, for instance when the page has disappeared meanwhile.
  if (!videoView_ || !isVideoReport()) return;
  // The audio player is stopped first so that its sound does not run along with the video.
  AudioService::sharedInstance().quitPlayer();
  AudioService::sharedInstance().dismissAudioTopGlobalView();
  auto live = std::make_shared<LiveModel>();
  live->ios_url = *contentTitleEntity_->ios_video;
  videoView_->playLive(live);
}

void GraphicLiveController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) {
  // Answers to alerts with another tag are not meant for the player.
  if (alert.tag() != kPromptTag) return;
  // 1 is taken as "继续播放", the second title given in startReportVideo. Other answers leave the
  // page.
  if (buttonIndex == 1)
    playReportVideo();
  else
    back(nullptr);
}

// Ends the player for good: it is stopped, taken out of the view tree and released, so the next
// playback needs a new one from makePlayer. Without a player nothing happens, so callers need not
// check.
void GraphicLiveController::stopHeaderPlayer() {
  if (!videoView_) return;
  videoView_->back();
  videoView_->cansuo();
  videoView_->removeFromSuperview();
  videoView_.reset();
}

// Plays an item tapped in the feed inside the header. isFinish_ is false while the method runs, so
// a call that comes in meanwhile is ignored.
void GraphicLiveController::onTouchPlay(const std::string& url, const ui::Rect&) {
  if (!isFinish_) return;
  isFinish_ = false;
  addLiveVHigh = videoHeight(ui::Screen::mainBounds().width());
  if (auto button = close.lock()) button->setHidden(false);
  // A new player is made when there is none and isCloseVideo_ is set, as viewWillAppear and
  // closeVideo leave it. An existing player, the report's own included, is reused.
  if (!videoView_ && isCloseVideo_) {
    videoView_ = makePlayer();
    if (videoView_) videoView_->setTag(kItemVideoTag);
  } else if (videoView_) {
    // The player stops what it plays and takes the new item (after cansuo it would start nothing
    // again).
    videoView_->back();
  }
  if (videoView_) {
    AudioService::sharedInstance().quitPlayer();
    AudioService::sharedInstance().dismissAudioTopGlobalView();
    auto item = std::make_shared<ContentModel>();
    item->videourl = url;
    item->isNOFullSC = true;
    videoView_->playContent(item);
  }
  isCloseVideo_ = false;
  isFinish_ = true;
  if (auto area = addLiveView.lock()) area->setHidden(false);
  layoutHeader();
}

// Hiding the area uncovers the cover picture beneath it again. isCloseVideo_ then lets the next
// onTouchPlay make a fresh player.
void GraphicLiveController::closeVideo(ui::Control*) {
  if (auto area = addLiveView.lock()) area->setHidden(true);
  if (auto button = close.lock()) button->setHidden(true);
  stopHeaderPlayer();
  isCloseVideo_ = true;
}

void GraphicLiveController::back(ui::Control* sender) { backBtnPre(sender); }

// back and backRed end here too, so the player is stopped on each of these ways out before the
// base class leaves the page.
void GraphicLiveController::backBtnPre(ui::Control* sender) {
  stopHeaderPlayer();
  BaseViewController::backBtnPre(sender);
}

void GraphicLiveController::backRed(ui::Control* sender) { back(sender); }

void GraphicLiveController::touchShare(ui::Control* sender) {
  // The feed does the sharing; until its tab has been built a tap on share does nothing.
  if (auto* live = feed()) live->touchShare(sender);
}

// setHidDesc_ chooses the direction: a set flag folds, a clear one unfolds through openDescript.
// viewWillAppear clears it, so the first tap after the page appears unfolds.
void GraphicLiveController::setHidDescript(ui::Control*) {
  const bool wasUnfolded = setHidDesc_;
  setHidDesc_ = !setHidDesc_;
  std::weak_ptr<GraphicLiveController> weak = sharedAs<GraphicLiveController>();
  if (wasUnfolded) {
    ui::View::animate(kFoldDuration, [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto fold = self->setHidImage.lock()) fold->setImage(ui::Image::named("itlive_icon_zhankai"));
      self->contentViewHeightConstaint = 0;
      self->contentViewHigh = 2;
      // rollhigh_ leaves the description out, so the tabs move up to just below the title block.
      self->setTopHeight(self->rollhigh_);
      if (auto text = self->contentTextView.lock()) text->setHidden(true);
      self->layoutHeader();
      // Laying out inside the animation block is what makes the new frames move gradually; left to
      // the next layout pass they would jump.
      self->view()->layoutIfNeeded();
    });
    return;
  }
  openDescript();
}

void GraphicLiveController::openDescript() {
  if (auto text = contentTextView.lock()) text->setHidden(false);
  // A folded height of 265 and a description of 80 put the tabs at 350, 5 points below the end of
  // the text.
  setTopHeight(rollhigh_ + descriptionHigh_ + 5);
  if (auto fold = setHidImage.lock()) fold->setImage(ui::Image::named("itlive_icon_shouqi"));
  contentViewHigh = descriptionHigh_;
  contentViewHeightConstaint = descriptionHigh_;
  std::weak_ptr<GraphicLiveController> weak = sharedAs<GraphicLiveController>();
  ui::View::animate(kFoldDuration, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->layoutHeader();
    self->view()->layoutIfNeeded();
  });
}

// The fold without animation that didScroll asks for, repeated at each scroll step within the
// collapse distance. contentViewHeightConstaint keeps its value: the text is hidden and the block
// clips to contentViewHigh.
void GraphicLiveController::closeDescript() {
  if (auto fold = setHidImage.lock()) fold->setImage(ui::Image::named("itlive_icon_zhankai"));
  contentViewHigh = 2;
  setTopHeight(rollhigh_);
  if (auto text = contentTextView.lock()) text->setHidden(true);
  layoutHeader();
  view()->layoutIfNeeded();
}

void GraphicLiveController::refreshViewImagrOrLive() {
  if (auto bar = titleBar.lock()) bar->setHidden(true);
  titleBarTopConstaint = 0;
  layoutHeader();
}

// Follows an offset handed in from outside by moving the page's whole root view. The distance
// depends on the title block height that data() has measured, so a longer title makes the collapse
// longer.
void GraphicLiveController::didScroll(double offsetY) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const Collapse c = collapse(offsetY, collapseDistance(screen.width(), hidTitleViewHeightConstaint), screen.height());
  if (!c.changes) return;
  if (c.foldDescription) closeDescript();
  auto bar = titleBar.lock();
  if (bar) {
    bar->setHidden(c.barHidden);
    if (!c.barHidden) bar->setAlpha(c.barAlpha);
  }
  titleBarTopConstaint = c.barTop;
  const ui::Rect f = view()->frame();
  view()->setFrame(ui::Rect(f.x(), c.rootTop, f.width(), c.rootHeight));
  // Comes after titleBarTopConstaint and the root's frame are set, because it places the bar from
  // both.
  layoutHeader();
}

void GraphicLiveController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  // Each appearance starts without an open item: viewWillDisappear has released the player, and
  // these flags allow onTouchPlay to make a new one.
  isCloseVideo_ = true;
  isFinish_ = true;
  setHidDesc_ = false;
  if (auto button = close.lock()) button->setHidden(true);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(0);
  setExtendedLayoutIncludesOpaqueBars(false);
  setModalPresentationCapturesStatusBarAppearance(false);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  // The page can appear many times; the flag keeps one registration at a time and tells
  // viewWillDisappear whether there is one to remove.
  if (!observingForeground_) {
    observingForeground_ = true;
    std::weak_ptr<GraphicLiveController> weak = sharedAs<GraphicLiveController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        notifications::kWillEnterForegroundNotification,
        [weak](const foundation::Notification&) {
          if (auto self = weak.lock()) self->refreshViewImagrOrLive();
        },
        this);
  }
  // The feed polls while the page is on screen.
  if (auto* live = feed(); live && live->isViewLoaded()) live->startPolling();
}

void GraphicLiveController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  stopHeaderPlayer();
  // Off screen the feed must not go on polling; viewWillAppear starts it again.
  if (auto* live = feed()) live->stopPolling();
  if (observingForeground_) {
    foundation::NotificationCenter::defaultCenter().removeObserver(this,
                                                                   notifications::kWillEnterForegroundNotification);
    observingForeground_ = false;
  }
}

uint64_t GraphicLiveController::numberOfTabsForViewPager(ViewPagerController&) {
  // No tabs before the detail is there. loadLiveData calls reloadData once it is, and the pager
  // asks again.
  if (!contentTitleEntity_) return 0;
  return contentTitleEntity_->comment_status == 1 ? 2 : 1;
}

std::shared_ptr<ui::View> GraphicLiveController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(index == 0 ? "直播" : "评论");
  label->sizeToFit();
  return label;
}

// Builds new page objects at each call. Both tabs get the report's id from the detail, while
// catid_ is the id the page itself was asked to load.
ui::ViewControllerRef GraphicLiveController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                         uint64_t index) {
  if (!contentTitleEntity_) return nullptr;
  const std::string reportId = contentTitleEntity_->id.value_or("");
  if (index == 0) {
    auto live = std::make_shared<LiveViewController>();
    live->setContentid(reportId);
    live->setCatid(catid_);
    live->setIsLiveImage(true);
    live->setShareContent(contentTitleEntity_);
    live->setComment_status(contentTitleEntity_->comment_status);
    live->setDelegate(this);
    live->setGldelegate(this);
    live->setIsFromPush(isFromPush_);
    live->setStatisticsContent(contentModel_);
    live->setStatus(contentTitleEntity_->status);
    // The page keeps just a weak reference to the feed, for polling and sharing; the caller
    // receives the owning pointer.
    feed_ = live;
    return live;
  }
  comment_ = std::make_shared<GraphicViewController>();
  comment_->setContentid(reportId);
  comment_->setLiveImageid(reportId);
  comment_->setIsLiveImage(true);
  comment_->setCommentid(CommentController::threadId(catid_, reportId));
  comment_->setGldelegate(this);
  return comment_;
}

// Options not handled here get back the value passed in, which leaves the pager's own choice in
// force.
double GraphicLiveController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  if (option == ViewPagerDelegate::TabHeight) return 32;
  if (option == ViewPagerDelegate::TabWidth) return 10;
  return value;
}

// The constructor names kInterfaceFile, so the builder has to be registered under that name before
// such a page loads its view.
TVAPP_INTERFACE_REGISTRATIONS(GraphicLiveController) {
  registerScreen<GraphicLiveController>();
  ui::Nib::registerBuilder(GraphicLiveController::kInterfaceFile, buildGraphicLiveController);
}
