/*
 * Records a voice clip while a button is held and hands its bytes and length to the delegate. A
 * press opens the shared recorder on a temporary file, puts up an overlay and starts a repeating
 * timer, which refreshes the overlay and ends the clip itself at the limit. Release, slide-off and
 * microphone failure take down the overlay and timer, stop a running recorder and remove the file;
 * they differ in whether the clip is delivered. isExecute_ ties a release to an accepted press,
 * and timecount_ carries the length from the timer to the delivery.
 */
#include "view/chat/HiRecordView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "service/message/HiLocalFilePathManager.h"
#include "view/chat/AudioRecordPlay.h"
#include "view/common/AlertTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The seconds are the time elapsed, so the number counts up: at 12.3 s the text ends in "-12". The
// format rounds, so 12.7 s shows 13, while the delivered length is cut to 12.
std::string kqCountdownText(double seconds) {
  char text[96];
  std::snprintf(text, sizeof text, "最长录制%.0f秒-%.0f", HiRecordView::kMaxSeconds, seconds);
  return text;
}
}  // namespace

// Panels are made here rather than by the bare constructor: the timers reach the panel through
// weak_from_this(), which yields nothing unless a shared_ptr owns the object, and the source view
// and subviews are set in this step.
std::shared_ptr<HiRecordView> HiRecordView::create(const std::shared_ptr<ui::View>& sourceView, const ui::Rect& frame) {
  auto view = std::make_shared<HiRecordView>(frame);
  view->sourceView_ = sourceView;
  view->build();
  return view;
}

HiRecordView::HiRecordView(const ui::Rect& frame) : ui::View(frame) {}

// The overlay and the cancel notice are subviews of the source view, not of this panel, so they
// would stay on the screen after the panel is gone if they were not taken down here.
HiRecordView::~HiRecordView() {
  if (timer_) timer_->invalidate();
  if (cancelTimer_) cancelTimer_->invalidate();
  if (audioInfoView_) audioInfoView_->removeFromSuperview();
  if (cancelNoticeView_) cancelNoticeView_->removeFromSuperview();
}

void HiRecordView::build() {
  double w = frame().size.width, h = frame().size.height;
  auto background = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
  background->setBackgroundColor(ui::Color::white());
  addSubview(background);

  auto line = std::make_shared<ui::Label>(ui::Rect(0, 0, w, 0.5));
  line->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
  addSubview(line);

  recordButton_ = std::make_shared<ui::Button>(ui::Rect(50, 4, w - 60, 36));
  recordButton_->setBackgroundColor(ui::Color::rgb255(168, 168, 168));
  recordButton_->layer().cornerRadius = 6;
  recordButton_->layer().borderWidth = 0.5;
  recordButton_->layer().borderColor = ui::Color::rgb255(175, 212, 241);
  recordButton_->setClipsToBounds(true);
  recordButton_->setTitle("按住说话", ui::ControlStateNormal);
  recordButton_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  recordButton_->addTarget(this, &HiRecordView::recordBtnDown, ui::ControlEventTouchDown);
  recordButton_->addTarget(this, &HiRecordView::recordBtnUp, ui::ControlEventTouchUpInside);
  // A cancelled touch counts as sliding off: the clip is dropped, not sent.
  recordButton_->addTarget(this, &HiRecordView::recordBtnoutUp,
                           ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
  addSubview(recordButton_);

  auto keyboard = std::make_shared<ui::Button>(ui::Rect(0, 0, 44, 44));
  keyboard->setImage(ui::Image::named("keyboard_input_normal.png"), ui::ControlStateNormal);
  keyboard->setImage(ui::Image::named("keyboard_input_pressed.png"), ui::ControlStateSelected);
  keyboard->addTarget(this, &HiRecordView::returnBtnClick, ui::ControlEventTouchUpInside);
  addSubview(keyboard);
}

void HiRecordView::show() {
  setHidden(false);
  if (auto* parent = superview()) parent->bringSubviewToFront(this);
  if (stopWatch_) stopWatch_->setImage(ui::Image::named("voice1.png"));
  flag_ = 1;
  if (auto d = delegate()) d->willShow(*this);
}

void HiRecordView::hide() {
  setHidden(true);
  if (auto d = delegate()) d->willHide(*this);
}

void HiRecordView::returnBtnClick(ui::Button*) { hide(); }

void HiRecordView::recordBtnDown() {
  auto now = static_cast<int64_t>(foundation::now() * 1000);
  // The first press passes because preTime_ is 0. preTime_ moves on even for a refused press, so
  // presses at 1000, 1400 and 1800 ms accept the first and refuse the other two. The flag also
  // makes the release of a refused press do nothing.
  isExecute_ = preTime_ == 0 || now - preTime_ > kPressDebounceMs;
  preTime_ = now;
  if (!isExecute_) return;
  rTmpUrl_ = HiLocalFilePathManager::sharedInstance().hiTempAudioRecordFilePath(std::to_string(now));
  if (!AudioRecordPlay::sharedInstance().startRecording(rTmpUrl_)) {
    // Nothing can be held: the press records nothing, and the person hears why now.
    isExecute_ = false;
    removeRecording();
    AlertTool::showMessage(kUnstorableText);
    return;
  }
  if (audioInfoView_)
    audioInfoView_->setHidden(false);
  else
    createAudioInfoView();
  flag_ = 1;
  startStopwatch();
}

void HiRecordView::createAudioInfoView() {
  // Once the source view is gone, the panel's own width is used and the overlay is built but
  // attached to nothing. On a source 320 points wide, x is (320 - 140) / 2 = 90.
  auto source = sourceView_.lock();
  double sw = source ? source->frame().size.width : frame().size.width;
  audioInfoView_ = std::make_shared<ui::View>(ui::Rect((sw - 140) / 2, 64, 140, 130));
  audioInfoView_->setBackgroundColor(ui::Color::black().withAlpha(0.6));
  audioInfoView_->layer().cornerRadius = 12;
  audioInfoView_->setClipsToBounds(true);

  stopWatch_ = std::make_shared<ui::ImageView>(ui::Rect(25, 10, 90, 70));
  stopWatch_->setBackgroundColor(ui::Color::clear());
  stopWatch_->setImage(ui::Image::named("voice1.png"));
  audioInfoView_->addSubview(stopWatch_);

  auto hint = std::make_shared<ui::Label>(ui::Rect(0, 80, 140, 23));
  hint->setText("手指上滑,取消发送");
  hint->setTextAlignment(ui::TextAlignment::Center);
  hint->setTextColor(ui::Color::white());
  hint->setFont(ui::Font::boldSystemFont(12));
  hint->setBackgroundColor(ui::Color::clear());
  audioInfoView_->addSubview(hint);

  // This frame starts at 93 while the hint's ends at 103; the clear background keeps the hint from
  // being painted over.
  countdownLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 93, 140, 37));
  countdownLabel_->setTextAlignment(ui::TextAlignment::Center);
  countdownLabel_->setTextColor(ui::Color::white());
  countdownLabel_->setFont(ui::Font::boldSystemFont(12));
  countdownLabel_->setBackgroundColor(ui::Color::clear());
  countdownLabel_->setText(kqCountdownText(0));
  audioInfoView_->addSubview(countdownLabel_);

  if (source) source->addSubview(audioInfoView_);
}

