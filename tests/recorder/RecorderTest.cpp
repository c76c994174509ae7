// The recorder screen: the countdowns, the segments and their files, the time limit, the tools
// that only work before the first press, leaving, permissions and the working folder.
#include "recorder/RecorderWorld.h"

#include "lib/DataCenter/NotificationNames.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <fstream>

namespace recorder_test {
namespace {

using recorder_world::RecorderWorld;

// A hidden label gives the fixed word "(hidden)", so one comparison covers both visibility and
// text: words left over in a hidden label cannot pass for a shown notice.
std::string noticeText(const VideoRecordingViewController& r) {
  return r.noticeLabel->isHidden() ? std::string("(hidden)") : r.noticeLabel->text();
}

// The numbers start at zero and the tags empty, so a file too short to hold a header fails the
// comparisons of its tags instead of giving stray values.
struct WaveHeader {
  std::string riff, wave, fmt, data;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0, dataBytes = 0;
  uint64_t fileBytes = 0;
};

// Reads the fields at fixed offsets, which holds only for a 16-byte fmt chunk followed directly by
// the data chunk. A chunk between them would put other bytes at offset 36, and the tag comparison
// in the segment test would fail.
WaveHeader readWave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WaveHeader h;
  h.fileBytes = b.size();
  // The furthest read is u32(40), which takes bytes 40 to 43, so 44 bytes are the least that can
  // be indexed. A missing file reads as empty and also returns here, with fileBytes 0.
  if (b.size() < 44) return h;
  // Low byte first. The uint8_t casts matter where char is signed: a byte of 0x80 or more would
  // otherwise widen to a negative number and set the upper bits. Bytes 44 AC (hex) give 0xAC44,
  // which is 44100.
  auto u16 = [&](size_t o) { return static_cast<uint16_t>(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8); };
  // The upper half is widened to 32 bits before the shift, since shifting it as an int could
  // overflow.
  auto u32 = [&](size_t o) { return static_cast<uint32_t>(u16(o) | uint32_t(u16(o + 2)) << 16); };
  h.riff = b.substr(0, 4);
  h.wave = b.substr(8, 4);
  h.fmt = b.substr(12, 4);
  h.format = u16(20);
  h.channels = u16(22);
  h.rate = u32(24);
  h.bits = u16(34);
  h.data = b.substr(36, 4);
  h.dataBytes = u32(40);
  return h;
}

TEST_F(RecorderWorld, TheFirstPressCountsDownThreeTwoOneAndLaterPressesActAtOnce) {
  open();
  EXPECT_TRUE(ui::Application::sharedApplication().isIdleTimerDisabledForTesting());
  press();
  // Taken before time moves, so the 3 has to be on the screen as soon as the press returns. The
  // loop then looks at 1 s and 2 s.
  std::vector<std::string> shown{noticeText(*recorder)};
  for (int i = 0; i < 2; ++i) {
    sb.advance(1.0);
    shown.push_back(noticeText(*recorder));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"开始录制倒计时 3", "开始录制倒计时 2", "开始录制倒计时 1"}));
  EXPECT_FALSE(recorder->isRecording());
  // A press during the countdown changes nothing.
  press();
  // This is 2.5 s after the first press. Had the second press restarted the countdown, the notice
  // would no longer read 1, and recording would not begin at 3 s as checked below.
  sb.advance(0.5);
  EXPECT_EQ(noticeText(*recorder), "开始录制倒计时 1");
  sb.advance(0.5);
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_EQ(noticeText(*recorder), "(hidden)");
  EXPECT_TRUE(recorder->isCanRecord());
  // Stop and start again: no countdown any more.
  press();
  EXPECT_FALSE(recorder->isRecording());
  press();
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_EQ(noticeText(*recorder), "(hidden)");
  press();
}

