/*
 * Plays a radio station, live or as the replay of a programme, and runs the page around it.
 * Loading lays out the outlets, then takes the station it was given or looks it up by contentid_;
 * refreshView fills in texts and picture and ends by starting playback. The page makes itself the
 * audio service's delegate when it starts or takes over a stream, and answers errors and network
 * changes with a fresh station list, errorRestarts_ limiting the repeats after errors. isLive_
 * picks the source: true replays the programme in contentDic_, false plays the live stream.
 * Leaving the page passes a playing stream to the strip.
 */
#include "view/media/MediaFMLiveController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "service/AudioService.h"
#include "view/chat/ConversationCenterController.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenNames.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ShareModalView.h"
#include "view/common/ShareService.h"
#include "view/common/ViewTool.h"
#include "view/common/WebController.h"
#include "view/media/DiscSpin.h"
#include "view/media/timingView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/EditionImages.h"

#include <cmath>

namespace {

// The interface file: the page's outlets on a dark ground; MediaFMLiveController::layoutOutlets
// places them.
ui::Nib::Objects buildMediaFMLiveController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::rgb255(36, 38, 46));
  auto* page = dynamic_cast<MediaFMLiveController*>(owner);
  // An owner of another class gets the bare dark root, since it has no outlets to fill.
  if (!page) return {root};
  auto label = [&](const std::string& text, double size) {
    auto l = std::make_shared<ui::Label>();
    l->setText(text);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(ui::Color::white());
    l->setTextAlignment(ui::TextAlignment::Center);
    root->addSubview(l);
    return l;
  };
  auto image = [&](ui::View& parent, const char* name) {
    auto v = std::make_shared<ui::ImageView>();
    v->setImage(ui::Image::named(name));
    parent.addSubview(v);
    return v;
  };
  page->audioName = label("广播", 18);
  page->nameLabel = label("正在直播:", 14);
  page->zhuBoLabel = label("", 14);
  page->fmLiveIcon = image(*root, "fm_live_icon");
  // This larger disc stays still; the one inside audioDiscViewB turns over it. Later subviews draw
  // above earlier ones, so the order of these additions matters.
  page->fmDieBGImageView = image(*root, "fm_disc");
  page->audioDiscViewB = std::make_shared<ui::View>();
  page->audioDiscViewB->setBackgroundColor(ui::Color::clear());
  root->addSubview(page->audioDiscViewB);
  page->audioDiscView = image(*page->audioDiscViewB, "fm_disc");
  page->audioDesTextView = std::make_shared<ui::TextView>();
  page->audioDesTextView->setBackgroundColor(ui::Color::clear());
  page->audioDesTextView->setTextColor(ui::Color::white());
  page->audioDesTextView->setFont(ui::Font::systemFont(15));
  root->addSubview(page->audioDesTextView);
  page->bottonView = std::make_shared<ui::View>();
  page->bottonView->setBackgroundColor(ui::Color::rgb255(28, 29, 35));
  root->addSubview(page->bottonView);
  page->playOrPauseBtn = std::make_shared<ui::Button>();
  page->playOrPauseBtn->setImage(ui::Image::named(MediaFMLiveController::kPlayImage), ui::ControlStateNormal);
  page->bottonView->addSubview(page->playOrPauseBtn);
  // The first two parameters are references to the page's own members, so each call fills two
  // outlets. Frames and round corners follow in layoutOutlets.
  auto slot = [&](std::shared_ptr<ui::View>& holder, std::shared_ptr<ui::Button>& button, const char* picture) {
    holder = std::make_shared<ui::View>();
    page->bottonView->addSubview(holder);
    button = std::make_shared<ui::Button>();
    button->setImage(ui::Image::named(picture), ui::ControlStateNormal);
    button->setBackgroundColor(ui::Color::rgb255(60, 62, 72));
    holder->addSubview(button);
  };
  slot(page->timingView, page->timingBtn, "fm_timing");
  slot(page->shareView, page->shareBtn, "fm_share");
  slot(page->commentView, page->commentBtn, "fm_chat");
  slot(page->adView, page->adButton, "fm_ad");
  // This button gets its frame here because layoutOutlets does not place it; adding it to the root
  // last keeps it above the other outlets.
  page->backBtnView = std::make_shared<ui::Button>(ui::Rect(0, 20, 44, 44));
  page->backBtnView->setImage(ui::Image::named("fm_back"), ui::ControlStateNormal);
  root->addSubview(page->backBtnView);

  page->playOrPauseBtn->addTarget(page, &MediaFMLiveController::playOrdPause, ui::ControlEventTouchUpInside);
  page->timingBtn->addTarget(page, &MediaFMLiveController::timingBtnClick, ui::ControlEventTouchUpInside);
  page->shareBtn->addTarget(page, &MediaFMLiveController::share, ui::ControlEventTouchUpInside);
  page->commentBtn->addTarget(page, &MediaFMLiveController::comment, ui::ControlEventTouchUpInside);
  page->adButton->addTarget(page, &MediaFMLiveController::btnClick, ui::ControlEventTouchUpInside);
  page->backBtnView->addTarget(page, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
  return {root};
}

