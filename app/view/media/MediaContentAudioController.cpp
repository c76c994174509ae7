/*
 * Runs a page that fetches one audio item, plays it through the shared AudioService and shows
 * three tabs under the player. viewDidLoad() sets up the tabs and requests the item; showItem()
 * stores it, rebuilds the tabs and starts playback. From then on the service calls back into the
 * page as its delegate to update the labels, progress bar and button. A playback error or a
 * network change leads to refreshAddress(), which asks the server for a new address and restarts
 * the player. Picking a related audio item swaps it into the same page. Leaving during playback
 * gives up the delegate role and hands over to the strip.
 */
#include "view/media/MediaContentAudioController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "service/AudioService.h"
#include "service/StatisticsService.h"
#include "view/comments/CommentController.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ViewTool.h"
#include "view/media/DiscSpin.h"
#include "view/media/MediaContentInfoController.h"
#include "view/media/MediaProgressView.h"
#include "view/news/SearchRelatonController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <cmath>

namespace {

// The interface file: the header above the tabs, with the turning disc and the artwork in its
// middle, the times and the progress bar under them and play/pause below.
ui::Nib::Objects buildMediaContentAudioController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double width = screen.width();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, MediaContentAudioController::kHeaderHeight));
  header->setBackgroundColor(ui::Color::rgb255(36, 38, 46));
  header->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  root->addSubview(header);
  auto* page = dynamic_cast<MediaContentAudioController*>(owner);
  // Without a page to own the fields there is nothing to fill or wire, so only the bare header is
  // returned.
  if (!page) return {root};
  page->audioDiscView = std::make_shared<ui::ImageView>(ui::Rect((width - 130) / 2, 28, 130, 130));
  page->audioDiscView->setImage(ui::Image::named("audio_disc"));
  header->addSubview(page->audioDiscView);
  // Shares its centre with the disc: vertically 53 + 80 / 2 = 93 and 28 + 130 / 2 = 93, so the two
  // turn about the same point.
  page->thumbImageView_ = AutoZoomImageView::initWithFrame(ui::Rect((width - 80) / 2, 53, 80, 80));
  header->addSubview(page->thumbImageView_);
  page->currentTimeLabel = std::make_shared<ui::Label>(ui::Rect(0, 168, 50, 18));
  page->totalTimeLabel = std::make_shared<ui::Label>(ui::Rect(width - 50, 168, 50, 18));
  for (auto* label : {page->currentTimeLabel.get(), page->totalTimeLabel.get()}) {
    label->setFont(ui::Font::systemFont(11));
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText("0:00");
  }
  header->addSubview(page->currentTimeLabel);
  header->addSubview(page->totalTimeLabel);
  // Fits between the two 50-wide time labels, hence the width less 100. startPlayback() gives the
  // progress bar the same width, so change both together.
  page->progressCollView = std::make_shared<ui::View>(ui::Rect(50, 160, width - 100, 33));
  header->addSubview(page->progressCollView);
  page->playOrPauseBtn = std::make_shared<ui::Button>(ui::Rect((width - 40) / 2, 195, 40, 40));
  page->playOrPauseBtn->setImage(ui::Image::named(MediaContentAudioController::kPlayImage), ui::ControlStateNormal);
  header->addSubview(page->playOrPauseBtn);
  page->backButton = std::make_shared<ui::Button>(ui::Rect(0, 20, 44, 44));
  page->backButton->setImage(ui::Image::named("back_white"), ui::ControlStateNormal);
  header->addSubview(page->backButton);
  page->playOrPauseBtn->addTarget(page, &MediaContentAudioController::playOrdPause, ui::ControlEventTouchUpInside);
  page->backButton->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
  return {root};
}

int64_t audioNow() { return static_cast<int64_t>(std::floor(foundation::now())); }

}  // namespace

MediaContentAudioController::MediaContentAudioController() : ViewPagerController(kInterfaceFile) {}

// The network observer added in viewDidLoad() captures a bare this, so it must be gone before the
// page is.
MediaContentAudioController::~MediaContentAudioController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// Joins the two ids into the key of the comment thread: catid 30 and contentid 512 give
// "content_30-512-1".
std::string MediaContentAudioController::commentIdFor(const std::string& catid, const std::string& contentid) {
  return "content_" + catid + "-" + contentid + "-1";
}

