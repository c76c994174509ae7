/*
 * Films a video in segments and joins them into one MP4. The first press of the capture button
 * runs a countdown; after that, presses start and stop segments, each written to the working
 * folder as a numbered movie and a sound file. Finishing, or reaching the time limit, leads
 * through saveAllVideo and mixVideoAndAudio to an export, whose answer returns to the main queue
 * in exportFinished, which makes a thumbnail and hands the result to the delegate. The flags
 * isRecording_, isCompress_, joinWhenWritten_ and isJoining_ say which of these stages is running,
 * so their order of change matters.
 */
#include "view/upload/VideoRecordingViewController.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/MD5AdditionTolve.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/models/upload/VideoInfo.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenRegistration.h"
#include "view/upload/LibraryService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/media/Composition.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace video_recording {
namespace {

constexpr double kToolButton = 40;
constexpr double kCaptureSize = 60;
constexpr double kEndButtonSize = 49;
constexpr double kStripHeight = 40;
constexpr double kTrackHeight = 1.5;
constexpr double kMarkerSize = 20;
constexpr double kDimmedAlpha = 0.6;
constexpr double kToggleDuration = 0.2;
constexpr double kLandscapeStripWidth = 53;
constexpr const char* kCaptureImage = "video_capture_button";
constexpr const char* kCaptureStopImage = "video_capture_stop_button";
// The picture shown while the flash is on; kFlashOffImage is shown while it is off.
constexpr const char* kFlashOnImage = "video_flash_close";
constexpr const char* kFlashOffImage = "video_flash_open";
// The picture the toggle button carries while the screen is in landscape; kToPortraitImage is
// carried in portrait, which is how the recorder opens.
constexpr const char* kToLandscapeImage = "video_screen_switch_hs";
constexpr const char* kToPortraitImage = "video_screen_switch_sh";

// The pattern must take exactly one int. Longer results are cut to 95 bytes.
std::string format(const char* pattern, int value) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::shared_ptr<ui::Button> imageButton(const ui::Rect& frame, const std::string& image) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setImage(ui::Image::named(image), ui::ControlStateNormal);
  return button;
}

std::shared_ptr<ui::Label> whiteLabel(const ui::Rect& frame, const std::string& text, ui::TextAlignment alignment) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setTextColor(ui::Color::white());
  label->setFont(ui::Font::systemFont(12));
  label->setTextAlignment(alignment);
  return label;
}

// Builds the whole screen from the screen size and, when the owner is the recorder, fills its
// outlets and connects the buttons. For another owner the views come back unconnected. The tool
// bars are siblings of the content view, so turning the content in toggleAspectOrRatio does not
// turn them with it.
ui::Nib::Objects buildRecorder(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  // Must give the same value as previewTop, which places the live picture and, later, the notice.
  const double top = DeviceResolution::currentResolution() == 1 ? 124 : 174;
  // The picture window is 4:3. On a screen 320 wide it is 240 high, so with a top of 174 it ends
  // at 414.
  const double windowBottom = top + 0.75 * w;
  // On a screen of 320 by 480 with a top of 124 the window ends at 364 and leaves 116, so the
  // panel is set to 120 and runs 4 points past the edge.
  const double panelHeight = std::max(120.0, h - windowBottom);

  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::black());
  auto content = std::make_shared<ui::View>(ui::Rect(0, 0, w, h));
  content->setBackgroundColor(ui::Color::black());
  root->addSubview(content);

  auto topView = std::make_shared<ui::View>(ui::Rect(0, 0, w, 64));
  auto flash = imageButton(ui::Rect(10, 12, kToolButton, kToolButton), kFlashOffImage);
  auto swap = imageButton(ui::Rect(w - 100, 12, kToolButton, kToolButton), "video_camera_switch");
  auto toggle = imageButton(ui::Rect(w - 50, 12, kToolButton, kToolButton), kToPortraitImage);
  for (const auto& b : {flash, swap, toggle}) topView->addSubview(b);
  root->addSubview(topView);

  // Lies over the lowest 30 points of the picture window; the countdowns show and hide it.
  auto notice = std::make_shared<ui::Label>(ui::Rect(0, windowBottom - 30, w, 30));
  notice->setTextColor(ui::Color::white());
  notice->setFont(ui::Font::boldSystemFont(18));
  notice->setTextAlignment(ui::TextAlignment::Center);
  notice->setHidden(true);
  root->addSubview(notice);

  auto tools = std::make_shared<ui::View>(ui::Rect(0, windowBottom, w, panelHeight));
  tools->setBackgroundColor(ui::Color::black());
  auto strip = std::make_shared<ui::View>(ui::Rect(10, 5, w - 20, kStripHeight));
  auto track = std::make_shared<ui::View>(ui::Rect(0, 6, w - 20, kTrackHeight));
  track->setBackgroundColor(ui::Color(0.4, 0.4, 0.4, 1));
  // Starts with no width; recordingSecondAdd widens it as time is recorded.
  auto bar = std::make_shared<ui::View>(ui::Rect(0, 0, 0, kTrackHeight));
  bar->setBackgroundColor(ui::Color(1, 0, 0, 1));
  track->addSubview(bar);
  strip->addSubview(track);
  // The three labels are set from right to left, each ending where the next begins. With a width
  // of 320 they start at 230, 190 and 150.
  auto total = whiteLabel(ui::Rect(w - 20 - 20 - 50, 14, 50, 16), "/120秒", ui::TextAlignment::Right);
  auto count = whiteLabel(ui::Rect(w - 20 - 20 - 50 - 40, 14, 40, 16), "0", ui::TextAlignment::Right);
  auto gong = whiteLabel(ui::Rect(w - 20 - 20 - 50 - 40 - 40, 14, 40, 16), "已录", ui::TextAlignment::Right);
  for (const auto& l : {total, count, gong}) strip->addSubview(l);
  tools->addSubview(strip);
  // The buttons are centred 20 points below the panel's middle, which leaves room for the progress
  // strip above them.
  const double middle = panelHeight / 2 + 20;
  auto ring = std::make_shared<ui::ImageView>(ui::Rect(w / 2 - 40, middle - 40, 80, 80));
  ring->setImage(ui::Image::named("video_record_ring"));
  tools->addSubview(ring);
  auto capture = std::make_shared<ui::Button>(
      ui::Rect((w - kCaptureSize) / 2, middle - kCaptureSize / 2, kCaptureSize, kCaptureSize));
  capture->setBackgroundImage(ui::Image::named(kCaptureImage), ui::ControlStateNormal);
  auto finish =
      imageButton(ui::Rect(w - 66, middle - kEndButtonSize / 2, kEndButtonSize, kEndButtonSize), "video_record_finish");
  auto backBtn =
      imageButton(ui::Rect(17, middle - kEndButtonSize / 2, kEndButtonSize, kEndButtonSize), "video_record_back");
  auto preview = std::make_shared<ui::ImageView>(
      ui::Rect(17 + kEndButtonSize + 12, middle - kEndButtonSize / 2, kEndButtonSize, kEndButtonSize));
  preview->setContentMode(ui::ContentMode::ScaleAspectFill);
  preview->setClipsToBounds(true);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{capture, finish, backBtn, preview})
    tools->addSubview(v);
  root->addSubview(tools);

  if (auto* page = dynamic_cast<VideoRecordingViewController*>(owner)) {
    page->contentView = content;
    page->topView = topView;
    page->flashBtn = flash;
    page->swipBtn = swap;
    page->toggleBtn = toggle;
    page->noticeLabel = notice;
    page->videoToolView = tools;
    page->progressCollView = strip;
    page->jinDuBG = track;
    page->progressView = bar;
    page->timeCountLabel = count;
    page->gongTimeLable = gong;
    page->timeTS = total;
    page->videoBG = ring;
    page->captureBtn = capture;
    page->finishBtn = finish;
    page->backVideoBtn = backBtn;
    page->previewImageView = preview;
    using P = VideoRecordingViewController;
    capture->addTarget(page, &P::didCaptureButton, ui::ControlEventTouchUpInside);
    finish->addTarget(page, &P::didTouchFinishBtn, ui::ControlEventTouchUpInside);
    backBtn->addTarget(page, &P::back, ui::ControlEventTouchUpInside);
    flash->addTarget(page, &P::flashChange, ui::ControlEventTouchUpInside);
    swap->addTarget(page, &P::swapFrontAndBackCamera, ui::ControlEventTouchUpInside);
    toggle->addTarget(page, &P::toggleAspectOrRatio, ui::ControlEventTouchUpInside);
  }
  return {root};
}