std::vector<std::shared_ptr<LiveModel>> fmStations(const ResponseModel& response) {
  const Json& data = response.data();
  if (!data.is_object()) return {};
  auto it = data.find("lists");
  if (it == data.end() || !it->is_array()) return {};
  return modelsFromArray<LiveModel>(*it);
}

}  // namespace

MediaFMLiveController::MediaFMLiveController() : BaseViewController(kInterfaceFile) {}

// The observers added in viewDidLoad capture a bare this; without the removal a later notification
// would call into a deleted page.
MediaFMLiveController::~MediaFMLiveController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string MediaFMLiveController::replayAddress(const std::string& escapedBase, int64_t start, int64_t end) {
  // A base that is not a valid escape is taken as it came.
  const std::string base = foundation::percentUnescape(escapedBase).value_or(escapedBase);
  // Both times are joined with "&", so the base is expected to carry a "?" part already.
  return base + "&wsStreamTimeABS=" + foundation::formatDate(static_cast<double>(start), "yyyyMMddHHmmss") +
         "00&wsStreamTimeABSEnd=" + foundation::formatDate(static_cast<double>(end), "yyyyMMddHHmmss") + "00";
}

// The setup comes first because setupData may call refreshView at once, which needs the picture
// view and the width of the description. The observers are added with this as their owner, the
// same key the destructor uses to remove them.
void MediaFMLiveController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setup();
  setupData();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      NetStatusMonitor::kNetStatusChangeNotification,
      [this](const foundation::Notification& n) { onNetStatusChange(n); }, this);
  center.addObserver(
      AudioService::kTimedPlayNotification, [this](const foundation::Notification& n) { changeAnimation(n); }, this);
  AudioService::sharedInstance().dismissAudioTopGlobalView();
}

// ---------------------------------------------------------------------------------------------
// Layout.

void MediaFMLiveController::setup() {
  imageView_ = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, 90, 90));
  if (audioDiscViewB) audioDiscViewB->addSubview(imageView_);
  const unsigned resolution = DeviceResolution::currentResolution();
  double w = 90;
  // Codes 1 and 2 get a smaller disc, and code 1 also tighter gaps and a lower bottom bar. Other
  // codes keep the defaults given in the class.
  if (resolution == 1 || resolution == 2) {
    audioDiscViewBHeightConstraint = audioDiscViewBWidthConstraint = 170;
    fmDieBGImageViewHeightConstraint = fmDieBGImageViewWidthConstraint = 190;
    fmDieBGImageViewTopConstraint = 3;
    w = 82;
    if (resolution == 1) {
      bottonViewHeightConstraint = 140;
      fmLiveIconTopConstraint = 30;
      audioNameLableHeightConstraint = 30;
      desTextViewTopConstraint = 0;
    }
  }
  const double width = ui::Screen::mainBounds().width();
  const bool cityEdition = ConfigService::sharedInstance().getAppType() == 1;
  if (adView) adView->setHidden(!cityEdition);
  if (adButton) adButton->setHidden(!cityEdition);
  if (commentView) commentView->setHidden(!cityEdition);
  // On a 375-point screen four slots are (375 - 189) / 4 = 46.5 wide each; in other editions the
  // two visible ones are (375 - 126) / 3 = 83. The widths of the hidden slots can stay as they are
  // because layoutOutlets skips those slots.
  if (cityEdition) {
    width1Constraint = width2Constraint = width3Constraint = width4Constraint = (width - 189) / 4;
  } else {
    width1Constraint = width2Constraint = (width - 126) / 3;
  }
  layoutOutlets();
  // Centres the picture on the disc: (200 - 90) / 2 = 55 by default, (170 - 82) / 2 = 44 with the
  // smaller sizes. layoutOutlets does not touch this frame, so a later change of the disc's size
  // has to set it again.
  imageView_->setFrame(
      ui::Rect((audioDiscViewBWidthConstraint - w) / 2, (audioDiscViewBHeightConstraint - w) / 2, w, w));
  imageView_->layer().cornerRadius = w / 2;
  imageView_->layer().masksToBounds = true;
  imageView_->setClipsToBounds(true);
}

