/*
 * Drives the shared AudioService with scripted media in virtual time and checks what its listener,
 * its player and its notifications show. Apart from the formatting table, the tests build an
 * AudioWorld, advance its clock by hand and then compare the recorded messages with the state of
 * the service. The service is a singleton, so a player left by one test is still there for the
 * next; AudioWorld::start quits it before playing anything. Many tests clear the recorded messages
 * halfway, so that later counts cover only the step being checked.
 */
#include "AudioWorld.h"
#include "view/media/AudioTopGlobalView.h"

#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <cmath>

namespace media_app_test {

using Messages = std::vector<std::string>;

TEST(AudioService, SecondToMinWritesMinutesAndTwoDigitSeconds) {
  struct Case {
    double seconds;
    const char* text;
  };
  // The last row pins an upper limit: 16666666666666 × 60 + 40 is 10^15 seconds, so 1e300 is cut
  // to that before the division instead of overflowing an integer.
  for (auto c : std::vector<Case>{{65, "1:05"},
                                  {3900, "65:00"},
                                  {9.7, "0:09"},
                                  {0, "0:00"},
                                  {59.99, "0:59"},
                                  {600, "10:00"},
                                  {-3, "0:00"},
                                  {NAN, "0:00"},
                                  {INFINITY, "0:00"},
                                  {1e300, "16666666666666:40"}})
    EXPECT_EQ(AudioService::secondToMin(c.seconds), c.text) << c.seconds;
}

// Follows one song from the first press through loading and time updates to a pause. The order of
// the first six messages is part of the check, because the listener is already set when the player
// is built.
TEST(AudioService, TheFirstPlayTellsTheListenerWhileItSetsUpThenCountsTime) {
  AudioWorld world;
  world.start(kSongUrl);
  auto& service = AudioService::sharedInstance();
  ASSERT_TRUE(service.avPlayer());
  // The initial values of the observations (current item, rate, status: not playing), the item
  // that is not ready yet, then the pause control before playing and the rate that changed.
  EXPECT_EQ(world.listener->messages, (Messages{"play", "play", "play", "stop", "stop", "stop"}));
  // Both hold at once: playing says that playback was asked for, loading that the item is not
  // ready yet.
  EXPECT_TRUE(service.isLoading());
  EXPECT_TRUE(service.isPlaying());
  EXPECT_EQ(media::AudioSession::sharedInstance().category(), media::kAudioSessionCategoryPlayback);
  EXPECT_TRUE(media::AudioSession::sharedInstance().isActive());

  world.listener->messages.clear();
  world.advance(2.0);
  EXPECT_FALSE(service.isLoading());
  // The text and the number come from the same length, 300 s as 5:00, and the listener hears it
  // exactly once.
  EXPECT_EQ(world.listener->count("total 5:00 300"), 1u);
  EXPECT_EQ(service.duration(), 300);
  // A time update every half second once the item is ready.
  auto& seconds = world.listener->timeUpdateSeconds;
  ASSERT_GE(seconds.size(), 3u);
  // Only the gaps are compared, because the first update depends on when the item became ready.
  for (size_t i = 1; i < seconds.size(); ++i) EXPECT_NEAR(seconds[i] - seconds[i - 1], 0.5, 1e-6);
  EXPECT_EQ(world.listener->messages.back(), "time " + AudioService::secondToMin(seconds.back()));
  // The play head may have moved on by up to one interval since the last update, hence the
  // tolerance of 0.5.
  EXPECT_NEAR(service.currentPlayTime(), seconds.back(), 0.5);
  EXPECT_DOUBLE_EQ(service.playableDuration(), 300);

  // The play button pauses: the play control is asked for, and time stands still.
  world.listener->messages.clear();
  service.playOrPause();
  EXPECT_EQ(world.listener->messages.front(), "play");
  EXPECT_FALSE(service.isPlaying());
  double at = service.currentPlayTime();
  world.advance(3.0);
  EXPECT_EQ(service.currentPlayTime(), at);
}

// The radio is described without a duration. The listener still gets one total, of zero, but no
// time updates at all, so a page can't count on them to learn that a stream is running.
TEST(AudioService, ALiveStreamGetsNoTimeAndAZeroLength) {
  AudioWorld world;
  world.start(kRadioUrl);
  world.advance(3.0);
  auto& service = AudioService::sharedInstance();
  EXPECT_FALSE(service.isLoading());
  EXPECT_EQ(world.listener->count("total 0:00 0"), 1u);
  EXPECT_TRUE(world.listener->timeUpdateSeconds.empty());
  EXPECT_EQ(service.duration(), 0);
  EXPECT_TRUE(service.isPlaying());
}

TEST(AudioService, AnItemPlayedToItsEndRestartsFromTheBeginning) {
  AudioWorld world;
  world.start(kSongUrl);
  // The song lasts 300 s, so this stops just short of its end. Clearing the messages here keeps
  // the stops sent during start-up out of the count, and the next 2 s carry playback over the end.
  world.advance(299);
  world.listener->messages.clear();
  world.advance(2);
  auto& service = AudioService::sharedInstance();
  EXPECT_EQ(world.listener->count("stop"), 1u);  // the end
  EXPECT_FALSE(service.isPlaying());
  service.playOrPause();
  world.advance(1.0);
  EXPECT_TRUE(service.isPlaying());
  // One second after the restart the position must be near 1; resuming at the old place would give
  // about 300.
  EXPECT_LT(service.currentPlayTime(), 2.0);
}

// setURL only stores the address while a player exists. Pausing and playing reuse that player, and
// the new address counts once quitPlayer has dropped it.
TEST(AudioService, ANewAddressTakesEffectOnlyAfterQuitting) {
  AudioWorld world;
  world.start(kSongUrl);
  world.advance(1.0);
  auto& service = AudioService::sharedInstance();
  auto first = service.avPlayer();
  service.setURL(kRadioUrl);
  service.playOrPause();  // pauses the song
  service.playOrPause();  // and plays it again
  EXPECT_EQ(service.avPlayer(), first);
  EXPECT_EQ(service.avPlayer()->currentItem()->asset()->url(), kSongUrl);

  service.quitPlayer();
  service.quitPlayer();  // twice is harmless
  EXPECT_FALSE(service.avPlayer());
  // Quitting also forgets the listener, so it has to be set again before the next play.
  EXPECT_EQ(service.delegate(), nullptr);
  EXPECT_EQ(service.currentPlayTime(), 0);
  EXPECT_FALSE(service.isPlaying());

  // Each item works its own length out.
  world.listener->messages.clear();
  world.start(kRadioUrl);
  world.advance(1.0);
  EXPECT_EQ(service.avPlayer()->currentItem()->asset()->url(), kRadioUrl);
  EXPECT_EQ(world.listener->count("total 0:00 0"), 1u);
}

TEST(AudioService, AFailedItemAndAStallReachTheListener) {
  AudioWorld world;
  media::ClockMediaDescription broken;
  // The listener is given the third field, the localized description, as its message.
  broken.openError = media::Error{"AVFoundationErrorDomain", -11800, "无法打开", "文件不存在"};
  media::ClockMedia::describe("http://127.0.0.1:18080/media/broken.mp3", broken);
  world.start("http://127.0.0.1:18080/media/broken.mp3");
  world.advance(1.0);
  auto& service = AudioService::sharedInstance();
  EXPECT_EQ(world.listener->count("error 无法打开"), 1u);
  // A failed item never becomes ready, so the service goes on reporting that it is loading until
  // the player is quit.
  EXPECT_TRUE(service.isLoading());
  EXPECT_TRUE(service.avPlayer());  // the caller quits it

  media::ClockMediaDescription stalling;
  stalling.duration = 60;
  stalling.width = 0;
  // Playback runs dry 2 s into a 60 s item, well within the 4 s advanced below.
  stalling.stallAt = 2;
  media::ClockMedia::describe("http://127.0.0.1:18080/media/stall.mp3", stalling);
  world.listener->messages.clear();
  world.start("http://127.0.0.1:18080/media/stall.mp3");
  world.advance(4.0);
  // A stall comes through the same callback as a failure but with a null error, which the listener
  // records as "none". Listeners must therefore test the pointer before reading it.
  EXPECT_EQ(world.listener->count("error none"), 1u);
}

TEST(AudioService, TheSleepTimerPausesAtExpiryAndClearsTheStoredChoice) {
  AudioWorld world;
  world.start(kRadioUrl);
  world.advance(1.0);
  auto& service = AudioService::sharedInstance();
  service.playOrPause();  // paused: setting the timer resumes playback
  ASSERT_FALSE(service.isPlaying());
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setString(AudioService::kTimerRowKey, "3");
  defaults.setString(AudioService::kTimerTitleKey, "交通广播");

  // Had this first timer survived the second call, playback would stop after 100 s and the check
  // at 3599 s would fail.
  service.timedPlayWith(100);
  service.timedPlayWith(3600);  // replaces the first
  EXPECT_TRUE(service.isPlaying());
  // Each setting posts key "1", the replacement included; the expiry adds a single "0".
  EXPECT_EQ(world.timedPlay, (Messages{"1", "1"}));
  // The two advances enclose the limit: still playing at 3599 s, paused at exactly 3600 s.
  world.advance(3599);
  EXPECT_TRUE(service.isPlaying());
  EXPECT_EQ(world.timedPlay.size(), 2u);
  world.advance(1);
  EXPECT_FALSE(service.isPlaying());
  EXPECT_EQ(world.timedPlay, (Messages{"1", "1", "0"}));
  EXPECT_FALSE(defaults.hasKey(AudioService::kTimerRowKey));
  EXPECT_FALSE(defaults.hasKey(AudioService::kTimerTitleKey));
  EXPECT_TRUE(service.avPlayer());  // paused, not quit
}

// Cancelling, by zero or by cancelSetAutoClose, leaves playback alone and posts no notification,
// so the list grows only when a timer is set. Waiting 120 s, twice the timer's length, shows that
// nothing fires late.
TEST(AudioService, ZeroOnlyCancelsTheSleepTimer) {
  AudioWorld world;
  world.start(kSongUrl);
  world.advance(1.0);
  auto& service = AudioService::sharedInstance();
  service.timedPlayWith(60);
  service.timedPlayWith(0);
  world.advance(120);
  EXPECT_TRUE(service.isPlaying());
  EXPECT_EQ(world.timedPlay, (Messages{"1"}));
  service.timedPlayWith(60);
  service.cancelSetAutoClose();
  world.advance(120);
  EXPECT_TRUE(service.isPlaying());
  EXPECT_EQ(world.timedPlay, (Messages{"1", "1"}));
}

TEST(AudioService, TheStripShowsInAWindowOfItsOwnAndIsReplaced) {
  AudioWorld world;
  auto& service = AudioService::sharedInstance();
  service.showAudioTopGlobalView("12", "345", "交通广播", true, "电台/交通广播");
  auto* strip = dynamic_cast<AudioTopGlobalView*>(service.topView());
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->catId(), "12");
  EXPECT_EQ(strip->contentId(), "345");
  EXPECT_TRUE(strip->isLive());
  EXPECT_EQ(strip->fullPath(), "电台/交通广播");
  ASSERT_TRUE(strip->overlayWindow());
  EXPECT_EQ(strip->overlayWindow()->windowLevel(), ui::kWindowLevelAlert);
  EXPECT_EQ(strip->overlayWindow()->frame().height(), 20);
  EXPECT_TRUE(world.sandbox.driver.isShowing("正在播放：交通广播"));
  // The strip slides in, so its final position holds only after the whole slide has run.
  world.advance(AudioTopGlobalView::kSlideDuration);
  EXPECT_EQ(strip->frame().y(), 0);