// Until the submission editor receives recordings, a recorder the shell opens hands its result to
// the log, so that it goes through the whole hand-off (the screen leaves, the album gets a copy).
class LoggedRecording final : public VideoRecordDelegate {
 public:
  void videoInfo(const std::shared_ptr<VideoInfo>& info) override {
    foundation::log::info("videoInfo: " + info->videoPath().value_or("") + " " + info->videoImagePath().value_or("") +
                          " " + std::to_string(info->size()) + " bytes");
  }
};

// The segment number of a name "tmp_<n>.mp4"; none for other names.
std::optional<long long> segmentNumber(const std::string& name) {
  constexpr std::string_view head = "tmp_", tail = ".mp4";
  // The name must be longer than head and tail together, so at least one character is left for the
  // number. The joined movie, named after its folder, and the ".wav" files do not match, which
  // keeps them out of the join.
  if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return std::nullopt;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  // At most nine digits are accepted, so stoll cannot overflow. "tmp_12.mp4" leaves "12" and gives
  // 12.
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(digits);
}

}  // namespace
}  // namespace video_recording

using namespace video_recording;

VideoRecordingViewController::VideoRecordingViewController() : BaseViewController(kInterfaceFile) {}

// Ends everything that could go on working for a screen that is gone: both repeating timers, the
// observers registered under this address, and the capture session.
VideoRecordingViewController::~VideoRecordingViewController() {
  if (recordTimer_) recordTimer_->invalidate();
  recordTimer_.reset();
  if (noticeTimer_) noticeTimer_->invalidate();
  noticeTimer_.reset();
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  if (session_) session_->stopRunning();
}

double VideoRecordingViewController::previewTop() { return DeviceResolution::currentResolution() == 1 ? 124 : 174; }

// --- Loading -------------------------------------------------------------------------------------

void VideoRecordingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The folder path must be set before setupVideoDirectory uses it. setup comes before setupVideo,
  // so the observer for camera errors is in place when the first session is made.
  tmpPath_ = videoDirectory();
  setupVideoDirectory();
  setup();
  setupTool();
  setupVideo();
}

// Names the folder by the MD5 of the present time in microseconds, or by the plain digits if no
// MD5 is returned. The path is computed once per load and kept in tmpPath_, as a second call would
// give another folder.
std::string VideoRecordingViewController::videoDirectory() const {
  const auto micros = static_cast<int64_t>(foundation::Clock::current().now() * 1000 * 1000);
  // The decimal text of the microseconds, as "%lld" writes it.
  const std::string text = std::to_string(micros);
  const std::string base = foundation::paths::join(ShotService::getFilePath(""), kVideoDirectoryName);
  return foundation::paths::join(base, stringFromMD5(text).value_or(text));
}

// Empties the folder if it is already there, so that old segments cannot join a new recording. It
// does not create the folder; the first press of the capture button does.
void VideoRecordingViewController::setupVideoDirectory() {
  std::error_code ec;
  if (!std::filesystem::is_directory(tmpPath_, ec)) return;
  for (const auto& entry : std::filesystem::directory_iterator(tmpPath_, ec))
    std::filesystem::remove_all(entry.path(), ec);
}