void MediaContentAudioController::viewDidLoad() {
  ViewPagerController::viewDidLoad();
  // The strip belongs to playback without a page; viewWillDisappear() brings it back if the audio
  // is still playing.
  AudioService::sharedInstance().dismissAudioTopGlobalView();
  if (thumbImageView_) {
    thumbImageView_->layer().masksToBounds = true;
    // Half the width makes the square picture a circle: 80 / 2 = 40. masksToBounds cuts the image
    // to it.
    thumbImageView_->layer().cornerRadius = thumbImageView_->frame().width() / 2;
  }
  // The data source and delegate must be in place before reloadData(), which gets its tabs and
  // their widths from them.
  setDataSource(this);
  setDelegate(this);
  setUnSelectTextColor(ui::Color::black());
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setSelectBgColor(ui::Color::white());
  setUnSelectBgColor(ui::Color::white());
  setTopHeight(kHeaderHeight);
  setEdgesForExtendedLayout(0);
  // Builds the tabs before there is an item, so the page is not empty while it loads; showItem()
  // builds them again with the item's data.
  reloadData();
  loadItem();
  foundation::NotificationCenter::defaultCenter().addObserver(
      NetStatusMonitor::kNetStatusChangeNotification,
      [this](const foundation::Notification& n) { onNetStatusChange(n); }, this);
}

// Requests the item named by catid_ and contentid_. Both callbacks hold the page weakly, so a
// reply that comes after the page has gone is dropped instead of keeping it alive.
void MediaContentAudioController::loadItem() {
  showHUD(std::string());
  // The page is built with the item when it comes; until then the page answers touches, and a
  // failure says why (back and open the item again to try again).
  std::weak_ptr<MediaContentAudioController> weak = sharedAs<MediaContentAudioController>();
  MobService::sharedInstance().modelRequestWithInfo(
      {{"_ck", "*"}, {"catid", catid_}, {"id", contentid_}}, kShowAction, "POST", modelClass<ContentModel>(),
      [weak](const ResponseModel& response) {
        if (auto self = weak.lock()) self->showItem(response);
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissHUD();
        AlertTool::showMessage(error);
      });
}

void MediaContentAudioController::showItem(const ResponseModel& response) {
  dismissHUD();
  // An item counts only with code 0; a reply with code 0 but no model is treated as a failure as
  // well.
  auto item = response.code() == 0 ? response.model<ContentModel>() : nullptr;
  if (!item) {
    // A code that means the user was pushed off shows no message here; other refusals show the
    // server's text.
    if (!SingleUserService::isPushedOff(response.code())) AlertTool::showMessage(response.refusalText());
    return;
  }
  // Stored first, because the tabs, the player and the report below all read contentEntity_.
  contentEntity_ = item;
  reloadData();
  startPlayback();
  reportContentView();
  startAnimation();
}

// Sets up the picture, a new progress bar and the player for contentEntity_. Used for the first
// item and again when a related one is picked.
void MediaContentAudioController::startPlayback() {
  if (!contentEntity_) return;
  if (thumbImageView_) {
    thumbImageView_->setType(2);
    thumbImageView_->setImageUrl(contentEntity_->thumb.value_or(""),
                                 EditionImages::getCurrentBundleFileImage("audio_mr"));
  }
  // A new bar takes the place of the one before.
  if (progressView_) progressView_->removeFromSuperview();
  progressView_ = MediaProgressView::initWithFrame(ui::Rect(0, 0, ui::Screen::mainBounds().width() - 100, 18));
  progressView_->setRightProgressColor(ui::Color::rgb255(145, 145, 145));
  progressView_->setDelegate(this);
  // Stays hidden until the first time update, when onAudioPlayTimeUpdate() gives it the length and
  // reveals it.
  progressView_->setHidden(true);
  if (progressCollView) progressCollView->addSubview(progressView_);
  restartPlayer(contentEntity_->audiourl.value_or(""));
}

