/*
 * Runs a video page as a cycle of appearing and leaving. Appearing sets up the pager, places a new
 * player and requests the item; the answer goes to showContent, which rebuilds the tabs and starts
 * playback or asks first, or to showItemFailure. Leaving reads the player's position, sends it as
 * a bookmark for a signed-in viewer and drops the player. contentEntity_ is the state the parts
 * share: it decides which tabs exist and what the player is given. The page keeps weak pointers to
 * the tabs it has built, to pass them a change of episode or item.
 */
#include "view/media/MediaContentVideoController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/AudioService.h"
#include "service/StatisticsService.h"
#include "view/comments/CommentController.h"
#include "view/common/AlertTool.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ViewTool.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/VideoPageParts.h"
#include "view/media/VideoView.h"
#include "view/news/SearchRelatonController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

// The interface file: the player's area on top; the pager's tabs follow below.
ui::Nib::Objects buildMediaContentVideoController(ui::Responder* owner) {
  VideoPageFrame frame = buildVideoPageFrame();
  if (auto* page = dynamic_cast<MediaContentVideoController*>(owner)) {
    page->setVideoCollectionView(frame.video);
    frame.back->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
  }
  return {frame.root};
}

// Catid 12 and contentid 345 give "content_12-345-1". The comment tab gets its id from here both
// when it is built and when a related item takes over, so both places use one form.
std::string vodThreadId(const std::string& catid, const std::string& contentid) {
  return "content_" + catid + "-" + contentid + "-1";
}

}  // namespace

MediaContentVideoController::MediaContentVideoController() : ViewPagerController(kInterfaceFile) {}

MediaContentVideoController::~MediaContentVideoController() {
  if (videoView_) {
    videoView_->back();
    videoView_->cansuo();
  }
}

std::vector<std::string> MediaContentVideoController::tabTitles(bool withEpisodes) {
  // viewPagerContentViewControllerForTabAtIndex picks a page by comparing these titles as text, so
  // a title changed here must be changed there too. Both lists need three entries, the number the
  // pager is told.
  if (withEpisodes) return {"剧集", "详情", "评论"};
  return {"详情", "相关", "评论"};
}

Json MediaContentVideoController::bookmark(const std::string& catid, const std::string& contentid, double position) {
  // 83.9 is stored as 83. NaN and infinity are caught before the cast, which is undefined for
  // them; they count as 0, as negative positions do.
  const int64_t seconds = std::isfinite(position) && position > 0 ? static_cast<int64_t>(position) : 0;
  return {{"catid", catid}, {"id", contentid}, {"nowtime", seconds}};
}

bool MediaContentVideoController::hasEpisodes() const { return contentEntity_ && !contentEntity_->series_list.empty(); }

void MediaContentVideoController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(0);
  setModalPresentationCapturesStatusBarAppearance(false);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
  // Audio and video never play together.
  AudioService::sharedInstance().quitPlayer();
  AudioService::sharedInstance().dismissAudioTopGlobalView();
  leftAt_.reset();
  // The pager is filled first from whatever contentEntity_ holds, possibly nothing. The player is
  // placed before the request is sent, since showContent and showItemFailure both use it when the
  // answer comes.
  setupViewPage();
  setupVideoPlayView();
  fetchContent();
}

void MediaContentVideoController::setupViewPage() {
  setDataSource(this);
  setDelegate(this);
  styleVideoPager(*this);
  reloadData();
}

void MediaContentVideoController::setupVideoPlayView() {
  stopPlayer();
  videoView_ = placeVideoView(videoCollectionView());
  if (videoView_) videoView_->setDelegate(this);
}

void MediaContentVideoController::fetchContent() {
  showHUD(std::string());
  std::weak_ptr<MediaContentVideoController> weak = weakAs<MediaContentVideoController>();
  MobService::sharedInstance().modelRequestWithInfo(
      {{"_ck", "*"}, {"catid", catid_}, {"id", contentid_}}, kShowAction, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& response) {
        auto page = weak.lock();
        if (!page) return;
        page->dismissHUD();
        // Code 0 is the success answer. An answer with code 0 but no usable record is handled as a
        // failure too, so showContent can rely on a non-null item.
        if (response.code() != 0) return page->showItemFailure(response.refusalText());
        auto item = response.model<ContentModel>();
        if (!item) {
          foundation::log::info("vod: the item of " + page->catid_ + "/" + page->contentid_ + " is no record");
          return page->showItemFailure(response.refusalText());
        }
        page->dismissLoadingView();
        page->showContent(item);
      },
      [weak](const std::string& error) {
        auto page = weak.lock();
        if (!page) return;
        page->dismissHUD();
        page->showItemFailure(error);
      });
}