void VideoRecordingViewController::setup() {
  isOpenFlash_ = false;
  isBackCamera_ = true;
  isFullScreen_ = false;
  isCanRecord_ = false;
  endNoticeSecond_ = kEndNoticeFrom;
  startNoticeSecond_ = kStartNoticeFrom;
  // The observers hold the screen weakly, so being subscribed does not keep it alive.
  std::weak_ptr<VideoRecordingViewController> weak = sharedAs<VideoRecordingViewController>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kAppBackgroundNotification,
      [weak](const foundation::Notification&) {
        // Going to the background ends the running segment as a press would; segments already
        // filmed stay available for joining.
        if (auto self = weak.lock()) self->stopRecording();
      },
      this);
  // The camera could not be opened, or went away: a recording ends with what was filmed, and the
  // person reads why.
  foundation::NotificationCenter::defaultCenter().addObserver(
      media::kCaptureSessionRuntimeErrorNotification,
      [weak](const foundation::Notification& note) {
        auto self = weak.lock();
        // A camera swap replaces the session, so an error from an earlier one is ignored.
        if (!self || !self->session_ || note.sender != self->session_.get()) return;
        // Decides what closing the alert does. With nothing filmed, the tag makes the alert's
        // dismissal leave the screen; otherwise the screen stays, so the segments can still be
        // finished.
        const bool filmed = self->isRecording_ || !self->videoPageArray_.empty();
        self->stopRecording();
        self->showAlert(kCameraDeniedText, filmed ? kCameraLostAlertTag : kCameraAlertTag);
      },
      this);
}

void VideoRecordingViewController::setupTool() {
  second_ = 0;
  totalSecond_ = 0;
  isRecording_ = false;
  // Points of the bar per recorded second: a track 300 wide and a limit of 120 seconds would give
  // 2.5. Without a track the bar stays at no width.
  progressValue_ = jinDuBG ? jinDuBG->frame().width() / kMaxSeconds : 0;
  videoPageArray_.clear();
  if (progressView) progressView->setBackgroundColor(ui::Color(1, 0, 0, 1));
}

// Makes the audio recorder, session, inputs, preview and movie output, both on loading and after
// each camera swap. It does not start the session: viewWillAppear does that the first time, and
// the swap does it itself.
void VideoRecordingViewController::setupVideo() {
  audioRecorder_ = std::make_shared<AudioRecorder>();
  audioRecorder_->setRecordEncoding(AudioRecorder::ENC_PCM);
  // A camera swap makes a new session: the old one and its picture go.
  if (session_) session_->stopRunning();
  if (livePreView_) livePreView_->removeFromSuperview();
  session_ = std::make_shared<media::CaptureSession>();
  session_->setSessionPreset(media::kCaptureSessionPreset640x480);
  // A camera chosen by a swap wins; before any swap videoDevice_ is empty and the default one is
  // used.
  auto camera = videoDevice_ ? videoDevice_ : media::CaptureDevice::defaultDeviceWithMediaType(media::MediaType::Video);
  auto microphone = media::CaptureDevice::defaultDeviceWithMediaType(media::MediaType::Audio);
  // A device must be locked before its settings change. If the lock is refused, the camera is used
  // with the settings it has.
  if (camera && camera->lockForConfiguration()) {
    if (camera->isFocusModeSupported(media::FocusMode::ContinuousAutoFocus))
      camera->setFocusMode(media::FocusMode::ContinuousAutoFocus);
    if (camera->isExposureModeSupported(media::ExposureMode::ContinuousAutoExposure))
      camera->setExposureMode(media::ExposureMode::ContinuousAutoExposure);
    camera->unlockForConfiguration();
  }
  for (const auto& device : {camera, microphone}) {
    auto made = media::CaptureDeviceInput::deviceInputWithDevice(device);
    // A device that gives no input is logged and left out, and the session goes on with the other
    // one.
    if (made.input)
      session_->addInput(made.input);
    else
      foundation::log::info(made.error);
  }
  // Done before the permission check, so livePreView_ and captureOutput_ exist even when the
  // camera is denied.
  embedPreviewInView();

  const auto status = media::CaptureDevice::authorizationStatusForMediaType(media::MediaType::Video);
  // The alert's tag makes its dismissal leave the screen, so the microphone is not asked for as
  // well.
  if (status == media::AuthorizationStatus::Restricted || status == media::AuthorizationStatus::Denied) {
    showAlert(kCameraDeniedText, kCameraAlertTag);
    return;
  }
  std::weak_ptr<VideoRecordingViewController> weak = sharedAs<VideoRecordingViewController>();
  auto poster = foundation::RunLoop::main().poster();
  media::CaptureDevice::requestAccessForMediaType(media::MediaType::Audio, [weak, poster](bool granted) {
    if (granted) return;
    // The answer comes on another queue; the screen is only touched on the main one.
    poster.post([weak] {
      if (auto self = weak.lock()) self->showAlert(kMicrophoneDeniedText, kMicrophoneAlertTag);
    });
  });
}

// Puts the live picture into the content view, where it turns along with it, and gives the session
// its movie output. It sets no orientation and assumes the portrait layout.
void VideoRecordingViewController::embedPreviewInView() {
  livePreView_ = std::make_shared<media::CaptureVideoPreviewView>(session_);
  livePreView_->setVideoGravity(media::LayerVideoGravity::ResizeAspectFill);
  const double w = ui::Screen::mainBounds().width();
  // The picture is as high as the whole view; the tool panel, brought to the front below, covers
  // what lies under the window.
  livePreView_->setFrame(ui::Rect(0, previewTop(), w, view() ? view()->bounds().height() : 0));
  if (contentView) contentView->addSubview(livePreView_);
  if (view()) {
    if (noticeLabel) view()->bringSubviewToFront(noticeLabel.get());
    // Raised after the notice, so the panel is the topmost of the two.
    if (videoToolView) view()->bringSubviewToFront(videoToolView.get());
  }
  captureOutput_ = std::make_shared<media::MovieFileOutput>();
  session_->addOutput(captureOutput_);
}

void VideoRecordingViewController::showAlert(const std::string& text, int64_t tag) {
  // The screen passes itself as the delegate, so the tag comes back in
  // alertViewDidDismissWithButtonIndex and picks the action there.
  AlertTool::showMessage(text, sharedAs<VideoRecordingViewController>(), static_cast<int32_t>(tag), {"好的"});
}

// --- Appearance ----------------------------------------------------------------------------------

void VideoRecordingViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  auto& app = ui::Application::sharedApplication();
  app.setStatusBarHidden(true);
  setEdgesForExtendedLayout(0);
  if (session_) session_->startRunning();
  // Keeps the device from going to sleep while someone films without touching the screen;
  // viewWillDisappear turns this back, along with the two bars.
  app.setIdleTimerDisabled(true);
}

void VideoRecordingViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  auto& app = ui::Application::sharedApplication();
  app.setStatusBarHidden(false);
  if (session_) session_->stopRunning();
  app.setIdleTimerDisabled(false);
}

// --- Recording -----------------------------------------------------------------------------------

void VideoRecordingViewController::setEndButtonsEnabled(bool enabled) {
  // Finish and back are dimmed and blocked while a segment is being filmed, so that neither can
  // run into an open file.
  for (auto* button : {finishBtn.get(), backVideoBtn.get()}) {
    if (!button) continue;
    button->setUserInteractionEnabled(enabled);
    button->setAlpha(enabled ? 1.0 : kDimmedAlpha);
  }
}

// One entry for three actions: it starts the countdown, starts a segment, or ends the running one,
// depending on isCanRecord_ and isRecording_. startNotice and stopRecording call it too, so it
// must not rely on a real press.
void VideoRecordingViewController::didCaptureButton(ui::Control*) {
  // Nowhere to write: the press does nothing.
  if (!isRecording_ && !foundation::paths::createDirectories(tmpPath_)) {
    foundation::log::error("the recorder's working folder cannot be made: " + tmpPath_);
    return;
  }
  // From the first press on, orientation and camera stay as they are. The segments are later
  // joined with one render size and one transform, so they have to be filmed alike.
  if (toggleBtn) toggleBtn->setEnabled(false);
  if (swipBtn) swipBtn->setEnabled(false);
  std::weak_ptr<VideoRecordingViewController> weak = sharedAs<VideoRecordingViewController>();
  // isCanRecord_ is cleared in setup and set at the end of the countdown, so the countdown runs
  // before the first segment and not before later ones.
  if (!isCanRecord_) {
    // Further presses during the countdown find the timer and do nothing.
    if (!noticeTimer_) {
      noticeTimer_ = foundation::RunLoop::main().scheduleTimer(kNoticeTick, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->startNotice();
      });
      // Fired at once so that the first number shows without a tick's delay. The timer is stored
      // before that, since startNotice works on noticeTimer_.
      noticeTimer_->fire();
    }
    return;
  }
  if (!isRecording_) {
    if (captureBtn) {
      captureBtn->setBackgroundImage(ui::Image::named(kCaptureStopImage), ui::ControlStateNormal);
      captureBtn->setHighlighted(true);
    }
    if (recordTimer_) recordTimer_->invalidate();
    recordTimer_ = foundation::RunLoop::main().scheduleTimer(kRecordTick, true, [weak](foundation::Timer&) {
      if (auto self = weak.lock()) self->recordingSecondAdd();
    });
    // The first tick is counted immediately, so second_ and totalSecond_ stand one tick ahead from
    // the start.
    recordTimer_->fire();
    setEndButtonsEnabled(false);
    if (!std::filesystem::is_directory(tmpPath_) && foundation::paths::createDirectories(tmpPath_))
      foundation::log::info("文件夹创建成功");
    // The count of ended segments numbers the next one: after two segments the files are
    // "tmp_2.mp4" and "tmp_2.wav". mixVideoAndAudio finds the sound by this shared number.
    const auto n = static_cast<int>(videoPageArray_.size());
    char movie[32], sound[32];
    std::snprintf(movie, sizeof movie, "/tmp_%d.mp4", n);
    std::snprintf(sound, sizeof sound, "/tmp_%d.wav", n);
    // The movie output takes a file URL, the audio recorder a plain path. stopRecording also reads
    // a filled saveLocationURL_ as a sign that something was started.
    saveLocationURL_ = "file://" + tmpPath_ + movie;
    audioRecorder_->startRecording(tmpPath_ + sound);
    captureOutput_->startRecordingToOutputFileURL(saveLocationURL_, sharedAs<VideoRecordingViewController>());
    // While this is true, a written file is just one more segment; recordingSecondAdd clears it at
    // the time limit to have everything joined.
    isCompress_ = true;
    isRecording_ = true;
    return;
  }
  if (noticeLabel && !noticeLabel->isHidden()) noticeLabel->setHidden(true);
  if (captureBtn) {
    captureBtn->setBackgroundImage(ui::Image::named(kCaptureImage), ui::ControlStateNormal);
    captureBtn->setHighlighted(false);
  }
  // Keeps the length of the ended segment. The size of this list numbers the next files and gives
  // the marker below its tag.
  videoPageArray_.push_back(second_);
  second_ = 0;
  // The marker sits at the present end of the bar: 10 seconds at 2.5 points each would place it at
  // 25.
  auto marker = std::make_shared<ui::View>(ui::Rect(progressValue_ * totalSecond_, 0, kMarkerSize, kMarkerSize));
  marker->setBackgroundColor(ui::Color::clear());
  // Tags run from 1, which is where resetVideoToolView starts looking; 0 is the tag views have by
  // default.
  marker->setTag(static_cast<int64_t>(videoPageArray_.size()));
  auto dot = std::make_shared<ui::View>(ui::Rect(0, 0, 2, 2));
  dot->setBackgroundColor(ui::Color::white());
  marker->addSubview(dot);
  if (progressView) progressView->addSubview(marker);
  setEndButtonsEnabled(true);
  if (recordTimer_) recordTimer_->invalidate();
  if (isCompress_) {
    audioRecorder_->stopRecording();
    // The file is not finished when this returns. The output reports it later through
    // captureOutputDidFinishRecordingToOutputFileAtURL, and until then saveAllVideo may find it
    // pending.
    captureOutput_->stopRecording();
  }
  isRecording_ = false;
}