TEST_F(RecorderWorld, TheAspectToggleAndTheCameraSwapAreInertAfterTheFirstPress) {
  open();
  press();
  EXPECT_FALSE(recorder->toggleBtn->isEnabled());
  EXPECT_FALSE(recorder->swipBtn->isEnabled());
  // The taps go through the driver rather than straight to the handlers, so the disabled state of
  // the buttons is what gets tested.
  sb.driver.tap(recorder->toggleBtn.get());
  sb.driver.tap(recorder->swipBtn.get());
  EXPECT_FALSE(recorder->isFullScreen());
  EXPECT_TRUE(recorder->isBackCamera());
  // Lets the countdown run out, so that the next press ends a running segment; during the
  // countdown it would have no effect.
  sb.advance(3.0);
  press();
}

TEST_F(RecorderWorld, SegmentsOfTwoThreeAndFourSecondsLeaveMarkersAndAMovieAndAWaveEach) {
  open();
  startFirstSegment();
  sb.advance(2.0);
  press();
  record(3.0);
  record(4.0);
  // The movies are written on other threads; probing the files before this wait could find them
  // incomplete.
  settle();
  ASSERT_EQ(recorder->videoPageArray().size(), 3u);
  const double expected[3] = {2, 3, 4};
  double total = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(recorder->videoPageArray()[i], expected[i], 0.15) << i;
    // Added before the marker is checked, because a marker stands at the end of its segment: for
    // 2, 3 and 4 s the markers are at about 2, 5 and 9 times progressValue. Summing the recorder's
    // own durations, not the nominal ones, is what allows the 1e-6 tolerance.
    total += recorder->videoPageArray()[i];
    // Marker tags start at 1, one above the segment's index and the number in its file name.
    auto marker = recorder->progressView->viewWithTagRef(i + 1);
    ASSERT_TRUE(marker) << i;
    EXPECT_NEAR(marker->frame().x(), recorder->progressValue() * total, 1e-6);
    EXPECT_EQ(marker->frame().width(), 20);
  }
  EXPECT_NEAR(recorder->progressView->frame().width(), recorder->progressValue() * total, 1e-6);
  EXPECT_EQ(recorder->timeCountLabel->text(), "9");
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    auto info = codec->probe(file("tmp_" + n + ".mp4"));
    ASSERT_TRUE(info.error.empty()) << info.error;
    EXPECT_NEAR(info.duration, expected[i], 0.2) << i;
    WaveHeader w = readWave(file("tmp_" + n + ".wav"));
    EXPECT_EQ(w.riff + w.wave + w.fmt + w.data, "RIFFWAVEfmt data") << i;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.fileBytes, 44u + w.dataBytes);
    // Mono 16-bit sound takes two bytes a sample, so 2 s at 44100 Hz is 176400 bytes.
    EXPECT_NEAR(w.dataBytes / 2.0 / 44100.0, expected[i], 0.15) << i;
  }
  // Finish and back are usable again between segments, dimmed while one records.
  EXPECT_TRUE(recorder->finishBtn->isUserInteractionEnabled());
  // Starts a fourth segment, and the last press of the test ends it.
  press();
  EXPECT_FALSE(recorder->finishBtn->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(recorder->backVideoBtn->alpha(), 0.6);
  press();
}

TEST_F(RecorderWorld, TheEndCountdownRunsFromOneHundredFifteenAndTheLimitJoinsWithoutATap) {
  open();
  startFirstSegment();
  sb.advance(114.0);
  EXPECT_EQ(noticeText(*recorder), "(hidden)");
  std::vector<std::string> shown;
  // The looks fall at 114.6, 115.6, 116.6, 117.6 and 118.6 s of recording. The loop leaves the
  // clock at 119.6 s, and the next full second carries it past the limit of 120 s.
  sb.advance(0.6);
  for (int i = 0; i < 5; ++i) {
    shown.push_back(noticeText(*recorder));
    sb.advance(1.0);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"结束录制倒计时 5", "结束录制倒计时 4", "结束录制倒计时 3",
                                             "结束录制倒计时 2", "结束录制倒计时 1"}));
  sb.advance(1.0);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_TRUE(recorder->videoPageArray().empty());  // the limit appends no duration
  EXPECT_FALSE(recorder->finishBtn->isUserInteractionEnabled());
  // Nothing here calls the finish handler, so a result at the receiver can only come from the
  // limit itself.
  settle();
  ASSERT_EQ(receiver->infos.size(), 1u);
  auto info = codec->probe(*receiver->infos[0]->videoPath());
  EXPECT_NEAR(info.duration, 120, 0.5);
  sb.advance(1.0);
  EXPECT_FALSE(onStack());
}