// The picture and the label are parts of the overlay, so their pointers go with it; updateTime and
// stopStopWatch test them for null. The next press finds no overlay and builds a new one.
void HiRecordView::hideAudioInfoView() {
  if (!audioInfoView_) return;
  audioInfoView_->setHidden(true);
  audioInfoView_->removeFromSuperview();
  audioInfoView_.reset();
  stopWatch_.reset();
  countdownLabel_.reset();
}

void HiRecordView::startStopwatch() {
  timecount_ = 0;
  // A timer still running would add its ticks to the same timecount_ as the new one, so it is
  // ended first.
  if (timer_) timer_->invalidate();
  timer_ = foundation::RunLoop::main().scheduleTimer(
      kTick, true,
      [weak = weak_from_this()](foundation::Timer&) {
        // The delivery at the limit may let the screen drop this panel; it stays alive for the tick.
        if (auto self = weak.lock()) static_cast<HiRecordView*>(self.get())->updateTime();
      },
      foundation::RunLoopMode::Common);
}

void HiRecordView::updateTime() {
  // Without a device the length grows by 0.1 s a tick. The failure test comes before the drawing,
  // because microphoneFailed takes the overlay down.
  timecount_ += kTick;
  auto& recorder = AudioRecordPlay::sharedInstance();
  const media::Microphone* microphone = recorder.recorder();
  const bool device = microphone && microphone->usesDevice();
  if (device && microphone->deviceFailed()) {
    microphoneFailed();
    return;
  }
  // A device shows the time it has delivered and how loud it was, not the panel's own count.
  if (device) timecount_ = microphone->currentTime();
  // Without a device the pictures cycle from voice1.png to voice6.png. With one, the level picks
  // the picture: 0.25 * 12 = 3 gives voice4.png, about 0.42 and above stays at voice6.png, and a
  // missing reading counts as 0.
  if (flag_ >= 7) flag_ = 1;
  int frame = flag_;
  if (device) frame = 1 + std::clamp(static_cast<int>(microphone->level().value_or(0) * 12), 0, 5);
  if (stopWatch_) {
    char frameName[32];
    std::snprintf(frameName, sizeof frameName, "voice%d.png", frame);
    stopWatch_->setImage(ui::Image::named(frameName));
  }
  ++flag_;
  if (countdownLabel_) countdownLabel_->setText(kqCountdownText(timecount_));
  // The finger is still down at the limit. Its later release finds the recorder already stopped,
  // and recordBtnUp returns without a second delivery.
  if (timecount_ >= kMaxSeconds) recordBtnUp();
}

