/*
 * Plays streams from a local station through the FFmpeg back end, in real time. The fixture starts
 * the station and selects the back end, openReady() opens an address and waits for the item to
 * leave its unknown status, and waitFor() turns the loop until a condition holds or time runs out.
 * Callbacks reach the tests through that loop, so waiting always means running it. Because
 * decoding is lossy and time is real, most checks allow a tolerance in colour or seconds.
 */
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MediaErrorText.h"
#include "platform/media/Player.h"
#include "station/Station.h"
#include "support/PersonText.h"
#include "support/TempDir.h"
#include "tools/media/Pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ffmpeg_player_test {

using media::Player;
using media::PlayerItemStatus;

// Counts this process's threads: Linux lists one directory entry for each under /proc/self/task.
int threadCount() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Within `tolerance` per channel of the pattern colour 0xRRGGBB (pictures pass a lossy codec).
bool near(uint32_t rgba, uint32_t rgb, int tolerance = 48) {
  // The shifts pick red, green and blue from the wanted colour. The picture's value has alpha in
  // its lowest byte, so each channel sits 8 bits higher: red is at 16 in one and at 24 in the
  // other.
  for (int shift : {16, 8, 0}) {
    int got = (rgba >> (shift + 8)) & 0xff, want = (rgb >> shift) & 0xff;
    if (std::abs(got - want) > tolerance) return false;
  }
  return true;
}

class FFmpegPlayerTest : public ::testing::Test {
 protected:
  foundation::RunLoop loop;  // real time: the back end decodes in real time
  station::Station station;

  void SetUp() override {
    media::setBackend(media::BackendKind::FFmpeg);
    // url() asks the running station for its address, so addresses can be built only after this
    // has succeeded.
    ASSERT_TRUE(station.start(0));
  }
  // gtest calls this even when the assertion in SetUp failed, so later tests in the process find
  // the clock back end selected again.
  void TearDown() override { media::setBackend(media::BackendKind::Clock); }

  std::string url(const std::string& name) const { return station.hostUrl("mob") + "media/" + name; }

  // Turns the loop while it waits, which a plain sleep would not do. With a condition that is
  // never true it serves as a pause during which callbacks still arrive.
  bool waitFor(const std::function<bool()>& condition, double seconds) { return loop.runUntil(condition, seconds); }

  // Returns the player even if opening failed or took longer than 15 s, so a caller has to check
  // the status itself.
  std::shared_ptr<Player> openReady(const std::string& address) {
    auto player = Player::playerWithURL(address);
    waitFor([&] { return player->currentItem()->status() != PlayerItemStatus::Unknown; }, 15);
    return player;
  }
};

TEST_F(FFmpegPlayerTest, Mp4IsReadySeekableShowsThePatternAndEnds) {
  auto player = openReady(url("pattern.mp4"));
  auto item = player->currentItem();
  ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay)
      << (item->error() ? item->error()->localizedFailureReason : "");
  EXPECT_NEAR(item->duration().seconds(), 8.0, 0.1);
  EXPECT_TRUE(item->canSeek());
  EXPECT_EQ(item->presentationSize().width, 320);

  auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
  auto layer = media::PlayerLayer::playerLayerWithPlayer(player);
  layer->setFrame(ui::Rect(0, 0, 320, 240));
  layer->addToView(*host);
  player->play();
  ASSERT_TRUE(waitFor([&] { return layer->isReadyForDisplayForTesting(); }, 10));
  auto frame = layer->currentFrame();
  // The three samples at x = 20, 220 and 180 are the centres of bars 0, 5 and 4 if a bar is 40
  // pixels wide, well away from edges the codec may blur.
  EXPECT_TRUE(near(frame->pixel(20, 40), pattern::kBars[0])) << std::hex << frame->pixel(20, 40);
  EXPECT_TRUE(near(frame->pixel(220, 40), pattern::kBars[5])) << std::hex << frame->pixel(220, 40);
  EXPECT_TRUE(near(frame->pixel(180, 40), pattern::kBars[4])) << std::hex << frame->pixel(180, 40);

  bool seeked = false, finished = false;
  // Leaves about one second of the 8 s stream, so the end comes soon even in real time.
  player->seekToTime(media::Time::withSeconds(7.0), [&](bool f) { seeked = true, finished = f; });
  ASSERT_TRUE(waitFor([&] { return seeked; }, 10));
  EXPECT_TRUE(finished);
  // Only a lower bound, since the player goes on playing after the seek.
  EXPECT_GE(player->currentTime().seconds(), 6.9);

  int ends = 0;
  media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item, [&](auto&) { ++ends; });
  ASSERT_TRUE(waitFor([&] { return ends == 1; }, 10));
  EXPECT_NEAR(player->currentTime().seconds(), 8.0, 0.1);
  EXPECT_EQ(player->rate(), 0.0);
  ASSERT_FALSE(item->loadedTimeRanges().empty());
}