// Called once per tick. Starting from 3 it would show 3, 2 and 1, and the fourth call would begin
// the recording.
void VideoRecordingViewController::startNotice() {
  if (startNoticeSecond_ > 0) {
    if (noticeLabel) {
      noticeLabel->setHidden(false);
      noticeLabel->setText(format(kStartNoticeFormat, startNoticeSecond_));
    }
    --startNoticeSecond_;
    return;
  }
  if (noticeLabel) noticeLabel->setHidden(true);
  startNoticeSecond_ = kStartNoticeFrom;
  if (noticeTimer_) noticeTimer_->invalidate();
  // The pointer must be emptied, as endNotice shares it and recordingSecondAdd starts that
  // countdown when it is null.
  noticeTimer_.reset();
  // Must be set before the call below, which would otherwise start a new countdown instead of a
  // segment.
  isCanRecord_ = true;
  didCaptureButton(captureBtn.get());
}

// Counts down like startNotice but stops nothing itself; recordingSecondAdd ends the recording at
// the limit.
void VideoRecordingViewController::endNotice() {
  if (endNoticeSecond_ > 0) {
    if (noticeLabel) {
      noticeLabel->setHidden(false);
      noticeLabel->setText(format(kEndNoticeFormat, endNoticeSecond_));
    }
    --endNoticeSecond_;
    return;
  }
  if (noticeLabel) noticeLabel->setHidden(true);
  endNoticeSecond_ = kEndNoticeFrom;
  if (noticeTimer_) noticeTimer_->invalidate();
  noticeTimer_.reset();
}

// Runs on each tick of the recording. second_ measures the current segment and totalSecond_ all
// segments together, so the limit applies to their sum.
void VideoRecordingViewController::recordingSecondAdd() {
  if (totalSecond_ < kMaxSeconds) {
    second_ += kRecordTick;
    totalSecond_ += kRecordTick;
    if (progressView) {
      ui::Rect frame = progressView->frame();
      frame.size.width = progressValue_ * totalSecond_;
      progressView->setFrame(frame);
    }
    char whole[32];
    // Rounds to the nearest whole second instead of cutting: 9.6 shows as 10.
    std::snprintf(whole, sizeof whole, "%.f", totalSecond_);
    const int seconds = std::atoi(whole);
    if (timeCountLabel) timeCountLabel->setText(std::to_string(seconds));
    // Several ticks can round to the same second; the check for a running timer keeps the
    // countdown from being started again by each of them.
    if (seconds == kEndNoticeSecond && !noticeTimer_) {
      std::weak_ptr<VideoRecordingViewController> weak = sharedAs<VideoRecordingViewController>();
      noticeTimer_ = foundation::RunLoop::main().scheduleTimer(kNoticeTick, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->endNotice();
      });
      noticeTimer_->fire();
    }
    return;
  }
  totalSecond_ = 0;
  second_ = 0;
  if (recordTimer_) recordTimer_->invalidate();
  // Has to be cleared before the output is stopped, because the callback for the written file
  // reads it to decide whether to join all segments.
  isCompress_ = false;
  audioRecorder_->stopRecording();
  captureOutput_->stopRecording();
  if (captureBtn) captureBtn->setBackgroundImage(ui::Image::named(kCaptureImage), ui::ControlStateNormal);
  isRecording_ = false;
}

void VideoRecordingViewController::stopRecording() {
  // The check for a running recording makes the simulated press an ending one. Without it, the
  // call could begin a countdown or a new segment.
  if (!saveLocationURL_.empty() && isRecording_) didCaptureButton(captureBtn.get());
}

// Arrives when a segment's file has been closed. It goes on to the join in two cases: the time
// limit ended the recording, or finishing was asked for while this file was still being written.
void VideoRecordingViewController::captureOutputDidFinishRecordingToOutputFileAtURL(media::MovieFileOutput&,
                                                                                    const std::string&,
                                                                                    const std::string& error) {
  foundation::log::info(error.empty() ? "(null)" : error);
  if (!isCompress_ || joinWhenWritten_) {
    // Cleared first, since saveAllVideo sets it again if another file is still pending.
    joinWhenWritten_ = false;
    saveAllVideo();
  }
}

// --- Tools ---------------------------------------------------------------------------------------

void VideoRecordingViewController::flashChange(ui::Control*) {
  auto camera = session_ ? session_->videoDevice() : nullptr;
  // isOpenFlash_ holds the state before the press and is flipped at the end. The button's picture
  // follows the press even when the camera has no torch.
  if (isOpenFlash_) {
    foundation::log::info("Off");
    if (session_) session_->beginConfiguration();
    if (camera && camera->lockForConfiguration()) {
      if (camera->torchMode() == media::TorchMode::On) {
        camera->setTorchMode(media::TorchMode::Off);
        camera->setFlashMode(media::FlashMode::Off);
      }
      camera->unlockForConfiguration();
    }
    if (session_) {
      session_->commitConfiguration();
      if (!session_->isRunning()) session_->startRunning();
    }
    if (flashBtn) flashBtn->setImage(ui::Image::named(kFlashOffImage), ui::ControlStateNormal);
  } else {
    if (camera && camera->hasTorch() && camera->hasFlash() && camera->torchMode() == media::TorchMode::Off) {
      // session_ needs no check here: a camera was found, and it came from the session.
      session_->beginConfiguration();
      if (camera->lockForConfiguration()) {
        camera->setTorchMode(media::TorchMode::On);
        camera->setFlashMode(media::FlashMode::On);
        camera->unlockForConfiguration();
      }
      session_->commitConfiguration();
    }
    if (session_ && !session_->isRunning()) session_->startRunning();
    if (flashBtn) flashBtn->setImage(ui::Image::named(kFlashOnImage), ui::ControlStateNormal);
  }
  isOpenFlash_ = !isOpenFlash_;
}

void VideoRecordingViewController::swapFrontAndBackCamera(ui::Control*) {
  auto devices = media::CaptureDevice::devicesWithMediaType(media::MediaType::Video);
  // Switching makes sense between exactly one pair of cameras; any other count ends in a message.
  if (devices.size() != 2) {
    AlertTool::showMessage(kNoTwoCamerasText);
    return;
  }
  const auto wanted = isBackCamera_ ? media::CaptureDevicePosition::Front : media::CaptureDevicePosition::Back;
  for (const auto& device : devices)
    if (device->position() == wanted) videoDevice_ = device;
  isBackCamera_ = !isBackCamera_;
  // Rebuilds the session around the chosen camera. The new session is not running yet, hence the
  // start that follows.
  setupVideo();
  session_->startRunning();
}