// Works down the page with y as the running top edge, and can be run again whenever a constraint
// changes. With the defaults the programme line sits at 64 + 10 = 74, the still disc at 74 + 20 +
// 10 + 10 = 114, the host line at 114 + 220 + 8 = 342 and the description at 372.
void MediaFMLiveController::layoutOutlets() {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double width = screen.width();
  double y = 64;
  if (audioName) audioName->setFrame(ui::Rect(50, 20, width - 100, 44));
  y += fmLiveIconTopConstraint / 4;
  if (fmLiveIcon) fmLiveIcon->setFrame(ui::Rect(20, y, 20, 20));
  if (nameLabel) nameLabel->setFrame(ui::Rect(44, y, width - 88, 20));
  y += 20 + audioNameLableHeightConstraint / 4;
  const double bgTop = y + fmDieBGImageViewTopConstraint;
  if (fmDieBGImageView)
    fmDieBGImageView->setFrame(ui::Rect((width - fmDieBGImageViewWidthConstraint) / 2, bgTop,
                                        fmDieBGImageViewWidthConstraint, fmDieBGImageViewHeightConstraint));
  if (audioDiscViewB)
    audioDiscViewB->setFrame(ui::Rect((width - audioDiscViewBWidthConstraint) / 2,
                                      bgTop + (fmDieBGImageViewHeightConstraint - audioDiscViewBHeightConstraint) / 2,
                                      audioDiscViewBWidthConstraint, audioDiscViewBHeightConstraint));
  if (audioDiscView)
    audioDiscView->setFrame(ui::Rect(0, 0, audioDiscViewBWidthConstraint, audioDiscViewBHeightConstraint));
  y = bgTop + fmDieBGImageViewHeightConstraint + 8;
  if (zhuBoLabel) zhuBoLabel->setFrame(ui::Rect(20, y, width - 40, 20));
  y += 20 + desTextViewTopConstraint;
  if (audioDesTextView) audioDesTextView->setFrame(ui::Rect(15, y, width - 30, audioDesTextViewHeightConstraint));
  if (bottonView)
    bottonView->setFrame(ui::Rect(0, screen.height() - bottonViewHeightConstraint, width, bottonViewHeightConstraint));
  if (playOrPauseBtn) playOrPauseBtn->setFrame(ui::Rect((width - 54) / 2, 10, 54, 54));
  // The visible slots share the row with equal gaps.
  struct Slot {
    ui::View* holder;
    ui::Button* button;
    double width;
  };
  std::vector<Slot> slots;
  // The order here is the order on screen, left to right. A missing or hidden holder drops out
  // below and its width is not counted.
  const std::vector<Slot> all = {{timingView.get(), timingBtn.get(), width1Constraint},
                                 {shareView.get(), shareBtn.get(), width2Constraint},
                                 {commentView.get(), commentBtn.get(), width3Constraint},
                                 {adView.get(), adButton.get(), width4Constraint}};
  double used = 0;
  for (const auto& s : all)
    if (s.holder && !s.holder->isHidden()) {
      slots.push_back(s);
      used += s.width;
    }
  // The gaps number one more than the slots: four of 46.5 on 375 points leave 189, so each gap is
  // 189 / 5 = 37.8; two of 83 leave 209, or about 69.7 each. With no visible slot the gap is 0 and
  // the loop below does nothing.
  const double gap = slots.empty() ? 0 : (width - used) / static_cast<double>(slots.size() + 1);
  double x = gap;
  const double rowTop = bottonViewHeightConstraint - 70;
  for (const auto& s : slots) {
    s.holder->setFrame(ui::Rect(x, rowTop, s.width, 60));
    if (s.button) {
      // On a 320-point screen four slots are (320 - 189) / 4 = 32.75 wide, so the button shrinks
      // to that; in slots of 44 or more it stays at 44, centred.
      const double side = std::min(44.0, s.width);
      s.button->setFrame(ui::Rect((s.width - side) / 2, 8, side, side));
      // Round buttons.
      s.button->layer().cornerRadius = side / 2;
      s.button->layer().masksToBounds = true;
    }
    x += s.width + gap;
  }
}

