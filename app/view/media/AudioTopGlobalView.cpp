/*
 * Puts up a bar that reflects what the shared audio service is playing and steers it. makeStrip()
 * fills a strip from the given content and show() hosts it in a window; network changes are heard
 * from loading on, remote commands and taps once it is up. The strip holds no player: position,
 * address and playback belong to AudioService, while the strip keeps the identifiers needed to
 * restart the stream or reopen the page. A non-null window_ marks a strip that is up, and strip
 * and window own each other until dismiss() or close() breaks that tie.
 */
#include "view/media/AudioTopGlobalView.h"

#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "service/AudioService.h"
#include "service/RunningServices.h"
#include "service/StatisticsService.h"
#include "view/common/AlertTool.h"
#include "view/common/CustomWindow.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ViewTool.h"
#include "view/media/MediaContentAudioController.h"
#include "view/media/MediaFMLiveController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SideMenuContainerViewController.h"
#include "platform/ui/TextInput.h"

#include <cmath>

namespace {

// reStartPlay() asks the first for the station list and the second for a fresh address of an
// on-demand item.
constexpr const char* kStripRadioAction = "program/radio";
constexpr const char* kStripRefreshAction = "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2";

// The interface file: a dark bar with the play-state picture on the left and the text beside it;
// a tap anywhere on it reopens the page.
ui::Nib::Objects buildAudioTopGlobalView(ui::Responder*) {
  double width = ui::Screen::mainBounds().width();
  auto strip = std::make_shared<AudioTopGlobalView>(ui::Rect(0, 0, width, AudioTopGlobalView::kHeight));
  strip->setBackgroundColor(ui::Color::rgb255(228, 51, 59));
  auto image = std::make_shared<ui::ImageView>(ui::Rect(8, 3, 14, 14));
  image->setImage(ui::Image::named("video_play"));
  // On a screen 375 points wide the text gets 375 - 36 = 339 points from x = 28, so it ends at 367
  // and leaves 8 points free on the right, as the picture has on the left.
  auto label = std::make_shared<ui::Label>(ui::Rect(28, 0, width - 36, AudioTopGlobalView::kHeight));
  label->setFont(ui::Font::systemFont(12));
  label->setTextColor(ui::Color::white());
  strip->addSubview(image);
  strip->addSubview(label);
  // The strip keeps its outlets as weak pointers, so both views have to be subviews already, or
  // they would end with this function.
  strip->setStatusImgView(image);
  strip->setContentLabel(label);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(strip.get(), &AudioTopGlobalView::onDidTouchBack);
  strip->addGestureRecognizer(tap);
  strip->setUserInteractionEnabled(true);
  return {strip};
}

int64_t stripNow() { return static_cast<int64_t>(std::floor(foundation::now())); }

}  // namespace

std::shared_ptr<AudioTopGlobalView> AudioTopGlobalView::loadFromNib() {
  return ui::Nib::loadFirst<AudioTopGlobalView>(kInterfaceFile);
}

// Nothing appears yet: show() reads the title, the replay flag and the station for its text, so
// all fields are filled before the strip is handed out.
std::shared_ptr<NowPlayingStrip> AudioTopGlobalView::makeStrip(const NowPlayingStripContent& content) {
  auto strip = loadFromNib();
  if (!strip) return nullptr;
  strip->setContentId(content.contentId);
  strip->setCatId(content.catId);
  strip->setTitle(content.title);
  strip->setIsLive(content.isLive);
  strip->setFullPath(content.fullPath);
  strip->setLiveModel(content.liveModel);
  strip->setDict(content.dict);
  strip->setHF(content.HF);
  return strip;
}

AudioTopGlobalView::~AudioTopGlobalView() {
  // The handler added in awakeFromNib() captures a bare this, so it must be gone before the object
  // is.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  // A strip that replaced this one keeps the remote commands.
  auto* audio = RunningServices::current().existingAudio();
  if (!audio || !audio->topView()) ui::Application::sharedApplication().endReceivingRemoteControlEvents();
  if (isFirstResponder()) resignFirstResponder();
}