// Switches between the portrait and landscape layouts by turning and resizing the views. The
// animated part moves the views; its completion puts the progress strip in its final place, since
// that changes parent on the way.
void VideoRecordingViewController::toggleAspectOrRatio(ui::Control*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width(), h = screen.height();
  const bool toLandscape = !isFullScreen_;
  const auto orientation = toLandscape ? media::VideoOrientation::LandscapeRight : media::VideoOrientation::Portrait;
  // A swap lays out the new preview for portrait and sets no orientation, so it is not offered in
  // landscape.
  if (swipBtn) swipBtn->setEnabled(!toLandscape);
  // Preview and movie output each have their own connection, and both must be told, or the file
  // would differ from what was seen.
  if (livePreView_) livePreView_->connection()->setVideoOrientation(orientation);
  if (captureOutput_)
    captureOutput_->connectionWithMediaType(media::MediaType::Video)->setVideoOrientation(orientation);
  // In landscape the picture fills the area behind the panel, so the panel turns clear to let it
  // through.
  if (videoToolView) videoToolView->setBackgroundColor(toLandscape ? ui::Color::clear() : ui::Color::black());
  if (toLandscape && view() && topView) view()->bringSubviewToFront(topView.get());
  if (toggleBtn)
    toggleBtn->setImage(ui::Image::named(toLandscape ? kToLandscapeImage : kToPortraitImage), ui::ControlStateNormal);
  const ui::AffineTransform turn =
      toLandscape ? ui::AffineTransform::rotation(std::numbers::pi / 2) : ui::AffineTransform::identity();
  const double top = previewTop();
  std::weak_ptr<VideoRecordingViewController> weak = sharedAs<VideoRecordingViewController>();
  ui::View::animate(
      kToggleDuration,
      [this, turn, toLandscape, w, h, top] {
        for (auto* v : std::initializer_list<ui::View*>{toggleBtn.get(), flashBtn.get(), swipBtn.get(),
                                                        backVideoBtn.get(), captureBtn.get(), finishBtn.get()})
          if (v) v->setTransform(turn);
        if (progressCollView) {
          // Hidden while it changes parent and size; the completion shows it again.
          progressCollView->setHidden(true);
          progressCollView->removeFromSuperview();
          if (toLandscape && view())
            view()->addSubview(progressCollView);
          else if (videoToolView)
            videoToolView->addSubview(progressCollView);
          progressCollView->setFrame(toLandscape ? ui::Rect(0, 10, 40, h) : ui::Rect(10, 5, w - 20, kStripHeight));
        }
        if (contentView) {
          contentView->setTransform(turn);
          // Turned, the content is the screen on its side: as wide as the screen is high.
          contentView->setBounds(toLandscape ? ui::Rect(0, 0, h, w) : ui::Rect(0, 0, w, h));
          // Bounds and centre are used because a view's frame is not meaningful while it carries a
          // rotation.
          contentView->setCenter(ui::Point(w / 2, h / 2));
        }
        if (videoBG) videoBG->setBackgroundColor(toLandscape ? std::optional(ui::Color(0, 0, 0, 0.5)) : std::nullopt);
        if (topView) topView->setBackgroundColor(toLandscape ? std::optional(ui::Color(0, 0, 0, 0.5)) : std::nullopt);
        // The 4:3 picture takes the screen's width as its height and is centred along the long
        // side. On 320 by 568 it is about 426.7 by 320, starting at 70.7; for resolution class 1
        // the rounded 427 by 320 is used.
        if (livePreView_) {
          if (toLandscape)
            livePreView_->setFrame(DeviceResolution::currentResolution() == 1
                                       ? ui::Rect((h - 427) / 2, 0, 427, 320)
                                       : ui::Rect((h - w / 0.75) / 2, 0, w / 0.75, w));
          else
            livePreView_->setFrame(ui::Rect(0, top, w, 0.75 * w));
        }
      },
      [weak, toLandscape, w, h](bool) {
        // The animation may end after the screen is gone, so this part goes through the weak
        // reference.
        auto self = weak.lock();
        if (!self || !self->progressCollView) return;
        auto& strip = *self->progressCollView;
        strip.setHidden(false);
        if (toLandscape) {
          if (self->view()) self->view()->bringSubviewToFront(&strip);
          strip.setBackgroundColor(ui::Color::black().withAlpha(0.6));
          strip.setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
          strip.setBounds(ui::Rect(0, 0, h, kLandscapeStripWidth));
          // Turned, the strip runs along the right edge for the full height. With a width of 320
          // its centre is at 293.5, so it covers 267 to 320.
          strip.setCenter(ui::Point(w - kLandscapeStripWidth / 2, h / 2));
          if (self->jinDuBG) self->jinDuBG->setFrame(ui::Rect(10, 6, h - 20, kTrackHeight));
          if (self->noticeLabel) self->noticeLabel->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        } else {
          // The rotation must be undone before the frame is set, as a frame set on a turned view
          // would give wrong bounds.
          strip.setTransform(ui::AffineTransform::identity());
          strip.setBackgroundColor(ui::Color::clear());
          strip.setFrame(ui::Rect(10, 5, w - 20, kStripHeight));
          if (self->jinDuBG) self->jinDuBG->setFrame(ui::Rect(0, 6, w - 20, kTrackHeight));
          if (self->noticeLabel) {
            self->noticeLabel->setTransform(ui::AffineTransform::identity());
            self->noticeLabel->setFrame(ui::Rect(0, previewTop() + 0.75 * w - 30, w, 30));
          }
        }
        if (self->progressView) {
          ui::Rect bar = self->progressView->frame();
          // Puts the bar back on the top of its track; its width, the recorded time, is kept.
          bar.origin.y = 0;
          self->progressView->setFrame(bar);
        }
      });
  // Flipped right here and not in the completion, so a press that follows sees the new layout.
  // mixVideoAndAudio later picks the render size from it.
  isFullScreen_ = !isFullScreen_;
}

