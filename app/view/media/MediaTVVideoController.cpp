/*
 * Runs a page with a video player above a pager of tabs, for a live channel or a replay. Loading
 * the view sets up the pager once; each appearance then makes a new player and starts it from a
 * record already held, from a fetch by ids, or after the user agrees to play on mobile data.
 * Leaving drops the player. Replies, alerts and retries can come after that, so they check that
 * the page and its player still exist. The id of the started channel tells a refetch whether to
 * leave playback alone.
 */
#include "view/media/MediaTVVideoController.h"

#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "service/AudioService.h"
#include "view/comments/CommentController.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/media/MediaPlaybillController.h"
#include "view/media/MediaVideoInfoController.h"
#include "view/media/VideoPageParts.h"
#include "view/media/VideoView.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: the player's area on top; the pager's tabs follow below.
ui::Nib::Objects buildMediaTVVideoController(ui::Responder* owner) {
  VideoPageFrame frame = buildVideoPageFrame();
  // The root view is returned for any owner, but the video area and the back button are connected
  // only when the owner is this page.
  if (auto* page = dynamic_cast<MediaTVVideoController*>(owner)) {
    page->setVideoCollectionView(frame.video);
    frame.back->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
  }
  return {frame.root};
}

}  // namespace

MediaTVVideoController::MediaTVVideoController() : ViewPagerController(kInterfaceFile) {}

MediaTVVideoController::~MediaTVVideoController() {
  // Ends a player the page still holds at destruction; after backBtnPre there is none left to end.
  if (videoView_) {
    videoView_->back();
    videoView_->cansuo();
  }
}

bool MediaTVVideoController::onMobileData() const {
  return foundation::UserDefaults::standard().integerForKey(NetStatusMonitor::kNetStatusKey) == 1;
}

void MediaTVVideoController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  // Audio is ended here, before viewWillAppear starts the page's own player.
  AudioService::sharedInstance().quitPlayer();
  AudioService::sharedInstance().dismissAudioTopGlobalView();
  setupViewPage();
}

void MediaTVVideoController::setupViewPage() {
  // The data source and delegate are set before the reload, which asks them for the tabs.
  setDataSource(this);
  setDelegate(this);
  styleVideoPager(*this);
  setIsNScrollEnable(true);
  reloadData();
}

void MediaTVVideoController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(0);
  setModalPresentationCapturesStatusBarAppearance(false);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  setupViedoPlayView();
}

void MediaTVVideoController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  stopPlayer();
}

void MediaTVVideoController::stopPlayer() { dropVideoView(videoView_); }

// Makes the player of one appearance and picks what it plays. A record already held starts at
// once, and given ids are fetched as well, so a page opened by ids plays its stored channel on a
// later appearance while the refetch runs.
void MediaTVVideoController::setupViedoPlayView() {
  stopPlayer();
  // Empty text means that nothing has been started. Without this reset, the refetch would take the
  // channel of the previous appearance for the one now playing.
  playingChannelId_.clear();
  videoView_ = placeVideoView(videoCollectionView());
  if (!videoView_) return;
  if (liveModel_) {
    if (onMobileData()) {
      showMobilePrompt(false);
    } else {
      playingChannelId_ = liveModel_->id.value_or("");
      videoView_->playLive(liveModel_);
    }
    // The number of tabs depends on the channel and its schedule, so the pager is asked to build
    // them again.
    reloadData();
  }
  if (replayModel_) {
    if (onMobileData())
      showMobilePrompt(false);
    else
      videoView_->playReplay(replayModel_);
    reloadData();
  }
  // Both ids are needed for the request; with one missing, nothing is fetched.
  if (!catid_.empty() && !contentid_.empty()) fetchChannel();
}

// The argument changes just the button titles. In both wordings index 0 cancels and index 1 plays,
// which the dismissal handler relies on, and the tag lets it recognise this alert.
void MediaTVVideoController::showMobilePrompt(bool fetched) {
  auto self = std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this());
  if (fetched)
    AlertTool::showMessage(kMobilePrompt, self, kPromptTag, {"取消", "确定"});
  else
    AlertTool::showMessage(kMobilePrompt, self, kPromptTag, {"取消播放", "继续播放"});
}

void MediaTVVideoController::fetchChannel() {
  showHUD(std::string());
  // The callbacks hold the page weakly, so a pending request does not keep a closed page alive,
  // and a late reply is dropped.
  std::weak_ptr<MediaTVVideoController> weak = std::static_pointer_cast<MediaTVVideoController>(shared_from_this());
  MobService::sharedInstance().modelRequestWithInfo(
      {{"_ck", "*"}, {"catid", catid_}, {"id", contentid_}}, kShowAction, "POST", modelClass<LiveModel>(),
      [weak](const ResponseModel& response) {
        auto page = weak.lock();
        if (!page) return;
        page->dismissHUD();
        // A refusal by the server is passed on as such, so it is reported even while a channel
        // plays; a missing stream or a failed request is not.
        if (response.code() != 0) return page->showChannelFailure(response.refusalText(), true);
        auto channel = response.model<LiveModel>();
        // A record without a stream address has nothing to play.
        if (!channel || channel->ios_url.value_or("").empty())
          return page->showChannelFailure(response.failureText(), false);
        // Stored before the checks below because two later paths play from it: the next appearance
        // and the answer to the mobile prompt.
        page->liveModel_ = channel;
        // The details tab was made before the channel came: it shows the channel now.
        if (auto info = std::dynamic_pointer_cast<MediaVideoInfoController>(page->viewControllerAtIndex(0)))
          info->setLiveModel(channel);
        // The page out of view has no player: the next appearance plays the record.
        if (!page->videoView_) return;
        if (page->onMobileData()) {
          page->showMobilePrompt(true);
          return;
        }
        // Played once per appearance: a refetch of the channel already started keeps it playing.
        if (!page->playingChannelId_.empty() && page->playingChannelId_ == channel->id.value_or("")) return;
        // Recorded before playback so that a failure or a second reply for the same channel finds
        // it marked as started.
        page->playingChannelId_ = channel->id.value_or("");
        page->videoView_->playLive(channel, page->isSSJT_);
      },
      [weak](const std::string& error) {
        auto page = weak.lock();
        if (!page) return;
        page->dismissHUD();
        page->showChannelFailure(error, false);
      });
}