void AudioTopGlobalView::awakeFromNib() {
  ui::View::awakeFromNib();
  // The reported interval starts when the strip is loaded, not when show() runs.
  intoTime_ = stripNow();
  foundation::NotificationCenter::defaultCenter().addObserver(
      NetStatusMonitor::kNetStatusChangeNotification,
      [this](const foundation::Notification& n) { onNetStatusChange(n); }, this);
}

std::string AudioTopGlobalView::displayName() const {
  // A replay without a station gives an empty name rather than falling back to the title.
  if (HF_) return liveModel_ ? liveModel_->fc_name.value_or("") : std::string();
  return title_;
}

void AudioTopGlobalView::show() {
  double width = ui::Screen::mainBounds().width();
  window_ = std::make_shared<CustomWindow>(ui::Rect(0, 0, width, kHeight));
  window_->setWindowLevel(ui::kWindowLevelAlert);
  window_->setBackgroundColor(ui::Color::clear());
  // Starts one bar height above the window, at y = -20, so that the animation to y = 0 slides it
  // down into view.
  setFrame(ui::Rect(0, -kHeight, width, kHeight));
  window_->addSubview(sharedAs<AudioTopGlobalView>());
  window_->makeKeyAndVisible();
  if (auto* label = contentLabel()) label->setText("正在播放：" + displayName());
  auto weak = weakAs<AudioTopGlobalView>();
  ui::View::animate(kSlideDuration, [weak, width] {
    if (auto self = weak.lock()) self->setFrame(ui::Rect(0, 0, width, kHeight));
  });
  configNowPlayingInfoCenter();
  ui::Application::sharedApplication().beginReceivingRemoteControlEvents();
  // The strip takes the remote commands as first responder, but not the typing of a text input
  // being edited in the screen below it.
  if (!dynamic_cast<ui::TextInput*>(ui::Responder::currentFirstResponder())) becomeFirstResponder();
}

void AudioTopGlobalView::dismiss() {
  double width = frame().width();
  auto weak = weakAs<AudioTopGlobalView>();
  ui::View::animate(kSlideDuration, [weak, width] {
    if (auto self = weak.lock()) self->setFrame(ui::Rect(0, -kHeight, width, kHeight));
  });
  // Leaving the window drops the window's hold on the strip, so a caller must keep its own shared
  // pointer across this call, as the remote pause and the tap do.
  removeFromSuperview();
  if (window_) {
    window_->setHidden(true);
    // An empty window_ also tells callers that the strip is already down; they test it so that the
    // statistics are not sent twice.
    window_.reset();
  }
  auto* delegate = ui::Application::sharedApplication().delegate();
  if (auto appWindow = delegate ? delegate->window() : nullptr) appWindow->makeKeyAndVisible();
  // This is the service's playback position with the fraction cut off, 95.7 giving 95, not the
  // time the strip was up; that one follows from intoTime_ and stripNow().
  const auto played = static_cast<int64_t>(AudioService::sharedInstance().currentPlayTime());
  StatisticsService::sharedInstance().actionLiveCast("AudioTopGlobalView", fullPath_ + "_" + title_, intoTime_, "audio",
                                                     contentId_, title_, played, played, intoTime_, stripNow(),
                                                     ViewTool::parentPath(fullPath_), fullPath_);
}

// Unlike dismiss(), this neither animates, nor reports, nor makes the application window key
// again.
void AudioTopGlobalView::close() {
  // The window lets go of the strip as it ends, and leaves the application's list; the strip is
  // not taken out of it by hand, which would ask the application, gone by now, for the editing.
  window_.reset();
}

