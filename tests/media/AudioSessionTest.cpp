/*
 * Checks the audio session's settings, the delivery of remote control events, the now-playing
 * information and the system volume. The session, the application, the now-playing centre and the
 * volume are shared objects, so what one test sets can still be there for the next. Remote control
 * events are followed to a small view that records what reaches it.
 */
#include "platform/media/AudioSession.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <vector>

namespace audio_session_test {

// Agrees to become first responder, which the delivery test depends on, and keeps the subtypes in
// order of arrival.
class Receiver : public ui::View, public media::RemoteControlReceiver {
 public:
  std::vector<int> events;
  bool canBecomeFirstResponder() const override { return true; }
  void remoteControlReceivedWithEvent(const ui::Event& event) override {
    events.push_back(media::remoteControlSubtype(event));
  }
};

TEST(AudioSessionTest, RecordsTheLastSettingAndReportsArrangedFailures) {
  auto& session = media::AudioSession::sharedInstance();
  EXPECT_TRUE(session.setCategory(media::kAudioSessionCategoryPlayback));
  EXPECT_TRUE(session.setActive(true));
  EXPECT_TRUE(session.overrideOutputAudioPort(media::AudioSessionPortOverride::Speaker));
  EXPECT_EQ(session.category(), media::kAudioSessionCategoryPlayback);
  EXPECT_TRUE(session.isActive());
  // The arranged failure makes the next category change return false and fill in the error, while
  // the category set before it stays in force.
  session.setFailureForTesting("busy");
  media::ErrorRef error;
  EXPECT_FALSE(session.setCategory(media::kAudioSessionCategoryRecord, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription, "busy");
  EXPECT_EQ(session.category(), media::kAudioSessionCategoryPlayback);
  EXPECT_TRUE(media::isMultitaskingSupported());
}

TEST(AudioSessionTest, RemoteControlEventsReachTheFirstResponderWhileReceiving) {
  auto& app = ui::Application::sharedApplication();
  auto receiver = std::make_shared<Receiver>();
  auto child = std::make_shared<ui::View>();
  receiver->addSubview(child);
  ASSERT_TRUE(receiver->becomeFirstResponder());
  EXPECT_FALSE(media::sendRemoteControlEvent(media::kRemoteControlPlay));  // not receiving yet
  app.beginReceivingRemoteControlEvents();
  EXPECT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPlay));
  EXPECT_TRUE(media::sendRemoteControlEvent(media::kRemoteControlPause));
  // Play is 100 and pause is 101. The play sent before receiving began was refused, so it is
  // missing from the list.
  EXPECT_EQ(receiver->events, (std::vector<int>{100, 101}));
  // Receiving is still on here, so the refusal that follows comes from the lost first responder
  // alone.
  receiver->resignFirstResponder();
  EXPECT_FALSE(media::sendRemoteControlEvent(media::kRemoteControlPlay));
  // The application is shared, so receiving is switched off again for later tests.
  app.endReceivingRemoteControlEvents();
}

TEST(AudioSessionTest, NowPlayingAndOneSystemVolume) {
  auto& center = media::NowPlayingInfoCenter::defaultCenter();
  ASSERT_TRUE(media::NowPlayingInfoCenter::isAvailable());
  center.setNowPlayingInfo(
      {{media::kNowPlayingPropertyTitle, "Song"}, {media::kNowPlayingPropertyPlaybackDuration, 5}});
  EXPECT_EQ(center.nowPlayingInfoForTesting()[media::kNowPlayingPropertyTitle], "Song");

  // Set before the view is created, to show that a new slider starts from the shared volume.
  media::SystemVolume::shared().setValue(0.3);
  auto view = media::VolumeView::create();
  ASSERT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->subviews()[0]->className(), "MPVolumeSlider");
  EXPECT_DOUBLE_EQ(view->volumeSliderForTesting()->value(), 0.3);
  // The opposite direction: a change made on the slider reaches the shared volume.
  view->volumeSliderForTesting()->setSystemValue(0.8);
  EXPECT_DOUBLE_EQ(media::SystemVolume::shared().value(), 0.8);
  media::SystemVolume::shared().setValue(7);  // out of range: clamped
  EXPECT_DOUBLE_EQ(media::SystemVolume::shared().value(), 1.0);
}

}  // namespace audio_session_test
