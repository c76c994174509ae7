/*
 * Drives the hold-to-talk panel with simulated touches and checks what reaches its delegate, what
 * the person is told and whether the temporary recording is removed. SetUp puts the panel on a
 * real screen and lays it out; press holds the button while the loop's clock runs, which moves the
 * recording and its 0.1 s ticks forward. A recording ends in a delivery, in an alert or in the
 * cancel notice, and the tests check that the other outcomes stay away.
 */
#include "ChatKitSupport.h"

#include "lib/amr/AmrWaveConvert.h"
#include "support/AlertTaps.h"
#include "support/FullDisk.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/Alert.h"
#include "view/chat/AudioRecordPlay.h"
#include "view/chat/HiRecordView.h"

#include <cmath>

namespace record_view_test {

using chatkit_test::ChatKitWorld;

struct Delivery {
  std::string bytes;
  int32_t seconds;
};

class RecordingDelegate : public HiRecordViewDelegate {
 public:
  std::vector<Delivery> deliveries;
  int hides = 0;
  // The bytes are copied because the reference need not outlive the call.
  void didRecordedAudio(const std::string& data, int32_t second) override { deliveries.push_back({data, second}); }
  void willHide(HiRecordView&) override { ++hides; }
};

class RecordViewTest : public ChatKitWorld {
 protected:
  void SetUp() override {
    ChatKitWorld::SetUp();
    screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto root = screen->view()->sharedAs<ui::View>();
    panel = HiRecordView::create(root, {0, 667 - 44, 375, 44});
    root->addSubview(panel);
    panel->setDelegate(delegate);
    panel->show();
    // The touches aim at the button's position in the window, so the layout must be settled before
    // the first one.
    window->layoutIfNeeded();
  }
  void TearDown() override {
    panel.reset();
    ChatKitWorld::TearDown();
  }
  ui::Point button() const {
    auto* b = panel->recordButton();
    return b->convertPointToView({b->bounds().size.width / 2, b->bounds().size.height / 2}, nullptr);
  }
  // Holds the button for the seconds and lifts the finger on it (or far above it).
  void press(double seconds, bool slideOff = false) {
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(driver.touchDown(button()));
    loop.advance(seconds);
    ui::Point up = button();
    if (slideOff) {
      up.y -= 300;
      // The move must come before the lift, so that the button sees the finger leave it.
      driver.touchMove(up);
    }
    driver.touchUp(up);
  }
  std::string alertText() const {
    auto alert = ui::AlertView::frontAlert();
    // No alert gives an empty string, so comparing with "" checks that nothing is on show.
    return alert ? alert->message() : std::string();
  }