// Starts the address from a fresh player. The old one is quit first because playOrPause() is the
// same toggle the button uses, and here it has to start playback, not pause it. The delegate is
// set each time, as the service is shared and may have been left with none or another one.
void MediaContentAudioController::restartPlayer(const std::string& address) {
  auto& audio = AudioService::sharedInstance();
  audio.quitPlayer();
  audio.setURL(address);
  audio.setDelegate(this);
  audio.playOrPause();
}

// Needs contentEntity_ to be set, since it is dereferenced without a test; showItem() calls it
// just after storing the item. Fields the item lacks are sent as empty texts.
void MediaContentAudioController::reportContentView() {
  const auto& item = *contentEntity_;
  const std::string path = item.full_path.value_or("");
  const int64_t now = audioNow();
  StatisticsService::sharedInstance().actionContentView(
      "MediaContentAudioController", path + "_" + item.title.value_or(""), now, item.id.value_or(""),
      item.title.value_or(""), catid_, std::to_string(item.contenttype), item.switch_type.value_or(""), isFromPush_,
      now, isTop_, ViewTool::parentPath(path), path, isGuess_, isRelation_, 2);
}

// ---------------------------------------------------------------------------------------------
// The player.

void MediaContentAudioController::setPlayImage(const char* name) {
  // The picture shows the player's state: kPlayImage while playing, kPauseImage when paused or
  // stopped.
  if (playOrPauseBtn) playOrPauseBtn->setImage(ui::Image::named(name), ui::ControlStateNormal);
}

void MediaContentAudioController::onAudioPlay() { setPlayImage(kPlayImage); }

void MediaContentAudioController::onAudioPasuse() { setPlayImage(kPauseImage); }

void MediaContentAudioController::onAudioStop() { setPlayImage(kPauseImage); }

// Answers an error by asking for a new address, within a limit. With a limit of 3, errors one to
// three raise the counter to 1, 2 and 3 and each refreshes; a fourth in a row finds 3 >= 3 and is
// only logged.
void MediaContentAudioController::onAudioPlayError(const std::shared_ptr<const media::Error>&) {
  if (errorRefreshes_ >= kErrorRefreshLimit) {
    foundation::log::error("audio: the item failed again, no further refresh");
    return;
  }
  ++errorRefreshes_;
  refreshAddress();
}

void MediaContentAudioController::totalTime(const std::string& text, double) {
  if (totalTimeLabel) totalTimeLabel->setText(text);
}

void MediaContentAudioController::onAudioPlayTimeUpdate(const std::string& text, double seconds) {
  auto& audio = AudioService::sharedInstance();
  // Time is advancing, so the address works and a later error gets the full number of refreshes
  // again.
  errorRefreshes_ = 0;
  if (currentTimeLabel) currentTimeLabel->setText(text);
  if (progressView_) {
    progressView_->setCurrentTimer(static_cast<float>(seconds), static_cast<float>(audio.playableDuration()));
    // The hidden state doubles as the sign that the length is not set yet. It holds once per bar,
    // and startPlayback() makes a hidden one for each item it starts.
    if (progressView_->isHidden()) {
      const double total = audio.duration();
      progressView_->setHidden(false);
      progressView_->setAllTime(static_cast<float>(total));
      if (totalTimeLabel) totalTimeLabel->setText(AudioService::secondToMin(total));
    }
  }
  // Jumps to the saved position once the player reports time. With playCurrentTime_ at 95, the
  // first update seeks to 95 seconds; 0 means no seek. The flag is set before the seek, so updates
  // that follow do not seek again, and it is never cleared, so a page does this at most once
  // however often the player restarts.
  if (playCurrentTime_ >= 1 && !isPlayedHistoryTime_) {
    isPlayedHistoryTime_ = true;
    audio.playCurrentTime(static_cast<double>(playCurrentTime_), [](bool) {});
  }
}

void MediaContentAudioController::progressViewSelectCurrentTime(MediaProgressView&, int64_t seconds) {
  AudioService::sharedInstance().playCurrentTime(static_cast<double>(seconds), [](bool) {});
}