// ---------------------------------------------------------------------------------------------
// Data and playback.

void MediaFMLiveController::requestStations(
    std::function<void(MediaFMLiveController&, const std::vector<std::shared_ptr<LiveModel>>&)> use) {
  // The weak pointer lets a page closed during the request be freed; the reply then finds no page
  // and is dropped. shared_from_this needs a page already held by a shared_ptr, so this cannot be
  // used from the constructor.
  std::weak_ptr<MediaFMLiveController> weak = std::static_pointer_cast<MediaFMLiveController>(shared_from_this());
  FunService::sharedInstance().requestWithInfo(
      Json(), kRadioAction, "POST",
      [weak, use = std::move(use)](const ResponseModel& response) {
        auto page = weak.lock();
        // The callback runs only for a reply with code 0 and a list, even an empty one. Other
        // replies, like a failed request, leave the page as it was.
        if (!page || response.code() != 0) return;
        const Json& data = response.data();
        if (!data.is_object() || !data.contains("lists") || !data["lists"].is_array()) return;
        use(*page, fmStations(response));
      },
      [](const std::string&) {});
}

void MediaFMLiveController::setupData() {
  // A station handed in before loading is used as it is, without a request; otherwise contentid_
  // has to be set so that one can be found.
  if (liveModel_) {
    refreshView();
    return;
  }
  requestStations([](MediaFMLiveController& page, const std::vector<std::shared_ptr<LiveModel>>& stations) {
    for (const auto& station : stations) {
      if (!station || station->fc_id.value_or("") != page.contentid_) continue;
      page.liveModel_ = station;
      page.palyAudio();
      page.refreshView();
    }
  });
}

void MediaFMLiveController::refreshView() {
  if (!liveModel_) return;
  if (audioName) audioName->setText(liveModel_->fc_name.value_or(""));
  if (audioDesTextView) {
    audioDesTextView->setText(liveModel_->description.value_or(""));
    const float height = ViewTool::heightNSString(liveModel_->description.value_or(""), audioDesTextView.get(), 5,
                                                  ui::Font::systemFont(15), ui::Color::white(),
                                                  static_cast<float>(audioDesTextView->frame().width()));
    // The text was measured at the view's present width, so a layout must have run before. The new
    // height, with 10 points to spare, takes effect through another one.
    audioDesTextViewHeightConstraint = height + 10;
    layoutOutlets();
  }
  if (imageView_) imageView_->setType(2);
  std::string picture;
  // A replay takes its names and picture from the programme. The live stream takes them from the
  // station and leaves the host line alone, which the interface file made blank.
  if (isLive_) {
    if (nameLabel) nameLabel->setText("正在直播:" + LiveModel::programmeText(contentDic_, "program_name"));
    if (zhuBoLabel) zhuBoLabel->setText("主播:" + LiveModel::programmeText(contentDic_, "host_name"));
    picture = LiveModel::programmeText(contentDic_, "host_avatar");
  } else {
    if (nameLabel) nameLabel->setText("正在直播:" + liveModel_->programnow.value_or(""));
    picture = liveModel_->fc_icon.value_or("");
  }
  if (imageView_) imageView_->setImageUrl(picture, EditionImages::getCurrentBundleFileImage("videodesc_loading"));
  palyAudio();
}

std::string MediaFMLiveController::streamAddress() const {
  if (!liveModel_) return {};
  if (!isLive_) return liveModel_->fc_ios_liveurl.value_or("");
  return replayAddress(liveModel_->fc_ios_replayurl.value_or(""), LiveModel::programmeStart(contentDic_),
                       LiveModel::programmeEnd(contentDic_));
}

void MediaFMLiveController::palyAudio() {
  const std::string address = streamAddress();
  auto& audio = AudioService::sharedInstance();
  // The same stream (its address before "?") goes on playing; only the page takes it over.
  const bool same = !audio.URL().empty() && LiveModel::isSameStream(address, audio.URL());
  // Only a stream that is playing is taken over; one with the same address that is not playing is
  // quit and set up again.
  if (audio.isPlaying() && same) {
    audio.setDelegate(this);
    setPlayImage(kPauseImage);
    return;
  }
  audio.quitPlayer();
  audio.setDelegate(this);
  audio.setURL(address);
  audio.playOrPause();
}