  std::shared_ptr<ui::ViewController> screen;
  std::shared_ptr<HiRecordView> panel;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(RecordViewTest, TenTicksAreTooShort) {
  // 1.05 s holds ten ticks of 0.1 s, one short of the eleven that are delivered. The extra 0.05 s
  // keeps the lift clear of a tick.
  press(1.05);
  EXPECT_TRUE(delegate->deliveries.empty());
  EXPECT_EQ(alertText(), "录制时间太短，请重新录制");
  EXPECT_FALSE(panel->isHidden());
  EXPECT_FALSE(foundation::paths::exists(AudioRecordPlay::pathOfFileUrl(panel->recordingUrl())));
}

TEST_F(RecordViewTest, ElevenTicksAreDeliveredAsCafWithOneSecond) {
  press(1.15);
  ASSERT_EQ(delegate->deliveries.size(), 1u);
  // Eleven ticks are 1.1 s, reported as whole seconds.
  EXPECT_EQ(delegate->deliveries[0].seconds, 1);
  const std::string& bytes = delegate->deliveries[0].bytes;
  int32_t offset = cafDataOffset(bytes);
  ASSERT_NE(offset, 0);
  // Without the header, 1.15 s should give about 18400 bytes; the check allows 1 percent either
  // way.
  double perSecond = (bytes.size() - offset) / 1.15;
  EXPECT_NEAR(perSecond, 16000, 160);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(delegate->hides, 1);
  EXPECT_EQ(alertText(), "");
  EXPECT_TRUE(panel->recordingUrl().ends_with(".caf"));
  EXPECT_NE(panel->recordingUrl().find("/tmp/tmp_"), std::string::npos);
  // The bytes were handed on; the temporary file is gone.
  EXPECT_FALSE(foundation::paths::exists(AudioRecordPlay::pathOfFileUrl(panel->recordingUrl())));
}

// A voice message on a disk without room is said as a picture's is, whether the disk was full
// when the finger went down or filled while it was held; nothing is delivered, nothing left behind.
TEST_F(RecordViewTest, AVoiceMessageOnAFullDiskIsSaidAndNotDelivered) {
  struct Case {
    const char* what;
    bool fullFromTheStart;
  };
  for (const auto& c : {Case{"full when pressed", true}, Case{"filled while held", false}}) {
    {
      // The optional lets the disk fill at the start or midway, and the inner block frees it again
      // before the checks and the next case.
      std::optional<testing_support::ScopedFullDisk> full;
      if (c.fullFromTheStart) full.emplace();
      ASSERT_TRUE(driver.touchDown(button())) << c.what;
      loop.advance(1.0);
      if (!full) full.emplace();
      // 2.5 s in all is well over the minimum, so the alert cannot be the one for a short
      // recording.
      loop.advance(1.5);
      driver.touchUp(button());
    }
    EXPECT_TRUE(delegate->deliveries.empty()) << c.what;
    EXPECT_EQ(alertText(), HiRecordView::kUnstorableText) << c.what;
    EXPECT_EQ(alertText(), "语音无法发送：存储空间不足或无法写入") << c.what;
    EXPECT_FALSE(foundation::paths::exists(AudioRecordPlay::pathOfFileUrl(panel->recordingUrl()))) << c.what;
    testing_support::closeAlerts();
    loop.advance(1.0);  // past the presses' debounce
    panel->show();
  }
}

TEST_F(RecordViewTest, HoldingDeliversSixtySecondsAtTheLimit) {
  ASSERT_TRUE(driver.touchDown(button()));
  // Just before the limit nothing may be delivered; 0.1 s later, at 60.05 s, the delivery comes
  // while the finger is still down.
  loop.advance(59.95);
  EXPECT_TRUE(delegate->deliveries.empty());
  loop.advance(0.1);
  ASSERT_EQ(delegate->deliveries.size(), 1u);
  EXPECT_EQ(delegate->deliveries[0].seconds, 60);
  EXPECT_TRUE(panel->isHidden());
  // Lifting the finger afterwards must neither deliver again nor raise the alert for a short
  // recording.
  driver.touchUp(button());
  EXPECT_EQ(delegate->deliveries.size(), 1u);
  EXPECT_EQ(alertText(), "");
}

TEST_F(RecordViewTest, CountdownAndLevelFrames) {
  ASSERT_TRUE(driver.touchDown(button()));
  EXPECT_EQ(panel->countdownLabel()->text(), "最长录制60秒-0");
  EXPECT_EQ(panel->audioInfoView()->frame(), ui::Rect((375 - 140) / 2.0, 64, 140, 130));
  std::vector<std::string> frames;
  // There are six pictures and one step per tick, so the seventh tick returns to the first.
  for (int i = 0; i < 7; ++i) {
    loop.advance(0.1);
    frames.push_back(panel->stopWatch()->image()->name());
  }
  EXPECT_EQ(frames, (std::vector<std::string>{"voice1.png", "voice2.png", "voice3.png", "voice4.png", "voice5.png",
                                              "voice6.png", "voice1.png"}));
  // Brings the total to 3.05 s; the number in the label counts elapsed seconds upward.
  loop.advance(3.05 - 0.7);
  EXPECT_EQ(panel->countdownLabel()->text(), "最长录制60秒-3");
  driver.touchUp(button());
}

TEST_F(RecordViewTest, PressesWithin500MsAreIgnored) {
  press(0.3);
  EXPECT_EQ(alertText(), "录制时间太短，请重新录制");
  ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, false);
  // 400 ms after the first press (0.3 s held, then 0.1 s), and again 400 ms after that.
  for (int i = 0; i < 2; ++i) {
    // Counted from the first press, the touches come at 0.4 s and 0.8 s. The second is past 500 ms
    // from the first press yet still ignored, so an ignored press starts the wait anew.
    loop.advance(0.1);
    ASSERT_TRUE(driver.touchDown(button()));
    EXPECT_EQ(panel->audioInfoView(), nullptr);
    EXPECT_FALSE(AudioRecordPlay::sharedInstance().isRecording());
    loop.advance(0.3);
    driver.touchUp(button());
  }
  EXPECT_TRUE(delegate->deliveries.empty());
  EXPECT_EQ(alertText(), "");
}

TEST_F(RecordViewTest, SlidingOffShowsTheCancelNoticeForOneSecond) {
  // 2 s would be long enough to deliver, so only the slide can explain that nothing arrives.
  press(2.0, true);
  EXPECT_TRUE(delegate->deliveries.empty());
  ASSERT_TRUE(panel->cancelNoticeView());
  EXPECT_EQ(panel->cancelNoticeView()->superview(), screen->view());
  EXPECT_EQ(panel->cancelNoticeView()->image()->name(), "hd_back.png");
  EXPECT_EQ(panel->audioInfoView(), nullptr);
  EXPECT_FALSE(AudioRecordPlay::sharedInstance().isRecording());
  EXPECT_FALSE(foundation::paths::exists(AudioRecordPlay::pathOfFileUrl(panel->recordingUrl())));
  loop.advance(0.95);
  EXPECT_TRUE(panel->cancelNoticeView());
  loop.advance(0.1);
  EXPECT_FALSE(panel->cancelNoticeView());
  EXPECT_EQ(alertText(), "");
}

}  // namespace record_view_test