void MediaContentAudioController::playOrdPause() {
  errorRefreshes_ = 0;
  auto& audio = AudioService::sharedInstance();
  // Read before the toggle below, so the picture is chosen for the state the player is about to
  // enter.
  setPlayImage(audio.isPlaying() ? kPauseImage : kPlayImage);
  audio.playOrPause();
  // The disc keeps its own flag, isPause_, which each tap flips through the two calls below.
  if (isPause_)
    resumeSoccer();
  else
    pauseSoccer();
}

void MediaContentAudioController::refreshAddress() {
  // Without an item there is no address to refresh.
  if (!contentEntity_) return;
  // The reply may come after the page is closed; it is then ignored, as is one with a code other
  // than 0.
  std::weak_ptr<MediaContentAudioController> weak =
      std::static_pointer_cast<MediaContentAudioController>(shared_from_this());
  MobService::sharedInstance().requestWithInfo(
      {{"videourl", contentEntity_->audiourl.value_or("")}}, kRefreshAction, "POST",
      [weak](const ResponseModel& response) {
        auto page = weak.lock();
        if (!page || response.code() != 0 || !page->contentEntity_) return;
        const std::string address = foundation::jsonString(response.data(), "url");
        // Saved in the item so that the next refresh sends this newer address, not the one that
        // failed.
        page->contentEntity_->audiourl = address;
        // Only the player is restarted; the picture and progress bar stay, unlike with
        // startPlayback().
        page->restartPlayer(address);
      },
      [](const std::string& error) { AlertTool::showMessage(error); });
}

void MediaContentAudioController::onNetStatusChange(const foundation::Notification& notification) {
  // A notification without a number becomes -1 and takes the same branch as any state other than 1
  // or 2.
  const int64_t state = notification.object.is_number() ? notification.object.get<int64_t>() : -1;
  if (state == 1 || state == 2) {
    // A change of network says nothing against the address, so earlier failures no longer count
    // towards the limit.
    errorRefreshes_ = 0;
    refreshAddress();
  } else {
    // Only the button changes here; the player is not told to stop.
    setPlayImage(kPauseImage);
  }
}

// ---------------------------------------------------------------------------------------------
// Related items.

void MediaContentAudioController::onDidTouchSearchContent(const std::shared_ptr<ContentModel>& item) {
  if (!item) return;
  // Picking the item already on the page does nothing. Both ids must match, as the pair is what
  // identifies an item here and in commentIdFor().
  if (contentEntity_ && item->catid.value_or("") == contentEntity_->catid.value_or("") &&
      item->id.value_or("") == contentEntity_->id.value_or(""))
    return;
  const std::string address = item->audiourl.value_or("");
  // Without an audio address this page cannot play the item, so the dispatcher opens it elsewhere
  // and the page keeps its current one.
  if (address.empty()) {
    JumpDispatcher::shared().direct(item, navigationController());
    return;
  }
  contentEntity_ = item;
  // The two tabs are pointed at the new item directly, without reloadData(), so the related list
  // the item was picked from is not rebuilt. Either may still be null if its tab was never made.
  if (comment_) comment_->loadCommentWithId(commentIdFor(item->catid.value_or(""), item->id.value_or("")));
  if (info_) info_->loadInfoWithContent(item);
  // If the player already has this address, it plays on without starting over.
  if (address != AudioService::sharedInstance().URL()) startPlayback();
}

// ---------------------------------------------------------------------------------------------
// Tabs.

std::shared_ptr<ui::View> MediaContentAudioController::viewPagerViewForTabAtIndex(ViewPagerController&,
                                                                                  uint64_t index) {
  static const char* const kTitles[] = {"详情", "相关", "评论"};
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(16));
  label->setTextAlignment(ui::TextAlignment::Center);
  // The bound matches both the title array and the three tabs the page reports. The text is set
  // before sizeToFit(), which measures it.
  if (index < 3) label->setText(kTitles[index]);
  label->sizeToFit();
  return label;
}