void HiRecordView::microphoneFailed() {
  auto& recorder = AudioRecordPlay::sharedInstance();
  const media::Microphone* microphone = recorder.recorder();
  if (microphone && microphone->deviceStarted() && timecount_ > 1) {
    // It went away mid-recording: what it heard is delivered as a release would deliver it.
    recordBtnUp();
  } else {
    // It never opened (or went before a message's length): nothing is sent.
    hideAudioInfoView();
    stopStopWatch();
    recorder.Stop();
    removeRecording();
    // The finger may still be down; with the flag cleared, its release or slide-off does nothing.
    isExecute_ = false;
  }
  AlertTool::showMessage(kMicrophoneText, nullptr, 0, {"好的"});
}

void HiRecordView::stopStopWatch() {
  if (stopWatch_) stopWatch_->setImage(ui::Image::named("voice1.png"));
  flag_ = 1;
  if (timer_) timer_->invalidate();
  timer_.reset();
}

// rTmpUrl_ keeps its value after the removal, so recordingUrl() names the last file until the next
// accepted press replaces it.
void HiRecordView::removeRecording() {
  if (rTmpUrl_.empty()) return;
  foundation::paths::removePath(AudioRecordPlay::pathOfFileUrl(rTmpUrl_));
}

void HiRecordView::recordBtnUp() {
  if (!isExecute_) return;
  hideAudioInfoView();
  stopStopWatch();
  auto& recorder = AudioRecordPlay::sharedInstance();
  if (!recorder.isRecording()) return;
  // The recorder is stopped before the length, the failure state and the file are read, so they
  // are not taken from a clip that is still growing.
  recorder.Stop();
  // A device's recording is as long as what it delivered.
  if (const auto* microphone = recorder.recorder(); microphone && microphone->usesDevice())
    timecount_ = microphone->currentTime();
  if (rTmpUrl_.empty()) return;
  if (recorder.recordingFailed()) {
    // The disk filled while the finger was down: what was held is not sound to send.
    removeRecording();
    returnBtnClick(nullptr);
    AlertTool::showMessage(kUnstorableText);
    return;
  }
  std::string bytes;
  if (!foundation::paths::readFile(AudioRecordPlay::pathOfFileUrl(rTmpUrl_), bytes))
    foundation::log::error("the recording " + rTmpUrl_ + " could not be read");
  // Exactly 1 s is still too short, and 1.9 s is delivered as 1, so the delegate gets at least 1.
  // It receives the clip before willHide. A clip that is too short leaves the panel open for
  // another try.
  if (timecount_ > 1) {
    // Nothing reads the temporary file once its bytes are handed on.
    removeRecording();
    if (auto d = delegate()) d->didRecordedAudio(bytes, static_cast<int32_t>(timecount_));
    returnBtnClick(nullptr);
  } else {
    removeRecording();
    AlertTool::showMessage(kTooShortText);
  }
}

// Unlike a release, this reads no file, ignores the length and leaves the panel open.
void HiRecordView::recordBtnoutUp() {
  if (!isExecute_) return;
  hideAudioInfoView();
  stopStopWatch();
  auto& recorder = AudioRecordPlay::sharedInstance();
  if (recorder.isRecording()) {
    recorder.Stop();
    removeRecording();
  }
  createCancelNoticeView();
  // A second slide-off may come while the first notice is still up; the earlier timer would then
  // remove the new notice too soon.
  if (cancelTimer_) cancelTimer_->invalidate();
  cancelTimer_ = foundation::RunLoop::main().scheduleTimer(
      kCancelNoticeSeconds, false,
      [weak = weak_from_this()](foundation::Timer&) {
        if (auto self = weak.lock()) static_cast<HiRecordView*>(self.get())->deleteCancelView();
      },
      foundation::RunLoopMode::Common);
}

void HiRecordView::createCancelNoticeView() {
  if (cancelNoticeView_) cancelNoticeView_->removeFromSuperview();
  auto source = sourceView_.lock();
  double sw = source ? source->frame().size.width : frame().size.width;
  cancelNoticeView_ = std::make_shared<ui::ImageView>(ui::Rect((sw - 140) / 2, 64, 140, 113));
  cancelNoticeView_->setImage(ui::Image::named("hd_back.png"));
  // The box alone says nothing: it says, as the recording panel says its own state, in a picture
  // and a line, that what was recorded has been dropped.
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(45, 14, 50, 50));
  picture->setImage(ui::Image::named(kCancelNoticePicture));
  cancelNoticeView_->addSubview(picture);
  auto said = std::make_shared<ui::Label>(ui::Rect(0, 74, 140, 23));
  said->setText(kCancelNoticeText);
  said->setTextAlignment(ui::TextAlignment::Center);
  said->setTextColor(ui::Color::white());
  said->setFont(ui::Font::boldSystemFont(14));
  said->setBackgroundColor(ui::Color::clear());
  cancelNoticeView_->addSubview(said);
  if (source) source->addSubview(cancelNoticeView_);
}

void HiRecordView::deleteCancelView() {
  if (cancelNoticeView_) cancelNoticeView_->removeFromSuperview();
  cancelNoticeView_.reset();
  cancelTimer_.reset();
}