TEST_F(RecorderWorld, EnteringTheBackgroundEndsTheSegmentAndJoinsNothing) {
  open();
  startFirstSegment();
  sb.advance(1.5);
  // Checked without turning the loop in between: the segment has to end while the notification is
  // being posted. Unlike the time limit, this way of stopping does append the duration.
  foundation::NotificationCenter::defaultCenter().post(notifications::kAppBackgroundNotification);
  EXPECT_FALSE(recorder->isRecording());
  ASSERT_EQ(recorder->videoPageArray().size(), 1u);
  settle();
  EXPECT_TRUE(std::filesystem::exists(file("tmp_0.mp4")));
  EXPECT_FALSE(std::filesystem::exists(resultMovie()));
  EXPECT_TRUE(receiver->infos.empty());
  EXPECT_TRUE(onStack());
}

TEST_F(RecorderWorld, BackLeavesAtOnceWithNothingRecordedAndAsksOtherwise) {
  open();
  recorder->back(recorder->backVideoBtn.get());
  sb.advance(1.0);
  EXPECT_FALSE(onStack());
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

  // The fixture now points at a new recorder, so onStack() and the presses below concern this
  // second screen.
  open();
  startFirstSegment();
  sb.advance(1.0);
  press();
  recorder->back(recorder->backVideoBtn.get());
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "是否放弃本次录制的视频？");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  sb.driver.tapAlertButton("取消");
  sb.loop.drain();
  EXPECT_TRUE(onStack());
  // Cancelling closed the first question without leaving, so going back has to ask again before
  // there is a button to confirm.
  recorder->back(recorder->backVideoBtn.get());
  sb.driver.tapAlertButton("确定");
  sb.advance(1.0);
  EXPECT_FALSE(onStack());
}

TEST_F(RecorderWorld, RefusedPermissionsShowTheirAlertAndDismissingItLeaves) {
  struct Case {
    media::AuthorizationStatus camera;
    bool microphone;
    const char* text;
  };
  // The first two cases grant the microphone, so their alert can only be due to the camera. The
  // third shows that an undetermined camera does not count as a refusal: the microphone's text
  // appears.
  for (const Case& c : {Case{media::AuthorizationStatus::Restricted, true, "请检查相机权限设置后重新尝试"},
                        Case{media::AuthorizationStatus::Denied, true, "请检查相机权限设置后重新尝试"},
                        Case{media::AuthorizationStatus::NotDetermined, false, "请检查麦克风权限设置后重新尝试"},
                        Case{media::AuthorizationStatus::Authorized, false, "请检查麦克风权限设置后重新尝试"}}) {
    // The camera object is shared and keeps its values between cases, so both are set each time,
    // before the screen opens.
    media::Camera::shared().setCameraAuthorization(c.camera);
    media::Camera::shared().setMicrophoneGranted(c.microphone);
    open();
    // The microphone's answer arrives later than the opening; settle() waits until no answer is
    // pending.
    settle();
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert) << c.text;
    EXPECT_EQ(alert->message(), c.text);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"好的"}));
    sb.driver.tapAlertButton("好的");
    sb.advance(1.0);
    EXPECT_FALSE(onStack()) << c.text;
  }
  // Both granted: no alert, the screen stays.
  media::Camera::shared().setCameraAuthorization(media::AuthorizationStatus::Authorized);
  media::Camera::shared().setMicrophoneGranted(true);
  open();
  settle();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(onStack());
}