// Looks the station up by name in a fresh list and plays from the new entry. If no entry has that
// name, the station already held is played again.
void MediaFMLiveController::reStartPlay() {
  if (!liveModel_) return;
  // Without a live address there is nothing to restart; a replay is not held to this test because
  // it uses the replay address.
  if (!isLive_ && liveModel_->fc_ios_liveurl.value_or("").empty()) return;
  const std::string name = liveModel_->fc_name.value_or("");
  requestStations([name](MediaFMLiveController& page, const std::vector<std::shared_ptr<LiveModel>>& stations) {
    for (const auto& station : stations) {
      if (!station || station->fc_name.value_or("") != name) continue;
      page.liveModel_ = station;
      if (page.isLive_) {
        // A fresh list without the day or the row keeps the programme the page plays.
        if (const Json* programme = station->programmeAt(page.selectCount_, page.selectBigCount_))
          page.contentDic_ = *programme;
      }
    }
    page.palyAudio();
  });
}

void MediaFMLiveController::setPlayImage(const char* name) {
  if (playOrPauseBtn) playOrPauseBtn->setImage(ui::Image::named(name), ui::ControlStateNormal);
}

void MediaFMLiveController::onAudioStop() { setPlayImage(kPauseImage); }

void MediaFMLiveController::onAudioPlay() { setPlayImage(kPlayImage); }

void MediaFMLiveController::onAudioPasuse() { setPlayImage(kPauseImage); }

// The first three errors each fetch the list and play again; later ones are only logged, until
// playOrdPause or a network notice sets the count back to 0.
void MediaFMLiveController::onAudioPlayError(const std::shared_ptr<const media::Error>&) {
  if (errorRestarts_ >= kErrorRestartLimit) {
    foundation::log::error("radio: the stream failed again, no further restart");
    return;
  }
  ++errorRestarts_;
  reStartPlay();
}

void MediaFMLiveController::playOrdPause() {
  errorRestarts_ = 0;
  auto& audio = AudioService::sharedInstance();
  // The state is read before playOrPause changes it, so the disc is halted when a playing stream
  // is about to pause and turned again when one is about to play.
  if (audio.isPlaying()) {
    setPlayImage(kPauseImage);
    pauseSoccer();
  } else {
    setPlayImage(kPlayImage);
    resumeSoccer();
  }
  audio.playOrPause();
}

void MediaFMLiveController::onNetStatusChange(const foundation::Notification& notification) {
  // An object that is not a number counts as -1 and is ignored.
  const int64_t state = notification.object.is_number() ? notification.object.get<int64_t>() : -1;
  if (state == 1 || state == 2) {
    // Clearing the count first gives the restart its full number of tries. A stream that still
    // plays is not cut off, since palyAudio leaves the same address running.
    errorRestarts_ = 0;
    reStartPlay();
  }
}

// The disc is halted first and turns again only if the object holds "key" with the string "1"; any
// other notice leaves it standing.
void MediaFMLiveController::changeAnimation(const foundation::Notification& notification) {
  pauseSoccer();
  const Json& object = notification.object;
  if (object.is_object() && object.contains("key") && object["key"] == "1") resumeSoccer();
}

// ---------------------------------------------------------------------------------------------
// The disc.

void MediaFMLiveController::startAudioDisPlayAnimation() {
  // The picture is a sibling of the disc, not its child, so it does not turn along by itself.
  // Starting, stopping, pausing and resuming each have to treat both layers, or the two fall out
  // of step.
  if (audioDiscView) disc_spin::start(audioDiscView->layer(), disc_spin::kDiscKey);
  if (imageView_) disc_spin::start(imageView_->layer(), disc_spin::kPictureKey);
}

void MediaFMLiveController::stopAudioDisPlayAnimation() {
  if (audioDiscView) disc_spin::stop(audioDiscView->layer(), disc_spin::kDiscKey);
  if (imageView_) disc_spin::stop(imageView_->layer(), disc_spin::kPictureKey);
}

void MediaFMLiveController::pauseSoccer() {
  if (audioDiscView) disc_spin::pauseLayer(audioDiscView->layer());
  if (imageView_) disc_spin::pauseLayer(imageView_->layer());
}

void MediaFMLiveController::resumeSoccer() {
  if (audioDiscView) disc_spin::resumeLayer(audioDiscView->layer());
  if (imageView_) disc_spin::resumeLayer(imageView_->layer());
}

// ---------------------------------------------------------------------------------------------
// Buttons.