// A page with nothing to play says why in the player's area, over the placeholder instead of black,
// and a tap there asks again. A channel already playing keeps playing: only a refusal of its
// refetch is said, in an alert.
void MediaTVVideoController::showChannelFailure(const std::string& sentence, bool refused) {
  if (!playingChannelId_.empty() || !videoView_) {
    if (refused) AlertTool::showMessage(sentence);
    return;
  }
  std::weak_ptr<MediaTVVideoController> weak = std::static_pointer_cast<MediaTVVideoController>(shared_from_this());
  // The player may hold this closure while the page holds the player, so a strong pointer to the
  // page could keep both alive.
  videoView_->showLoadFailure(sentence, [weak] {
    if (auto page = weak.lock()) page->fetchChannel();
  });
}

void MediaTVVideoController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) {
  if (alert.tag() != kPromptTag) return;
  // Any button but the second leaves the page, since the user declined to play.
  if (buttonIndex != 1) {
    back();
    return;
  }
  // The page may have gone out of view while the prompt was open, and then there is no player to
  // start.
  if (!videoView_) return;
  if (liveModel_) {
    playingChannelId_ = liveModel_->id.value_or("");
    videoView_->playLive(liveModel_, isSSJT_);
  }
  if (replayModel_) videoView_->playReplay(replayModel_);
}

void MediaTVVideoController::back() { backBtnPre(nullptr); }

void MediaTVVideoController::backBtnPre(ui::Control* sender) {
  if (videoView_) {
    // The player is ended and released before the base class leaves the page, so the destructor
    // finds nothing more to do.
    videoView_->cansuo();
    videoView_->removeFromSuperview();
    videoView_.reset();
  }
  BaseViewController::backBtnPre(sender);
}

// Two tabs for a camera stream or without a live channel. Otherwise the schedule tab is added,
// except that a page with isLiveJump_ set gets it only if the channel has programmes. Without that
// setting the tab is there even for an empty schedule, and a tap on it shows a message.
uint64_t MediaTVVideoController::numberOfTabsForViewPager(ViewPagerController&) {
  if (isSSJT_) return 2;
  if (!liveModel_) return 2;
  if (!isLiveJump_) return 3;
  return liveModel_->billcontent.empty() ? 2 : 3;
}

std::shared_ptr<ui::View> MediaTVVideoController::viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t index) {
  static const char* const kTitles[] = {"详情", "评论", "回放"};
  return videoPageTabLabel(index < 3 ? kTitles[index] : "");
}

ui::ViewControllerRef MediaTVVideoController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                          uint64_t index) {
  if (index == 0) {
    auto info = std::make_shared<MediaVideoInfoController>();
    // Either record may still be null here; a channel fetched later is handed to this tab by
    // fetchChannel.
    info->setLiveModel(liveModel_);
    info->setReplayModel(replayModel_);
    return info;
  }
  if (index == 1) {
    auto comments = std::make_shared<CommentController>();
    // The live channel takes precedence over the replay. With neither, the comments page gets no
    // thread id.
    if (liveModel_)
      comments->setCommentid(CommentController::threadId(liveModel_->catid.value_or(""), liveModel_->id.value_or("")));
    else if (replayModel_)
      comments->setCommentid(
          CommentController::threadId(replayModel_->catid.value_or(""), std::to_string(replayModel_->id)));
    return comments;
  }
  // A placeholder for the schedule tab, whose activation isCanActiveTab refuses.
  return std::make_shared<ui::ViewController>();
}

double MediaTVVideoController::viewPagerValueForOption(ViewPagerController& pager, int64_t option, double value) {
  // The tabs share the screen width equally: 375 points give 125 each for three tabs and 187.5 for
  // two.
  if (option == ViewPagerDelegate::TabWidth)
    return ui::Screen::mainBounds().width() / static_cast<double>(numberOfTabsForViewPager(pager));
  return value;
}

// The schedule tab acts as a button: both of its paths return false, so the pager stays on its
// current tab.
bool MediaTVVideoController::isCanActiveTab(uint64_t index) {
  if (index != 2) return true;
  if (!liveModel_ || liveModel_->billcontent.empty()) {
    AlertTool::showMessage(kNoScheduleText);
    return false;
  }
  // Playback ends before the schedule is pushed; coming back runs viewWillAppear, which makes a
  // new player.
  stopPlayer();
  auto schedule = std::make_shared<MediaPlaybillController>();
  schedule->setLiveModel(liveModel_);
  schedule->setIsLiveToBill(true);
  if (auto* nav = navigationController()) nav->pushViewController(schedule, true);
  return false;
}

TVAPP_INTERFACE_REGISTRATIONS(MediaTVVideoController) {
  // The name registered here has to be the one the constructor passes to its base class.
  ui::Nib::registerBuilder(MediaTVVideoController::kInterfaceFile, buildMediaTVVideoController);
  registerScreen<MediaTVVideoController>();
}