void AudioTopGlobalView::configNowPlayingInfoCenter() {
  if (!media::NowPlayingInfoCenter::isAvailable()) return;
  auto& audio = AudioService::sharedInstance();
  Json info = Json::object();
  // Uses title_ and not displayName(), so a replay is published under its own title while the bar
  // shows the station's name. An empty title leaves both keys out.
  if (!title_.empty()) {
    info[media::kNowPlayingPropertyAlbumTitle] = title_;
    info[media::kNowPlayingPropertyTitle] = title_;
  }
  info[media::kNowPlayingPropertyPlaybackDuration] = audio.duration();
  info[media::kNowPlayingPropertyElapsedPlaybackTime] = audio.avPlayer() ? audio.currentPlayTime() : 0.0;
  media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(std::move(info));
}

void AudioTopGlobalView::remoteControlReceivedWithEvent(const ui::Event& event) {
  if (event.type != ui::EventType::RemoteControl) return;
  switch (media::remoteControlSubtype(event)) {
    case media::kRemoteControlPlay: AudioService::sharedInstance().playOrPause(); break;
    case media::kRemoteControlPause: {
      // Taking the strip down may release it: keep it alive until the player has quit.
      auto keep = sharedAs<AudioTopGlobalView>();
      // A remote pause ends playback altogether instead of holding it. The player quits last
      // because dismiss() still reads its position for the report.
      AudioService::sharedInstance().dismissAudioTopGlobalView();
      if (window_) dismiss();
      AudioService::sharedInstance().quitPlayer();
      break;
    }
    default: break;
  }
}

void AudioTopGlobalView::onDidTouchBack() {
  // The dismissal at the end may drop the last other owner, and window_ is read after it.
  auto keep = sharedAs<AudioTopGlobalView>();
  ui::ViewControllerRef page;
  // The replay flag is tested first, so it wins over isLive_ when both are set.
  if (HF_) {
    if (auto radio = screenFromInterfaceFile<MediaFMLiveController>()) {
      radio->setLiveModel(liveModel_);
      radio->setContentDic(dict_);
      radio->setIsLive(true);
      // The programme's place in the schedule, so that a restart of the page finds it again.
      if (liveModel_) {
        // A programme is recognised by its start time alone. A match on day 1, row 3 sets
        // selectCount to 1 and selectBigCount to 3; the scan goes on after a match, so the last of
        // several equal starts counts.
        const int64_t start = LiveModel::programmeStart(dict_);
        for (int64_t d = 0; d < liveModel_->programeDayCount(); ++d) {
          const Json& day = liveModel_->programeContent(d);
          for (size_t r = 0; r < day.size(); ++r)
            if (LiveModel::programmeStart(day[r]) == start) {
              radio->setSelectCount(static_cast<int32_t>(d));
              radio->setSelectBigCount(static_cast<int32_t>(r));
            }
        }
      }
      page = radio;
    }
  } else if (isLive_) {
    if (auto radio = screenFromInterfaceFile<MediaFMLiveController>()) {
      radio->setContentid(contentId_);
      page = radio;
    }
  } else if (auto audio = screenFromInterfaceFile<MediaContentAudioController>()) {
    audio->setCatid(catId_);
    audio->setContentid(contentId_);
    audio->setPlayCurrentTime(static_cast<int64_t>(AudioService::sharedInstance().currentPlayTime()));
    page = audio;
  }
  if (page) {
    ui::ViewController* host = ViewTool::getCurrentViewController();
    // The side menu is only a container; the page belongs on the controller in its centre. From
    // there a push is preferred, and presenting is left for a host without a navigation
    // controller.
    if (auto* menu = dynamic_cast<ui::SideMenuContainerViewController*>(host)) host = menu->centerViewController();
    if (auto* nav = dynamic_cast<ui::NavigationController*>(host)) {
      nav->pushViewController(page, true);
    } else if (host && host->navigationController()) {
      host->navigationController()->pushViewController(page, true);
    } else if (host) {
      host->presentViewController(page, true);
    }
  }
  // The strip goes even when no page could be made.
  AudioService::sharedInstance().dismissAudioTopGlobalView();
  if (window_) dismiss();
}