void MediaFMLiveController::timingBtnClick() {
  auto sheet = timingView::loadFromNib();
  if (!sheet) return;
  sheet->setTitle(liveModel_ ? liveModel_->fc_name.value_or("") : "");
  sheet->show(false);
}

void MediaFMLiveController::share() {
  // The sheet is loaded once and reused, so its fields are all set again on each tap; one left out
  // would keep its value from the tap before.
  if (!shareModalView_) shareModalView_ = ShareModalView::loadFromNib();
  if (!shareModalView_) return;
  const std::string name = liveModel_ ? liveModel_->fc_name.value_or("") : "";
  shareModalView_->content = name + " 网站：" + (liveModel_ ? liveModel_->fc_ios_liveurl.value_or("") : "");
  shareModalView_->url = liveModel_ ? liveModel_->shareurl.value_or("") : "";
  shareModalView_->title = name;
  shareModalView_->image = nullptr;
  Json statistics = {{"pageName", kSharePageName},
                     {"isPush", false},
                     {"viewTime", std::to_string(static_cast<long>(foundation::now()))},
                     {"istop", false},
                     {"isFromInterest", false},
                     {"isRelation", false},
                     {"source", "2"}};
  // The two ids go in only when they are set, so the statistics carry no empty ones.
  if (!contentid_.empty()) statistics["contentId"] = contentid_;
  if (!catid_.empty()) statistics["catId"] = catid_;
  ShareService::sharedInstance().shareAndStatisticsData(statistics);
  shareModalView_->show(false);
}

void MediaFMLiveController::comment() {
  auto* nav = navigationController();
  if (!nav) return;
  // A user who is logged in goes to the chat whose channel number is the station's fc_id; anyone
  // else gets the login screen, if there is one by that name.
  if (UserService::sharedInstance().isLogin()) {
    auto centre = std::make_shared<ConversationCenterController>();
    const std::string id = liveModel_ ? liveModel_->fc_id.value_or("") : "";
    centre->setChannel(static_cast<int32_t>(foundation::integerValue(id)));
    nav->pushViewController(centre, true);
  } else if (auto login = screenNamed(screen_names::kLogin)) {
    nav->pushViewController(login, true);
  }
}

void MediaFMLiveController::btnClick() {
  auto* nav = navigationController();
  if (!nav) return;
  auto web = std::make_shared<WebController>();
  web->setUrl(liveModel_ ? liveModel_->fc_adurl.value_or("") : "");
  nav->pushViewController(web, true);
}

void MediaFMLiveController::back() { backBtnPre(nullptr); }

// ---------------------------------------------------------------------------------------------
// Appearing and leaving.

void MediaFMLiveController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The page has its own back button, so the navigation bar is hidden on each appearance;
  // viewWillDisappear brings it back for the page that follows.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(0);
  setExtendedLayoutIncludesOpaqueBars(false);
  setModalPresentationCapturesStatusBarAppearance(false);
  startAudioDisPlayAnimation();
  if (AudioService::sharedInstance().isPlaying()) AudioService::sharedInstance().dismissAudioTopGlobalView();
}

void MediaFMLiveController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  auto& audio = AudioService::sharedInstance();
  if (isLive_) {
    if (audio.isPlaying()) {
      // The page gives up the service's calls before the strip takes over, because the audio goes
      // on after the page may be gone.
      audio.setDelegate(nullptr);
      audio.showAudioLiveTopGlobalView(contentDic_, liveModel_, true, true);
    } else {
      audio.dismissAudioTopGlobalView();
    }
  } else if (audio.isPlaying() && liveModel_) {
    // The strip for a live stream needs the station's id, name and path, so without a station it
    // is dismissed even while audio plays.
    audio.setDelegate(nullptr);
    audio.showAudioTopGlobalView(catid_, liveModel_->fc_id.value_or(""), liveModel_->fc_name.value_or(""), true,
                                 liveModel_->full_path.value_or(""));
  } else {
    audio.dismissAudioTopGlobalView();
  }
  stopAudioDisPlayAnimation();
}

TVAPP_INTERFACE_REGISTRATIONS(MediaFMLiveController) {
  // The builder is registered under the name the constructor gives to BaseViewController; both use
  // kInterfaceFile, so they have to change together.
  ui::Nib::registerBuilder(MediaFMLiveController::kInterfaceFile, buildMediaFMLiveController);
  registerScreen<MediaFMLiveController>();
}