  // Showing a second strip removes the first, so callers need not dismiss it before switching
  // stations.
  service.showAudioTopGlobalView("12", "346", "音乐广播", true, "电台/音乐广播");
  EXPECT_FALSE(world.sandbox.driver.isShowing("正在播放：交通广播"));
  EXPECT_TRUE(world.sandbox.driver.isShowing("正在播放：音乐广播"));
  service.dismissAudioTopGlobalView();
  EXPECT_EQ(service.topView(), nullptr);
  EXPECT_FALSE(world.sandbox.driver.isShowing("正在播放：音乐广播"));
  // The strip's window must give the key status back, or the page below would stay without it.
  EXPECT_EQ(ui::Application::sharedApplication().keyWindow(), world.sandbox.window.get());
  service.dismissAudioTopGlobalView();  // none left: nothing happens
}

}  // namespace media_app_test

namespace media_app_test {

// While scrubbing, the player's rate is 0 but the service counts as playing, because the rate
// saved at the start is what onEndScrubbing restores.
TEST(AudioService, AScrubHoldsTheTimeUpdatesAndRestoresTheRate) {
  AudioWorld world;
  world.start(kSongUrl);
  world.advance(2.0);
  auto& service = AudioService::sharedInstance();
  service.onBeginScrubbing();
  EXPECT_TRUE(service.isPlaying());  // the saved rate counts
  EXPECT_EQ(service.avPlayer()->rate(), 0);
  bool done = false;
  // The block writes to a local by reference, so it has to run before the test returns; the
  // advance below lets the seek finish.
  service.playCurrentTime(100, [&done](bool finished) { done = finished; });
  world.listener->timeUpdateSeconds.clear();
  world.advance(2.0);
  EXPECT_TRUE(done);
  EXPECT_TRUE(world.listener->timeUpdateSeconds.empty());
  service.onEndScrubbing(AudioService::kTimeUpdateInterval);
  EXPECT_EQ(service.avPlayer()->rate(), 1);
  world.advance(1.0);
  ASSERT_FALSE(world.listener->timeUpdateSeconds.empty());
  // The seek went to 100 s and the clock did not move the item while it was held, so one second
  // after release the last update reads 101.
  EXPECT_NEAR(world.listener->timeUpdateSeconds.back(), 101, 0.01);
}

}  // namespace media_app_test