// --- Leaving -------------------------------------------------------------------------------------

void VideoRecordingViewController::back(ui::Control*) { ui::goBack(this); }

// With nothing recorded the screen may go. Otherwise the answer is no for now and a question
// appears; its second button leaves through alertViewDidDismissWithButtonIndex.
bool VideoRecordingViewController::mayGoBack() {
  if (totalSecond_ <= 0) return true;
  AlertTool::showMessage(kDiscardText, sharedAs<VideoRecordingViewController>(), static_cast<int32_t>(kDiscardAlertTag),
                         {"取消", "确定"});
  return false;
}

void VideoRecordingViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) {
  const int64_t tag = alert.tag();
  // The discard question has two buttons, and index 1 is the confirming one. The microphone and
  // camera alerts have a single button, so its index is not looked at. kCameraLostAlertTag is not
  // tested, which keeps the screen open for joining what was filmed.
  if ((tag == kDiscardAlertTag && buttonIndex == 1) || tag == kMicrophoneAlertTag || tag == kCameraAlertTag)
    backBtnPre(nullptr);
}

// --- Joining -------------------------------------------------------------------------------------

void VideoRecordingViewController::didTouchFinishBtn(ui::Control*) { saveAllVideo(); }

// Collects the segments from the folder and hands them on in order. It is reached from the finish
// button and from the file callback; isJoining_ keeps a second call from starting another export.
void VideoRecordingViewController::saveAllVideo() {
  std::error_code ec;
  if (!std::filesystem::is_directory(tmpPath_, ec) || isJoining_) return;
  // A segment still being written would be missing or incomplete in the join. The wish is
  // remembered, and the callback for the written file comes back here.
  if (captureOutput_ && captureOutput_->pendingFiles() > 0) {
    joinWhenWritten_ = true;
    return;
  }
  if (session_) session_->stopRunning();
  std::vector<std::pair<long long, std::string>> found;
  for (const auto& entry : std::filesystem::directory_iterator(tmpPath_, ec)) {
    const std::string name = entry.path().filename().string();
    if (auto n = segmentNumber(name)) found.emplace_back(*n, name);
  }
  if (found.empty()) return;
  // Pairs sort by their number first, so "tmp_10.mp4" follows "tmp_2.mp4"; sorted as text it would
  // come before it.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [n, name] : found) names.push_back(name);
  mixVideoAndAudio(names);
}

// Lays the segments end to end on one video and one audio track, then exports them with a single
// turn and size. Movie and sound were recorded separately and meet again here.
void VideoRecordingViewController::mixVideoAndAudio(const std::vector<std::string>& names) {
  auto composition = media::MutableComposition::composition();
  auto videoTrack = composition->addMutableTrackWithMediaType(media::MediaType::Video);
  auto soundTrack = composition->addMutableTrackWithMediaType(media::MediaType::Audio);
  for (const auto& name : names) {
    const std::string path = tmpPath_ + "/" + name;
    auto asset = media::URLAsset::assetWithURL(path);
    const double d = asset->duration().seconds();
    auto tracks = asset->tracksWithMediaType(media::MediaType::Video);
    // Read once before either insertion, so picture and sound start at the same point. Segments of
    // 4 and 6 seconds are placed at 0 and 4 and give 10 in all.
    const media::Time at = composition->duration();
    // Lengths are expressed in twelfths of a second: 2.5 seconds is 30/12. The sound uses the same
    // range, so it is cut to the movie's length.
    const media::TimeRange range{media::Time::withSeconds(0, 12), media::Time::withSeconds(d, 12)};
    if (!tracks.empty() && videoTrack->insertTimeRange(range, tracks.front(), at)) {
      // The last segment's turn ends up applying to the whole video, which works because
      // orientation is locked once filming has begun.
      videoTrack->setPreferredTransform(tracks.front().preferredTransform);
      foundation::log::info(path);
    }
    const std::string soundPath = tmpPath_ + "/" + name.substr(0, name.find('.')) + ".wav";
    auto sound = media::URLAsset::assetWithURL(soundPath);
    auto soundTracks = sound->tracksWithMediaType(media::MediaType::Audio);
    // A segment without sound is joined silently, and the next one still starts at the end of the
    // composition.
    if (!soundTracks.empty()) {
      if (soundTrack->insertTimeRange(range, soundTracks.front(), at)) foundation::log::info("success!");
    } else {
      foundation::log::info("未获取到音轨");
    }
  }

  auto video = std::make_shared<media::MutableVideoComposition>();
  video->renderSize = isFullScreen_ ? ui::Size(640, 480) : ui::Size(480, 360);
  video->renderScale = 1.0;
  video->frameDuration = media::Time::make(1, 30);
  media::VideoCompositionInstruction instruction;
  // A single instruction covers the full length, so it has to be made after all segments are in.
  instruction.timeRange = {media::Time::zero(), composition->duration()};
  instruction.layerInstructions.push_back({videoTrack->trackID(), videoTrack->preferredTransform()});
  video->instructions.push_back(instruction);

  // The result takes its folder's name: folder "x/abc" gives "x/abc/abc", to which ".mp4" and
  // ".jpg" are added. exportFinished and videoImage build their paths from this.
  resultFilePath_ = tmpPath_ + "/" + std::filesystem::path(tmpPath_).filename().string();
  const std::string output = resultFilePath_ + ".mp4";
  std::error_code ec;
  // Clears a result left by an earlier join, as an export session does not write over an existing
  // file.
  std::filesystem::remove(output, ec);

  auto exporter =
      media::AssetExportSession::exportSessionWithAsset(composition, media::kAssetExportPresetMediumQuality);
  exporter->setOutputURL("file://" + output);
  exporter->setOutputFileType(media::kFileTypeMPEG4);
  exporter->setShouldOptimizeForNetworkUse(true);
  exporter->setVideoComposition(video);
  AlertTool::showHUD(std::string());
  isJoining_ = true;
  // The export keeps the screen until it has answered; the reference goes back to the main queue
  // with the answer, so the screen never ends on the export's queue.
  auto self = sharedAs<VideoRecordingViewController>();
  // The handler gets its own copies of the folder and names, so it need not read the screen's
  // fields from the export's queue.
  const std::string folder = tmpPath_;
  auto poster = foundation::RunLoop::main().poster();
  exporter->exportAsynchronouslyWithCompletionHandler([self, exporter, names, folder, poster]() mutable {
    const auto status = exporter->status();
    bool completed = false;
    switch (status) {
      case media::AssetExportSessionStatus::Completed: {
        foundation::log::info("AVAssetExportSessionStatusCompleted");
        // The movie segments go once the joined file is complete; after any other outcome they
        // stay, so finishing can be tried again. The list holds movie names, so the sound files
        // remain in the folder.
        for (const auto& name : names) {
          std::error_code removeError;
          std::filesystem::remove(folder + "/" + name, removeError);
        }
        completed = true;
        break;
      }
      case media::AssetExportSessionStatus::Failed:
        foundation::log::info("AVAssetExportSessionStatusFailed " + exporter->error().value_or("(null)"));
        break;
      case media::AssetExportSessionStatus::Unknown: foundation::log::info("AVAssetExportSessionStatusUnknown"); break;
      case media::AssetExportSessionStatus::Waiting: foundation::log::info("AVAssetExportSessionStatusWaiting"); break;
      case media::AssetExportSessionStatus::Exporting:
        foundation::log::info("AVAssetExportSessionStatusExporting");
        break;
      case media::AssetExportSessionStatus::Cancelled:
        foundation::log::info("AVAssetExportSessionStatusCancelled");
        break;
    }
    poster.post([self = std::move(self), completed] { self->exportFinished(completed); });
  });
}