ui::ViewControllerRef MediaContentAudioController::viewPagerContentViewControllerForTabAtIndex(ViewPagerController&,
                                                                                               uint64_t index) {
  // Each call makes a new controller. info_ and comment_ are replaced with the latest one, so that
  // onDidTouchSearchContent() reaches the tab now in use and not one from before a reload.
  if (index == 0) {
    info_ = std::make_shared<MediaContentInfoController>();
    info_->setContentModel(contentEntity_);
    info_->setCatid(catid_);
    info_->setContentid(contentid_);
    info_->setIsFromPush(isFromPush_);
    return info_;
  }
  if (index == 1) {
    auto related = std::make_shared<SearchRelatonController>();
    related->setOrder(3);
    // Empty until the item arrives; the reloadData() in showItem() makes this tab again with the
    // real keywords.
    related->setKeywords(contentEntity_ ? contentEntity_->keywords_str.value_or("") : std::string());
    // Makes a picked row arrive at onDidTouchSearchContent().
    related->setDelegate(this);
    return related;
  }
  // Needs only the page's own two ids, so the right thread is known even before the item is
  // fetched. Any index other than 0 or 1 ends up here.
  comment_ = std::make_shared<CommentController>();
  comment_->setCommentid(commentIdFor(catid_, contentid_));
  return comment_;
}

double MediaContentAudioController::viewPagerValueForOption(ViewPagerController&, int64_t option, double value) {
  // Three equal tabs fill the width, about 106.7 each on a screen 320 wide. Other options keep the
  // value passed in.
  if (option == ViewPagerDelegate::TabWidth) return ui::Screen::mainBounds().width() / 3;
  return value;
}

// ---------------------------------------------------------------------------------------------
// The disc.

void MediaContentAudioController::startAnimation() {
  // The disc and the picture are separate layers, so each turns under its own key, and
  // stopAnimation() must use the same pair.
  if (audioDiscView) disc_spin::start(audioDiscView->layer(), disc_spin::kDiscKey);
  if (thumbImageView_) disc_spin::start(thumbImageView_->layer(), disc_spin::kPictureKey);
}

void MediaContentAudioController::stopAnimation() {
  if (audioDiscView) disc_spin::stop(audioDiscView->layer(), disc_spin::kDiscKey);
  if (thumbImageView_) disc_spin::stop(thumbImageView_->layer(), disc_spin::kPictureKey);
}

// Holds the turning of both layers, where stopAnimation() ends it by key. The flag makes the next
// tap on the button resume.
void MediaContentAudioController::pauseSoccer() {
  isPause_ = true;
  if (audioDiscView) disc_spin::pauseLayer(audioDiscView->layer());
  if (thumbImageView_) disc_spin::pauseLayer(thumbImageView_->layer());
}

void MediaContentAudioController::resumeSoccer() {
  isPause_ = false;
  if (audioDiscView) disc_spin::resumeLayer(audioDiscView->layer());
  if (thumbImageView_) disc_spin::resumeLayer(thumbImageView_->layer());
}

// ---------------------------------------------------------------------------------------------
// Appearing and leaving.

void MediaContentAudioController::back() { backBtnPre(nullptr); }

void MediaContentAudioController::viewWillAppear(bool animated) {
  ViewPagerController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(0);
  setExtendedLayoutIncludesOpaqueBars(false);
  setModalPresentationCapturesStatusBarAppearance(false);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

// Also runs when another page covers this one, not just when it is closed.
void MediaContentAudioController::viewWillDisappear(bool animated) {
  ViewPagerController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  auto& audio = AudioService::sharedInstance();
  // The strip is given the item's ids, title and path, so an item is needed as well as a running
  // player. The delegate is cleared first, because the audio can outlast the page and must not
  // call back into it.
  if (audio.isPlaying() && contentEntity_) {
    audio.setDelegate(nullptr);
    audio.showAudioTopGlobalView(contentEntity_->catid.value_or(""), contentEntity_->id.value_or(""),
                                 contentEntity_->title.value_or(""), false, contentEntity_->full_path.value_or(""));
  } else {
    audio.dismissAudioTopGlobalView();
  }
  stopAnimation();
}

TVAPP_INTERFACE_REGISTRATIONS(MediaContentAudioController) {
  // The name has to match the one the constructor hands to its base class, or the page would not
  // get this interface.
  ui::Nib::registerBuilder(MediaContentAudioController::kInterfaceFile, buildMediaContentAudioController);
  registerScreen<MediaContentAudioController>();
}
