/*
 * Exercises the player over its clock-driven back end, where a stream is a description registered
 * under an address and playing time follows a manual clock. A test describes an address, opens a
 * player on it, attaches observers that write to local logs, then turns the loop: drain() delivers
 * what is queued, advance() also moves time. Positions and event orders can therefore be compared
 * exactly. The description must be registered before the loop opens the address, because an
 * address without one fails.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace clock_player_test {

using media::ClockMedia;
using media::ClockMediaDescription;
using media::Player;
using media::PlayerItem;
using media::Time;

class ClockPlayerTest : public ::testing::Test {
 protected:
  // Must stay above the loop, which is built from it: members are constructed in declaration order
  // and destroyed in reverse.
  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop{clock};

  // The back end is chosen through a free function, not per player, so it has to be set before a
  // test opens its first player.
  void SetUp() override { media::setBackend(media::BackendKind::Clock); }

  // A stream of finite length with the other fields at their defaults; tests add a stall, a
  // failure or tags to the returned value.
  static ClockMediaDescription vod(double seconds) {
    ClockMediaDescription d;
    d.duration = seconds;
    return d;
  }
};

// Separates two kinds of delivery: values the player has at once arrive inside addObserver, while
// the result of opening needs a turn of the loop.
TEST_F(ClockPlayerTest, InitialValuesArriveWhileRegisteringAndStatusLater) {
  ClockMedia::describe("http://m/a.mp4", vod(8));
  auto player = Player::playerWithURL("http://m/a.mp4");
  std::vector<std::string> log;
  player->addObserver("currentItem", media::ObservingOptionInitial | media::ObservingOptionNew,
                      [&](const media::Change& c) {
                        // The item is reported as its address in quotes; the suffix marks the
                        // delivery made at registration.
                        log.push_back("item " + c.newValue.dump() + (c.isInitialForTesting ? " i" : ""));
                      });
  player->addObserver("rate", media::ObservingOptionInitial | media::ObservingOptionNew,
                      [&](const media::Change& c) { log.push_back("rate " + c.newValue.dump()); });
  auto item = player->currentItem();
  item->addObserver("status", media::ObservingOptionInitial | media::ObservingOptionNew,
                    [&](const media::Change& c) { log.push_back("status " + c.newValue.dump()); });
  // Registered without Initial, so it logs nothing yet: four observers, but three entries in the
  // first comparison.
  item->addObserver("loadedTimeRanges", media::ObservingOptionNew,
                    [&](const media::Change& c) { log.push_back("ranges " + c.newValue.dump()); });
  // Delivered synchronously, before any turn of the loop.
  EXPECT_EQ(log, (std::vector<std::string>{"item \"http://m/a.mp4\" i", "rate 0.0", "status 0"}));
  // The length is unknown until the item has opened, although the item itself already exists.
  EXPECT_FALSE(item->duration().isValid());

  log.clear();
  loop.drain();
  // Order counts here: the item becomes ready first, then its whole length is reported as one
  // loaded range.
  EXPECT_EQ(log, (std::vector<std::string>{"status 1", "ranges [[0.0,8.0]]"}));
  EXPECT_NEAR(item->duration().seconds(), 8.0, 1e-9);
  EXPECT_TRUE(item->isPlaybackLikelyToKeepUpForTesting());
  EXPECT_FALSE(item->isPlaybackBufferEmptyForTesting());
  EXPECT_EQ(item->asset()->absoluteString(), "http://m/a.mp4");
}

// Follows a 2 s stream through 1 s of playing, 1 s of pause and a run past the end.
TEST_F(ClockPlayerTest, PeriodicObserverEveryHalfSecondWhilePlayingAndEndNotification) {
  ClockMedia::describe("http://m/a.mp4", vod(2));
  auto player = Player::playerWithURL("http://m/a.mp4");
  auto item = player->currentItem();
  std::vector<double> ticks;
  // Only the lifetime of this object matters, not its value: the player gets a weak reference and
  // so does not keep it alive.
  auto owner = std::make_shared<int>(0);
  auto token = player->addPeriodicTimeObserverForInterval(Time::withSeconds(0.5), std::weak_ptr<const void>(owner),
                                                          [&](Time t) { ticks.push_back(t.seconds()); });
  int ends = 0;
  std::vector<double> rates;
  media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item, [&](auto&) { ++ends; });
  // Without Initial the rate of 0 before play() is not recorded, so the first entry is the 1.0
  // that play() causes.
  player->addObserver("rate", media::ObservingOptionNew, [&](const media::Change& c) { rates.push_back(c.newValue); });
  player->play();
  loop.drain();
  loop.advance(1.0);
  EXPECT_EQ(ticks, (std::vector<double>{0.5, 1.0}));
  player->pause();
  loop.advance(1.0);  // paused: no ticks, no time
  EXPECT_EQ(ticks.size(), 2u);
  EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1e-9);
  player->play();
  // Only 1 s of the stream is left, so 1.0 + 1.5 stops at 2.0 instead of reaching 2.5.
  loop.advance(1.5);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(player->currentTime().seconds(), 2.0, 1e-9);
  EXPECT_EQ(player->rate(), 0.0);  // the player pauses at the end
  // Play, pause, play, and the stop at the end, which observers see as an ordinary rate change.
  EXPECT_EQ(rates, (std::vector<double>{1.0, 0.0, 1.0, 0.0}));

  // The observer goes with its owner.
  owner.reset();
  player->play();
  // The count is read after more playing time, so the observer may be dropped at a later tick and
  // not at the reset itself.
  loop.advance(1.0);
  EXPECT_EQ(player->timeObserverCountForTesting(), 0u);
}

TEST_F(ClockPlayerTest, StallNotificationBufferFlagsAndRecoveryOnPlay) {
  auto d = vod(10);
  // A position in the stream, in seconds: advancing by 5 leaves the player at 3.
  d.stallAt = 3;
  ClockMedia::describe("http://m/s.mp4", d);
  auto player = Player::playerWithURL("http://m/s.mp4");
  auto item = player->currentItem();
  int stalls = 0;
  std::vector<std::string> flags;
  media::observeItemNotification(media::kPlayerItemPlaybackStalledNotification, item, [&](auto&) { ++stalls; });
  item->addObserver("playbackBufferEmpty", media::ObservingOptionNew,
                    [&](const media::Change& c) { flags.push_back("empty " + c.newValue.dump()); });
  player->play();
  loop.advance(5);
  EXPECT_EQ(stalls, 1);
  EXPECT_NEAR(player->currentTime().seconds(), 3.0, 1e-9);
  EXPECT_TRUE(item->isPlaybackBufferEmptyForTesting());
  // Told to play again after a pause, it goes on from where it stalled.
  player->pause();
  player->play();
  // Resuming at the stall position must not stall there again: 3 + 2 = 5.
  loop.advance(2);
  EXPECT_NEAR(player->currentTime().seconds(), 5.0, 1e-9);
  // Filled after opening, empty at the stall, filled again on resuming. The first entry is a real
  // change, since Initial was not asked for.
  EXPECT_EQ(flags, (std::vector<std::string>{"empty false", "empty true", "empty false"}));
}

TEST_F(ClockPlayerTest, NotificationsAreLimitedToTheirItem) {
  auto d = vod(1);
  ClockMedia::describe("http://m/1.mp4", d);
  ClockMedia::describe("http://m/2.mp4", d);
  auto a = Player::playerWithURL("http://m/1.mp4");
  auto b = Player::playerWithURL("http://m/2.mp4");
  int endsOfA = 0;
  media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, a->currentItem(),
                                 [&](auto&) { ++endsOfA; });
  // The other player runs past its end first; a count still at 0 shows that its notification was
  // not taken for this item's.
  b->play();
  loop.advance(2);
  EXPECT_EQ(endsOfA, 0);
  a->play();
  loop.advance(2);
  EXPECT_EQ(endsOfA, 1);
}

TEST_F(ClockPlayerTest, ReplaceKeepsRateAndSeekCompletesOnTheMainQueue) {
  ClockMedia::describe("http://m/a.mp4", vod(10));
  ClockMedia::describe("http://m/b.mp4", vod(20));
  auto player = Player::playerWithURL("http://m/a.mp4");
  player->play();
  loop.advance(1);
  // The new item starts at 0 and plays without another play(): two more seconds give 2.0, not 3.0.
  player->replaceCurrentItemWithPlayerItem(PlayerItem::playerItemWithURL("http://m/b.mp4"));
  EXPECT_EQ(player->rate(), 1.0);
  loop.advance(2);
  EXPECT_NEAR(player->currentTime().seconds(), 2.0, 1e-9);

  // `inside` is cleared only after seekToTime has returned, so a completion called from within
  // that call would find it true and fail the test.
  bool inside = true, done = false, finished = false;
  // The value counts units of the timescale, here 12 s. That lies beyond the first item's 10 s but
  // within the second's 20 s, so the seek must act on the replacement.
  player->seekToTime(Time::make(12'000'000'000, Time::kDefaultTimescale), [&](bool f) {
    EXPECT_TRUE(loop.isLoopThread());
    EXPECT_FALSE(inside);
    done = true;
    finished = f;
  });
  inside = false;
  EXPECT_FALSE(done);
  loop.drain();
  EXPECT_TRUE(done);
  EXPECT_TRUE(finished);
  EXPECT_EQ(player->currentTime().wholeSeconds(), 12);

  // With no item there is nothing to seek: the completion says so.
  player->replaceCurrentItemWithPlayerItem(nullptr);
  // The rate belongs to the player and outlives its item.
  EXPECT_EQ(player->rate(), 1.0);
  // `finished` is still true from the first seek, so the false expected below can only have been
  // written by the second completion.
  done = false;
  player->seekToTime(Time::withSeconds(1), [&](bool f) { done = true, finished = f; });
  loop.drain();
  EXPECT_TRUE(done);
  EXPECT_FALSE(finished);
}

TEST_F(ClockPlayerTest, LiveIsIndefiniteAndFailuresCarryReadableErrors) {
  ClockMediaDescription live;
  // A description without a duration stands for a live stream.
  live.duration.reset();
  ClockMedia::describe("http://m/live.m3u8", live);
  auto player = Player::playerWithURL("http://m/live.m3u8");
  player->play();
  loop.advance(3);
  auto item = player->currentItem();
  EXPECT_EQ(item->status(), media::PlayerItemStatus::ReadyToPlay);
  EXPECT_TRUE(item->duration().isIndefinite());
  // An indefinite time has a timescale of 0, so the conversions cannot simply divide: seconds()
  // gives NaN and wholeSeconds() gives 0.
  EXPECT_EQ(item->duration().value, 0);
  EXPECT_EQ(item->duration().timescale, 0);
  EXPECT_TRUE(std::isnan(item->duration().seconds()));
  EXPECT_EQ(item->duration().wholeSeconds(), 0);
  EXPECT_NEAR(player->currentTime().seconds(), 3.0, 1e-9);

  auto failing = vod(10);
  // Also a position in the stream: the item becomes ready, plays to 4 s and fails within the 5 s
  // advance.
  failing.failAt = 4;
  failing.failError = media::Error{"NSURLErrorDomain", -1005, "The network connection was lost.", "Lost"};
  ClockMedia::describe("http://m/f.mp4", failing);
  auto p2 = Player::playerWithURL("http://m/f.mp4");
  std::vector<int> statuses;
  p2->currentItem()->addObserver("status", media::ObservingOptionInitial | media::ObservingOptionNew,
                                 [&](const media::Change& c) { statuses.push_back(c.newValue); });
  p2->play();
  loop.advance(5);
  // Unknown at registration, ready after opening, failed at 4 s.
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2}));
  // An assertion that ends the test, because the next line dereferences the error.
  ASSERT_TRUE(p2->currentItem()->error());
  EXPECT_EQ(p2->currentItem()->error()->localizedDescription, "The network connection was lost.");

  // An address nobody described fails at open; an undescribable one is not playable at all.
  auto p3 = Player::playerWithURL("http://m/missing.mp4");
  loop.drain();
  EXPECT_EQ(p3->currentItem()->status(), media::PlayerItemStatus::Failed);
  EXPECT_EQ(p3->currentItem()->error()->localizedDescription, media::error_text::kCannotOpen);
  EXPECT_EQ(p3->currentItem()->error()->localizedFailureReason, media::error_text::kNotFound);
  auto asset = media::Asset::assetWithURL("not an address");
  media::ErrorRef error;
  // The answer and the error come back from the call itself, with no turn of the loop.
  EXPECT_EQ(asset->statusOfValueForKey("playable", &error), media::KeyValueStatus::Failed);
  EXPECT_FALSE(asset->isPlayable());
  ASSERT_TRUE(error);
}

TEST_F(ClockPlayerTest, MetadataAndLayerFramesFromTheDescription) {
  auto d = vod(5);
  // Each entry has a key, an optional text and optional bytes. The artwork uses the bytes, with an
  // explicit length of 4.
  d.metadata = {{media::kMetadataCommonKeyArtist, "Band", std::nullopt},
                {media::kMetadataCommonKeyTitle, "Song", std::nullopt},
                {media::kMetadataCommonKeyArtwork, std::nullopt, std::string("\x89PNG", 4)}};
  // Red, green, blue and alpha from the highest byte down, the same layout pixel() returns.
  d.frameColor = 0x11aa33ff;
  ClockMedia::describe("http://m/v.mp4", d);
  auto player = Player::playerWithURL("http://m/v.mp4");
  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  auto other = std::make_shared<ui::View>(ui::Rect(0, 0, 480, 320));
  auto first = media::PlayerLayer::playerLayerWithPlayer(player);
  auto second = media::PlayerLayer::playerLayerWithPlayer(player);
  first->setVideoGravity(media::VideoGravity::ResizeAspect);
  first->setFrame(ui::Rect(0, 0, 320, 240));
  first->addToView(*host);
  second->addToView(*other);
  EXPECT_FALSE(first->isReadyForDisplayForTesting());
  loop.drain();
  // Opening alone supplies a first picture; the player was never told to play.
  ASSERT_TRUE(first->isReadyForDisplayForTesting());
  EXPECT_EQ(first->currentFrame()->pixel(10, 10), 0x11aa33ffu);
  // Both layers hand out the same frame, not equal copies of it.
  EXPECT_EQ(second->currentFrame(), first->currentFrame());
  // Moved to another view and back.
  first->addToView(*other);
  // A layer has one parent at a time: adding it to the second view also takes it out of the first.
  EXPECT_EQ(first->superview(), other.get());
  EXPECT_TRUE(host->subviews().empty());
  first->addToView(*host);
  EXPECT_EQ(first->superview(), host.get());

  auto& meta = player->currentItem()->asset()->commonMetadata();
  // The entries keep the order of the description, which the indexes below depend on.
  ASSERT_EQ(meta.size(), 3u);
  EXPECT_EQ(meta[0].stringValue.value_or(""), "Band");
  EXPECT_EQ(meta[2].dataValue->size(), 4u);
}

TEST_F(ClockPlayerTest, TimeArithmetic) {
  EXPECT_EQ(Time::make(2'500'000'000, 1'000'000'000).wholeSeconds(), 2);
  // Rounds towards zero: -1.5 s gives -1, where rounding down would give -2.
  EXPECT_EQ(Time::make(-1'500'000'000, 1'000'000'000).wholeSeconds(), -1);
  EXPECT_EQ(Time::indefinite().wholeSeconds(), 0);
  // Not a number must become an invalid time and not some converted integer.
  EXPECT_FALSE(Time::withSeconds(NAN).isValid());
  EXPECT_NEAR(Time::withSeconds(0.5).seconds(), 0.5, 1e-12);
}

}  // namespace clock_player_test