TEST_F(RecorderWorld, TheCameraSwapNeedsTwoCamerasAndChoosesTheOtherOne) {
  media::Camera::shared().setCameraCountForTesting(1);
  open();
  recorder->swapFrontAndBackCamera(recorder->swipBtn.get());
  auto alert = ui::AlertView::frontAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "设备没有前后两个摄像头");
  EXPECT_TRUE(recorder->isBackCamera());
  sb.driver.tapAlertButton("好的");

  // The count changes while the same screen stays open, so the swap has to look at the number of
  // cameras on each call, not once at opening.
  media::Camera::shared().setCameraCountForTesting(2);
  recorder->swapFrontAndBackCamera(recorder->swipBtn.get());
  EXPECT_FALSE(recorder->isBackCamera());
  ASSERT_TRUE(recorder->session()->videoDevice());
  EXPECT_EQ(recorder->session()->videoDevice()->position(), media::CaptureDevicePosition::Front);
  EXPECT_TRUE(recorder->session()->isRunning());
  // One picture of the camera on the screen, not one per session made.
  EXPECT_EQ(recorder->contentView->subviews().size(), 1u);
  recorder->swapFrontAndBackCamera(recorder->swipBtn.get());
  EXPECT_EQ(recorder->session()->videoDevice()->position(), media::CaptureDevicePosition::Back);
}

TEST_F(RecorderWorld, TheTorchTurnsOnAndOffOnTheBackCamera) {
  open();
  auto camera = recorder->session()->videoDevice();
  recorder->flashChange(recorder->flashBtn.get());
  EXPECT_TRUE(recorder->isOpenFlash());
  EXPECT_EQ(camera->torchMode(), media::TorchMode::On);
  EXPECT_EQ(camera->flashModeForTesting(), media::FlashMode::On);
  // The device's configuration lock must be released again after the torch has changed.
  EXPECT_FALSE(camera->isLockedForTesting());
  recorder->flashChange(recorder->flashBtn.get());
  EXPECT_FALSE(recorder->isOpenFlash());
  EXPECT_EQ(camera->torchMode(), media::TorchMode::Off);
  EXPECT_EQ(camera->focusModeForTesting(), media::FocusMode::ContinuousAutoFocus);
}

TEST_F(RecorderWorld, WithoutAWorkingFolderTheCaptureButtonDoesNothing) {
  // A file where the recordings' folder goes: no working folder can be made under it.
  const std::string cache = foundation::paths::caches() + "/cache";
  std::filesystem::create_directories(cache);
  std::ofstream(cache + "/videoDirectory") << "in the way";
  open();
  press();
  // Longer than the 3 s countdown, so a countdown started by mistake would have turned into a
  // recording by now and failed the checks below.
  sb.advance(4.0);
  EXPECT_EQ(noticeText(*recorder), "(hidden)");
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(recorder->noticeTimer());
  // Still enabled, so a press that could not start anything does not count as the first press,
  // which would disable this button.
  EXPECT_TRUE(recorder->toggleBtn->isEnabled());
  recorder->didTouchFinishBtn(recorder->finishBtn.get());
  settle();
  EXPECT_TRUE(receiver->infos.empty());
}

TEST_F(RecorderWorld, EveryOpeningUsesANewEmptyWorkingFolder) {
  open();
  const std::string first = recorder->tmpPath();
  EXPECT_NE(first.find("/Library/Caches/cache/videoDirectory/"), std::string::npos) << first;
  // The folder's name is also the name of the joined movie inside it, as resultMovie() builds it.
  EXPECT_EQ(std::filesystem::path(first).filename().string().size(), 32u);
  // Recording a segment puts files into the first folder, so reusing that folder would show up in
  // the last check.
  startFirstSegment();
  sb.advance(1.0);
  press();
  settle();
  recorder->backBtnPre(nullptr);
  sb.advance(1.0);
  open();
  EXPECT_NE(recorder->tmpPath(), first);
  // Opening only chooses the path; the folder itself does not exist yet, so no files of an earlier
  // recording can be in it.
  EXPECT_FALSE(std::filesystem::exists(recorder->tmpPath()));
}

}  // namespace
}  // namespace recorder_test