// A paused player that seeks shows the picture of the target (the last one at or before it), not
// the key frame the decoding starts from: the pattern's white bar stands where that time puts it.
// A seek to the end shows the last picture and reports the end once.
TEST_F(FFmpegPlayerTest, PausedSeekShowsThePictureOfItsTarget) {
  auto player = openReady(url("pattern.mp4"));
  auto item = player->currentItem();
  ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay)
      << (item->error() ? item->error()->localizedFailureReason : "");
  // Counted across all four seeks below: a report from an earlier target in addition to the last
  // would make the final wait for exactly one fail.
  int ends = 0;
  media::observeItemNotification(media::kPlayerItemDidPlayToEndTimeNotification, item, [&](auto&) { ++ends; });
  const double end = item->duration().seconds();
  // Length of one picture at 25 a second, 0.04 s.
  constexpr double kFrame = 1.0 / 25;
  const double lastPicture = pattern::kSegments * pattern::kSegmentSeconds - kFrame;  // the sound lasts longer
  // Goes forward, back, forward and then to the very end, so a target may lie before what has
  // already been decoded.
  for (double target : {5.0, 2.5, 7.3, end}) {
    bool seeked = false, finished = false;
    player->seekToTime(media::Time::withSeconds(target), [&](bool f) { seeked = true, finished = f; });
    // No picture starts as late as the end of the sound, so that target expects the last picture
    // instead.
    const double picture = std::min(target, lastPicture);
    // Accepts a picture that starts at most one picture length before the target, with a little
    // slack: for 2.5 s, later than 2.455 and no later than 2.501.
    auto shown = [&] {
      auto frame = item->currentFrame();
      return frame && frame->time > picture - kFrame - 0.005 && frame->time <= picture + 0.001;
    };
    // Waits for both the completion and the picture, so the test does not depend on which comes
    // first.
    ASSERT_TRUE(waitFor([&] { return seeked && shown(); }, 10)) << target;
    EXPECT_TRUE(finished) << target;
    EXPECT_NEAR(player->currentTime().seconds(), target, 0.01);
    auto frame = item->currentFrame();
    // Left edge of the white bar, which crosses the width in 8 s: a picture at 5.0 s and 320
    // pixels wide has it at 200, so 208 is sampled as white and 180 as background.
    const int bar = int(frame->time / 8.0 * frame->width);
    if (bar + 16 > frame->width) continue;  // the bar leaves the picture at the end
    EXPECT_TRUE(near(frame->pixel(bar + 8, 166), 0xffffff)) << target << ": " << std::hex << frame->pixel(bar + 8, 166);
    EXPECT_TRUE(near(frame->pixel(bar - 20, 166), 0x202020))
        << target << ": " << std::hex << frame->pixel(bar - 20, 166);
  }
  ASSERT_TRUE(waitFor([&] { return ends == 1; }, 10));
  EXPECT_EQ(player->rate(), 0.0);
  EXPECT_NEAR(player->currentTime().seconds(), end, 0.01);
}

// A live stream is ready without a length and refuses seeking, yet its position advances and
// pictures arrive.
TEST_F(FFmpegPlayerTest, LiveIsIndefiniteAndPlays) {
  auto player = openReady(url("live/video.m3u8"));
  auto item = player->currentItem();
  ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay)
      << (item->error() ? item->error()->localizedFailureReason : "");
  EXPECT_TRUE(item->duration().isIndefinite());
  EXPECT_FALSE(item->canSeek());
  player->play();
  EXPECT_TRUE(waitFor([&] { return player->currentTime().seconds() >= 1.5 && item->currentFrame(); }, 10));
  EXPECT_FALSE(item->isPlaybackBufferEmptyForTesting());
}

TEST_F(FFmpegPlayerTest, TenMinuteReplayWindowLasts600SecondsAndSeeks) {
  // The two stamps are ten minutes apart, which makes the live address a replay with a fixed
  // length of 600 s.
  auto player = openReady(url("live/video.m3u8?wsStreamTimeABS=20260101120000&wsStreamTimeABSEnd=20260101121000"));
  auto item = player->currentItem();
  ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay)
      << (item->error() ? item->error()->localizedFailureReason : "");
  EXPECT_NEAR(item->duration().seconds(), 600.0, 0.5);
  EXPECT_TRUE(item->canSeek());
  bool seeked = false, finished = false;
  // Well inside the window and away from both ends, with the player still paused.
  player->seekToTime(media::Time::withSeconds(301), [&](bool f) { seeked = true, finished = f; });
  ASSERT_TRUE(waitFor([&] { return seeked; }, 15));
  EXPECT_TRUE(finished);
  player->play();
  ASSERT_TRUE(waitFor([&] { return item->currentFrame() && item->currentFrame()->time >= 300.5; }, 10));
  // The wide tolerance covers the real time that passes while waiting for the picture.
  EXPECT_NEAR(player->currentTime().seconds(), 301, 2);
}