// Runs on the main queue after every export. The indicator and isJoining_ are cleared in any case,
// but after a failure the recorded segments and counters are left untouched.
void VideoRecordingViewController::exportFinished(bool completed) {
  AlertTool::dismissHUD();
  isJoining_ = false;
  if (!completed) return;
  if (session_) session_->startRunning();
  resetVideoToolView();
  if (timeCountLabel) timeCountLabel->setText("0");
  // Writes the thumbnail before the hand-off, since the info below already names its path.
  videoImage();
  // The delegate is held weakly. If it is gone, the screen stays open with its counters cleared.
  auto receiver = delegate_.lock();
  if (!receiver) return;
  auto info = std::make_shared<VideoInfo>();
  info->setVideoPath(resultFilePath_ + ".mp4");
  info->setVideoImagePath(resultFilePath_ + ".jpg");
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(resultFilePath_ + ".mp4", ec);
  // If the size cannot be read, it is given as 0 and the hand-off goes on.
  info->setSize(ec ? 0 : static_cast<int64_t>(bytes));
  // Held until the hand-off is done: popping may drop the last reference to the screen.
  auto keep = sharedAs<VideoRecordingViewController>();
  if (auto* nav = navigationController()) nav->popViewController(true);
  receiver->videoInfo(info);
  // The recording is in the submission either way; a copy the album refused is said, so that
  // nobody looks for it there.
  LibraryService::sharedInstance().saveVideoWithVideoPath(
      resultFilePath_ + ".mp4", [](const std::string&) {},
      [](const std::string& error) { AlertTool::showMessage(error); });
}

void VideoRecordingViewController::resetVideoToolView() {
  totalSecond_ = 0;
  second_ = 0;
  if (progressView) {
    // Relies on the markers' tags matching the length of the list, so the list may be cleared only
    // afterwards.
    for (size_t i = 1; i <= videoPageArray_.size(); ++i)
      if (auto marker = progressView->viewWithTagRef(static_cast<int64_t>(i))) marker->removeFromSuperview();
    ui::Rect frame = progressView->frame();
    frame.size.width = 0;
    progressView->setFrame(frame);
  }
  // Clearing the list also restarts the numbering, so the next segment is "tmp_0" again.
  videoPageArray_.clear();
  if (recordTimer_) recordTimer_->invalidate();
}

// Takes a still from the joined movie and saves it beside it under the same name with ".jpg". If
// no still can be made, the reason is logged and no file is written.
void VideoRecordingViewController::videoImage() {
  auto asset = media::URLAsset::assetWithURL(resultFilePath_ + ".mp4");
  media::AssetImageGenerator generator(asset);
  generator.setAppliesPreferredTrackTransform(true);
  generator.setApertureMode(media::kAssetImageGeneratorApertureModeEncodedPixels);
  // One thirtieth of a second in, which at the export's 30 frames per second is the second frame.
  auto generated = generator.copyCGImageAtTime(media::Time::make(1, 30));
  if (!generated) {
    foundation::log::info("thumbnailImageGenerationError " + generated.error());
    return;
  }
  const std::shared_ptr<ui::Image>& image = *generated;
  const std::string data = image->jpegData(1.0);
  std::ofstream file(resultFilePath_ + ".jpg", std::ios::binary | std::ios::trunc);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  file.close();
  // The stream's state is checked after closing, so the preview appears if the whole file was
  // written.
  if (file && previewImageView) previewImageView->setImage(image);
}

TVAPP_INTERFACE_REGISTRATIONS(VideoRecordingViewController) {
  ui::Nib::registerBuilder(VideoRecordingViewController::kInterfaceFile, video_recording::buildRecorder);
  // Until the submission editor opens it, the shell's `open` does.
  registerScreen<VideoRecordingViewController>();
  OpenableScreens::add(VideoRecordingViewController::kInterfaceFile, "{}",
                       [](const Json& inputs, std::string& problem) -> ui::ViewControllerRef {
                         if (!inputs.empty()) {
                           problem = "VideoRecordingViewController takes no inputs";
                           return nullptr;
                         }
                         // Static because the screen holds its delegate weakly; a local receiver
                         // would be gone before the first recording ended.
                         static const auto receiver = std::make_shared<video_recording::LoggedRecording>();
                         auto screen = std::make_shared<VideoRecordingViewController>();
                         screen->setDelegate(receiver);
                         return screen;
                       });
}