// Without its item the page has nothing to play: in the player's area, which would stay black, it
// says why over the placeholder and a tap there asks again; the back arrow over the player and the
// tabs stay within reach.
void MediaContentVideoController::showItemFailure(const std::string& sentence) {
  if (contentEntity_) {
    AlertTool::showMessage(sentence);
    return;
  }
  if (videoView_) {
    std::weak_ptr<MediaContentVideoController> weak = weakAs<MediaContentVideoController>();
    videoView_->showLoadFailure(sentence, [weak] {
      if (auto page = weak.lock()) page->fetchContent();
    });
    return;
  }
  auto* player = videoCollectionView();
  const ui::Rect frame = player ? player->frame() : view()->bounds();
  // Without a player the notice reaches from the top of the video area to the bottom of the page:
  // an area at y 20 in a view 667 high gives 647. A retry there arrives through loadData.
  showLoadFailure(sentence, ui::Rect(frame.x(), frame.y(), frame.width(), view()->bounds().height() - frame.y()));
}

void MediaContentVideoController::showContent(const std::shared_ptr<ContentModel>& item) {
  contentEntity_ = item;
  item->nowtime = nowTime_;
  // With the item known the tabs are built again: a series changes them from "详情", "相关", "评论" to
  // "剧集", "详情", "评论", and the new pages receive the item.
  reloadData();
  // With a stored status of 1, playback waits for the answer that comes to
  // alertViewDidDismissWithButtonIndex. The view is recorded below in both cases, without waiting
  // for that answer.
  if (foundation::UserDefaults::standard().integerForKey(NetStatusMonitor::kNetStatusKey) == 1) {
    AlertTool::showMessage(kMobilePrompt, std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                           kPromptTag, {"取消播放", "继续播放"});
  } else if (videoView_) {
    videoView_->playContent(item);
  }
  recordContentView(*item);
}

void MediaContentVideoController::recordContentView(const ContentModel& item) {
  const int64_t now = static_cast<int64_t>(foundation::now());
  const std::string path = item.full_path.value_or("");
  StatisticsService::sharedInstance().actionContentView(
      className(), path + "_" + item.title.value_or(""), now, item.id.value_or(""), item.title.value_or(""), catid_,
      std::to_string(item.contenttype), item.switch_type.value_or(""), isFromPush_, now, isTop_,
      ViewTool::parentPath(path), path, isGuess_, isRelation_, 1);
}

void MediaContentVideoController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) {
  if (alert.tag() != kPromptTag) return;
  if (buttonIndex == 1) {
    if (videoView_ && contentEntity_) videoView_->playContent(contentEntity_);
    return;
  }
  back();
}

void MediaContentVideoController::back() { backBtnPre(nullptr); }

// The order matters: the position is read, the player dropped, and then the base class handles the
// button. For a viewer who stopped at 83.9, viewWillDisappear finds no player, takes 83.9 from
// leftAt_, and the bookmark sends 83.
void MediaContentVideoController::backBtnPre(ui::Control* sender) {
  if (videoView_) {
    // The bookmark on leaving reads this: the player is gone by then.
    leftAt_ = videoView_->getCurrentPlaybackTime();
    videoView_->cansuo();
    videoView_->removeFromSuperview();
    videoView_.reset();
  }
  BaseViewController::backBtnPre(sender);
}

void MediaContentVideoController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  // Read before back() and stopPlayer() below touch the player. If the back button has already
  // dropped it, leftAt_ is used; with neither, the position is 0.
  const double position = videoView_ ? videoView_->getCurrentPlaybackTime() : leftAt_.value_or(0);
  if (videoView_) videoView_->back();
  // The callbacks are empty and capture nothing, so the request may finish after the page is gone,
  // and a failure is not shown to the viewer.
  if (UserService::sharedInstance().isLogin())
    MobService::sharedInstance().requestWithInfo(
        bookmark(catid_, contentid_, position), kBookmarkAction, "POST", [](const ResponseModel&) {},
        [](const std::string&) {});
  stopPlayer();
  leftAt_.reset();
}

void MediaContentVideoController::stopPlayer() { dropVideoView(videoView_); }