TEST_F(FFmpegPlayerTest, TagsOfAacAndMp3AreRead) {
  for (std::string name : {"tagged.m4a", "tagged.mp3"}) {
    // A tagged file that was not produced is passed over, so this test can succeed having checked
    // only one format.
    if (!std::filesystem::exists(testing_support::binaryDir() + "/media/" + name)) continue;  // no MP3 encoder
    auto player = openReady(url(name));
    auto item = player->currentItem();
    ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay) << name;
    // Looking up a missing key yields an empty text, so an absent tag fails its comparison instead
    // of throwing.
    std::map<std::string, std::string> tags;
    for (auto& m : item->asset()->commonMetadata())
      if (m.stringValue) tags[m.commonKey] = *m.stringValue;
    EXPECT_EQ(tags[media::kMetadataCommonKeyArtist], "Station Band") << name;
    EXPECT_EQ(tags[media::kMetadataCommonKeyAlbumName], "Evening Songs") << name;
    EXPECT_EQ(tags[media::kMetadataCommonKeyTitle], "Harbour Tone") << name;
    // A width of 0 marks an item with sound but no picture.
    EXPECT_EQ(item->presentationSize().width, 0) << name;
  }
}

// A failure reads as the phone's player words it, in the person's language: no library's English,
// no address; what the library said goes to the log.
TEST_F(FFmpegPlayerTest, MissingRefusedAndTruncatedFailReadably) {
  struct Case {
    std::string address;
    std::string reason;  // empty: any Chinese reason
    // A piece of the technical message that must appear in the log while staying out of the texts
    // shown to a person.
    const char* logged;
  };
  // An answer of 404, a port where the connection is refused, and a file that is cut short.
  const Case cases[] = {
      {url("nothing.mp4"), media::error_text::kNotFound, "404"},
      {"http://127.0.0.1:1/pattern.mp4", media::error_text::kCannotConnect, "Connection refused"},
      {url("truncated.mp4"), "", "media: "},
  };
  for (const auto& c : cases) {
    // Created anew for each case and before the player opens, so an earlier case's messages cannot
    // satisfy this one.
    foundation::log::ScopedCapture log;
    auto player = Player::playerWithURL(c.address);
    auto item = player->currentItem();
    player->play();
    ASSERT_TRUE(waitFor([&] { return item->status() == PlayerItemStatus::Failed; }, 20)) << c.address;
    ASSERT_TRUE(item->error()) << c.address;
    const auto& error = *item->error();
    EXPECT_FALSE(error.localizedDescription.empty());
    EXPECT_FALSE(error.localizedFailureReason.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(error.localizedFailureReason, c.reason) << c.address;
    }
    // Both texts are joined, so a Latin letter in either one fails the case.
    EXPECT_FALSE(testing_support::hasLatinLetters(error.localizedDescription + error.localizedFailureReason))
        << c.address << ": " << error.localizedDescription << " / " << error.localizedFailureReason;
    EXPECT_TRUE(log.contains(c.logged)) << log.joined();
  }
}

TEST_F(FFmpegPlayerTest, StationStoppedMidStreamGivesStallOrFailure) {
  auto player = openReady(url("live/radio.m3u8"));
  auto item = player->currentItem();
  ASSERT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
  int stalls = 0;
  media::observeItemNotification(media::kPlayerItemPlaybackStalledNotification, item, [&](auto&) { ++stalls; });
  player->play();
  // One second of playing with the loop turning, so the station goes away in the middle of the
  // stream.
  waitFor([] { return false; }, 1.0);
  station.stop();
  // Either outcome counts, a stall or a failure; the test does not settle which one comes first.
  EXPECT_TRUE(waitFor([&] { return stalls > 0 || item->status() == PlayerItemStatus::Failed; }, 25));
}

TEST_F(FFmpegPlayerTest, DestroyedPlayingPlayerLeavesNoThread) {
  // A first player warms up what stays (the station's workers).
  openReady(url("live/video.m3u8"))->play();
  // The first player was a temporary and is already destroyed; this lets the threads settle before
  // they are counted.
  waitFor([] { return false; }, 0.3);
  int before = threadCount();
  auto player = openReady(url("live/video.m3u8"));
  player->play();
  waitFor([] { return false; }, 0.5);
  // Shows that a playing player does add threads; otherwise the equal count at the end would prove
  // nothing.
  EXPECT_GT(threadCount(), before);
  auto start = std::chrono::steady_clock::now();
  // Drops the last reference. The count is taken with no wait in between, so the player's threads
  // must have ended by the time this returns.
  player.reset();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, 2.0);
  EXPECT_EQ(threadCount(), before);
  loop.drain();  // results still queued from the gone player reach nobody
}

}  // namespace ffmpeg_player_test