// Changes only picture and text, never the player. The picture stands for the state: playing
// selects video_play, stopped selects video_pause.
void AudioTopGlobalView::showState(bool playing) {
  if (auto* image = statusImgView()) image->setImage(ui::Image::named(playing ? "video_play" : "video_pause"));
  if (auto* label = contentLabel()) label->setText((playing ? "正在播放：" : "停止播放：") + displayName());
}

void AudioTopGlobalView::onNetStatusChange(const foundation::Notification& notification) {
  // A notification without a number becomes -1, which is neither 1 nor 2, and so shows the strip
  // as stopped.
  const int64_t state = notification.object.is_number() ? notification.object.get<int64_t>() : -1;
  if (state == 1 || state == 2)
    reStartPlay();
  else
    showState(false);
}

void AudioTopGlobalView::reStartPlay() {
  auto weak = weakAs<AudioTopGlobalView>();
  // A replay reaches the station list only if isLive_ is set too; with HF_ alone it would take the
  // on-demand request below.
  if (isLive_) {
    FunService::sharedInstance().requestWithInfo(
        Json(), kStripRadioAction, "POST",
        [weak](const ResponseModel& response) {
          auto self = weak.lock();
          // The reply may arrive after the strip is gone; then the player is left alone.
          if (!self) return;
          if (response.code() != 0) {
            self->showState(false);
            return;
          }
          const Json& data = response.data();
          if (!data.is_object() || !data.contains("lists") || !data["lists"].is_array()) return;
          auto& audio = AudioService::sharedInstance();
          for (const auto& station : modelsFromArray<LiveModel>(data["lists"])) {
            if (!station) continue;
            std::string address;
            if (self->HF_) {
              // A replay has no station id: the station by its name, the programme's window.
              if (!self->liveModel_ || station->fc_name.value_or("") != self->liveModel_->fc_name.value_or(""))
                continue;
              // Keeps the fresh station, so a later tap opens the page with it.
              self->liveModel_ = station;
              address = MediaFMLiveController::replayAddress(station->fc_ios_replayurl.value_or(""),
                                                             LiveModel::programmeStart(self->dict_),
                                                             LiveModel::programmeEnd(self->dict_));
            } else {
              // For a live station contentId_ has to hold the station's id. If no entry matches,
              // player and strip stay as they are.
              if (station->fc_id.value_or("") != self->contentId_) continue;
              address = station->fc_ios_liveurl.value_or("");
            }
            // Keep this order: the old player quits, the new address is set, and playOrPause()
            // comes last to work from it.
            audio.quitPlayer();
            audio.setURL(address);
            audio.playOrPause();
            self->showState(true);
          }
        },
        [weak](const std::string& error) {
          AlertTool::showMessage(error);
          if (auto self = weak.lock()) self->showState(false);
        });
    return;
  }
  // The service's present address is sent and the reply's "url" takes its place. A non-zero code
  // changes nothing, and a failed request only shows its message.
  MobService::sharedInstance().requestWithInfo(
      {{"videourl", AudioService::sharedInstance().URL()}}, kStripRefreshAction, "POST",
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self || response.code() != 0) return;
        auto& audio = AudioService::sharedInstance();
        audio.quitPlayer();
        audio.setURL(foundation::jsonString(response.data(), "url"));
        audio.playOrPause();
        self->showState(true);
      },
      [](const std::string& error) { AlertTool::showMessage(error); });
}

TVAPP_INTERFACE_REGISTRATIONS(AudioTopGlobalView) {
  // loadFromNib() looks the builder up under this same name; without the entry makeStrip() returns
  // null.
  ui::Nib::registerBuilder(AudioTopGlobalView::kInterfaceFile, buildAudioTopGlobalView);
}