void MediaContentVideoController::onManualTouchEpisode(int64_t index) {
  if (!videoView_ || !contentEntity_) return;
  // With 10 episodes, 0 to 9 pass. The sign is tested before the cast, because a negative number
  // turns into a huge one as size_t.
  if (index < 0 || static_cast<size_t>(index) >= contentEntity_->series_list.size()) return;
  videoView_->playSeries(contentEntity_, static_cast<int>(index));
}

void MediaContentVideoController::onDidPlaySeries(int index) {
  if (auto tab = episodes_.lock()) tab->refrshViewWithIndex(index);
}

void MediaContentVideoController::onDidTouchSearchContent(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  // Touching the item that is already shown does nothing, so its playback is not restarted.
  // Missing ids compare as empty strings.
  if (contentEntity_ && item->catid.value_or("") == contentEntity_->catid.value_or("") &&
      item->id.value_or("") == contentEntity_->id.value_or(""))
    return;
  const std::string url = item->videourl.value_or("");
  if (!url.empty()) {
    // The pager is not reloaded here: the comment and details tabs that exist are given the new
    // item in place, so the related list the viewer tapped stays.
    contentEntity_ = item;
    if (auto tab = comments_.lock())
      tab->loadCommentWithId(vodThreadId(item->catid.value_or(""), item->id.value_or("")));
    if (auto tab = info_.lock()) tab->loadInfoWithContent(item);
    // The player holds the escaped address of what it plays.
    if (videoView_ && foundation::percentEscapeAddress(url) != videoView_->getCurrentPlayUrl())
      videoView_->playContent(item);
    return;
  }
  if (videoView_) videoView_->cansuo();
  JumpDispatcher::shared().direct(item, navigationController());
}

uint64_t MediaContentVideoController::numberOfTabsForViewPager(ViewPagerController&) { return 3; }

std::shared_ptr<ui::View> MediaContentVideoController::viewPagerViewForTabAtIndex(ViewPagerController&,
                                                                                  uint64_t index) {
  const std::vector<std::string> titles = tabTitles(hasEpisodes());
  return videoPageTabLabel(index < titles.size() ? titles[index] : std::string());
}

ui::ViewControllerRef MediaContentVideoController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                               uint64_t index) {
  const std::vector<std::string> titles = tabTitles(hasEpisodes());
  const std::string title = index < titles.size() ? titles[index] : std::string();
  // Titles decide, not indexes, because index 0 is "剧集" for a series and "详情" otherwise. The pager
  // receives the strong pointer and the page keeps a weak one.
  if (title == "剧集") {
    auto tab = std::make_shared<MediaEpisodeController>();
    tab->setSelectIndex(0);
    // contentEntity_ cannot be null here: tabTitles gives "剧集" only when hasEpisodes has found an
    // item with a filled list.
    tab->setEpisodes(contentEntity_->series_list);
    tab->setDelegate(this);
    tab->setSeriesType(contentEntity_->series_type);
    episodes_ = tab;
    return tab;
  }
  if (title == "详情") {
    auto tab = std::make_shared<MediaContentInfoController>();
    tab->setCatid(catid_);
    tab->setContentid(contentid_);
    tab->setIsFromPush(isFromPush_);
    tab->setIsTop(isTop_);
    tab->setIsRelation(isRelation_);
    tab->setIsGuess(isGuess_);
    tab->setNowTime(nowTime_);
    tab->setContentModel(contentEntity_);
    info_ = tab;
    return tab;
  }
  if (title == "相关") {
    auto tab = std::make_shared<SearchRelatonController>();
    tab->setOrder(kRelatedOrder);
    tab->setKeywords(contentEntity_ ? contentEntity_->keywords_str.value_or("") : std::string());
    tab->setDelegate(this);
    related_ = tab;
    return tab;
  }
  if (title == "评论") {
    auto tab = std::make_shared<CommentController>();
    tab->setCommentid(vodThreadId(catid_, contentid_));
    comments_ = tab;
    return tab;
  }
  return nullptr;
}

double MediaContentVideoController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  // Three tabs share the screen width, 125 each on a screen 375 wide; the divisor must match
  // numberOfTabsForViewPager. Other options keep the value passed in.
  if (option == ViewPagerDelegate::TabWidth) return ui::Screen::mainBounds().width() / 3;
  return value;
}

TVAPP_INTERFACE_REGISTRATIONS(MediaContentVideoController) {
  ui::Nib::registerBuilder(MediaContentVideoController::kInterfaceFile, buildMediaContentVideoController);
  registerScreen<MediaContentVideoController>();
}
