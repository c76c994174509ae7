// The control bars' timeline: the time texts, the shown position that never goes back, the
// time-shift window read from the address and the seek that rewrites it, the on-demand seek, and
// the inline bar's layouts (live, submission, full-screen button before the item is ready).
#include "VideoWorld.h"

#include "view/media/MediaProgressView.h"
#include "view/media/VideoPlayControlView.h"
#include "view/media/VideoPlayFullScreenControlView.h"

#include "platform/ui/Screen.h"

#include <cmath>
#include <limits>

namespace video_bars_test {
namespace {

using video_test::PinnedTimeZone;
using video_test::VideoWorld;

// The player's side of the timeline, as the inline or the full-screen player keeps it.
struct Timeline : KeepsVideoTimeline<VideoPlayControlViewDelegate> {
  int playTaps = 0, fullScreenTaps = 0;
  // Counting, rather than setting a flag, lets a test tell a tap the bar swallowed from one it
  // passed on, and a single call from a repeated one.
  void buttonPlayTapping() override { ++playTaps; }
  void buttonFullScreen() override { ++fullScreenTaps; }
};

// The same timeline behind the full-screen bar's own delegate type. Play taps are dropped because
// only the timeline matters to the test that uses it.
struct FullTimeline : KeepsVideoTimeline<VideoPlayFullScreenDelegate> {
  void buttonPlayTapping() override {}
};

class VideoBarsTest : public VideoWorld {
 protected:
  // A playing player of the address, once its item is ready.
  std::shared_ptr<media::Player> playing(const std::string& url) {
    // The address must have been described to the media clock beforehand, or the item may not
    // become ready. A timeout after 5 seconds records a failure but still returns the player, so
    // the calling test goes on.
    auto player = media::Player::playerWithURL(url);
    player->play();
    EXPECT_TRUE(
        sb.loop.runUntil([&] { return player->currentItem()->status() == media::PlayerItemStatus::ReadyToPlay; }, 5));
    return player;
  }
  // Moves the player behind the bar's back, so the bar learns of the new position only at its next
  // refreshView. Draining lets the seek finish before that.
  void seekPlayer(media::Player& player, double seconds) {
    player.seekToTime(media::Time::withSeconds(seconds));
    sb.loop.drain();
  }
};

// Seconds are cut, not rounded, and the hours appear only from 3600 on: 95.5 is 1 minute and 35
// seconds, 3599 is still 59:59. A length that is not finite reads as 00:00, and must be caught
// before any conversion to an integer, which would be undefined.
TEST(VideoTimelineText, FormatsMinutesAndHours) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (auto c : std::initializer_list<Case>{{95.5, "01:35"},
                                            {12.7, "00:12"},
                                            {7200, "02:00:00"},
                                            {3599, "59:59"},
                                            {3600, "01:00:00"},
                                            {0, "00:00"},
                                            {std::numeric_limits<double>::quiet_NaN(), "00:00"},
                                            {std::numeric_limits<double>::infinity(), "00:00"}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(video_timeline::timeText(c.seconds), c.text);
  }
}

TEST(VideoTimelineText, TheShownPositionNeverGoesBack) {
  // The player falls back from 40 to 30: the position grows on by 0.1999 a refresh.
  double shown = 40;
  shown = video_timeline::nextShownPosition(shown, 30);
  EXPECT_DOUBLE_EQ(shown, 40.1999);
  shown = video_timeline::nextShownPosition(shown, 31);
  EXPECT_DOUBLE_EQ(shown, 40.3998);
  // Once the player is ahead, at 41 against 40.3998, its position is taken as it is, without the
  // step.
  EXPECT_EQ(video_timeline::nextShownPosition(shown, 41), 41);
  // Flagged valid but with a timescale of 0, so the flag alone is not enough to allow the
  // division; the result is 0.
  media::Time odd{5, 0, media::Time::kValid};
  EXPECT_EQ(video_timeline::wholeSeconds(odd), 0);
  EXPECT_EQ(video_timeline::wholeSeconds(media::Time::make(12'700, 1000)), 12);
}

TEST(VideoTimelineText, TheWindowIsReadFromTheFirstFourteenDigitsAndASeekKeepsTheRest) {
  // The stamps carry no zone and are read in the local one, so without pinning it the expected
  // seconds would depend on the machine. It has to stay alive to the end of the test.
  PinnedTimeZone zone("Asia/Shanghai");
  const int64_t eight = 1451649600;  // 2016-01-01 20:00:00 in Shanghai
  const std::string plain = "http://h/live.m3u8?k=1&wsStreamTimeABS=20160101200000&wsStreamTimeABSEnd=20160101210000";
  // The start's name in the address is also the beginning of the end's name, so the lookup must
  // not take one for the other.
  EXPECT_EQ(video_timeline::stampSeconds(plain, video_timeline::kStartKey), eight);
  EXPECT_EQ(video_timeline::stampSeconds(plain, video_timeline::kEndKey), eight + 3600);
  // 600 seconds move the start from 20:00:00 to 20:10:00; the other parameters and the end stay
  // untouched.
  EXPECT_EQ(video_timeline::withStart(plain, eight + 600),
            "http://h/live.m3u8?k=1&wsStreamTimeABS=20160101201000&wsStreamTimeABSEnd=20160101210000");
  // Sixteen digits: the first fourteen are the stamp, and the trailing 00 is carried over
  // unchanged behind the rewritten one.
  const std::string longer =
      "http://h/live.m3u8?k=1&wsStreamTimeABS=2016010120000000&wsStreamTimeABSEnd=2016010121000000";
  EXPECT_EQ(video_timeline::stampSeconds(longer, video_timeline::kStartKey), eight);
  EXPECT_EQ(video_timeline::stampSeconds(longer, video_timeline::kEndKey), eight + 3600);
  EXPECT_EQ(video_timeline::withStart(longer, eight + 600),
            "http://h/live.m3u8?k=1&wsStreamTimeABS=2016010120100000&wsStreamTimeABSEnd=2016010121000000");
  // A text that does not parse reads as 0; a missing window stays missing.
  EXPECT_EQ(video_timeline::stampSeconds("x?wsStreamTimeABS=2016AB01200000", video_timeline::kStartKey), 0);
  EXPECT_EQ(video_timeline::stampSeconds("x?a=1", video_timeline::kStartKey), std::nullopt);
  // Four digits are too few for a stamp, so no address is returned, rather than one with a
  // half-replaced value.
  EXPECT_EQ(video_timeline::withStart("x?wsStreamTimeABS=2016", eight), std::nullopt);
}

TEST_F(VideoBarsTest, AnOnDemandItemShowsItsLengthAndTheWholeSecondsPlayed) {
  // Described before the player is created, since the length shown later comes from here.
  describeFile(video_test::kMovieUrl, 95.5);
  auto player = playing(video_test::kMovieUrl);
  Timeline timeline;
  auto bar = VideoPlayControlView::create();
  bar->setPlayDelegate(&timeline);
  bar->setIsLive(false, false);
  bar->setMoviePlayerController(player);
  seekPlayer(*player, 12.7);
  bar->refreshView();
  EXPECT_EQ(bar->labRightTime().text(), "01:35");
  EXPECT_EQ(bar->labLeftTime().text(), "00:12");
  ASSERT_TRUE(bar->videoProgressView());
  // The label cuts the length to 95 seconds, but the seek bar keeps the fraction.
  EXPECT_FLOAT_EQ(static_cast<float>(bar->videoProgressView()->allTime()), 95.5f);
  seekPlayer(*player, 13.05);
  bar->refreshView();
  EXPECT_EQ(bar->labLeftTime().text(), "00:13");
  // A seek asks the player in nanoseconds and shows where it is at once.
  bar->seekTo(40);
  sb.loop.drain();
  EXPECT_EQ(timeline.currentPlayBackTime(), 40);
  // The player is running, so its position may already be slightly past 40; the timeline's own
  // value above is exact.
  EXPECT_NEAR(player->currentTime().seconds(), 40, 0.05);
  // The player falls back to 30: the shown position does not.
  seekPlayer(*player, 30.2);
  bar->refreshView();
  // 30 is below the shown 40, so the position becomes 40 + 0.1999 and the label, cut to whole
  // seconds, stays at 00:40.
  EXPECT_DOUBLE_EQ(timeline.currentPlayBackTime(), 40.1999);
  EXPECT_EQ(bar->labLeftTime().text(), "00:40");
}

// Here a seek does not move the player within its item: it puts a later start into the address and
// plays that. The position shown is then startTimeOffset plus what the new item has played.
TEST_F(VideoBarsTest, ATimeShiftWindowGivesTheTotalAndASeekPlaysTheRewrittenAddress) {
  PinnedTimeZone zone("Asia/Shanghai");
  const std::string address =
      video_test::kReplayBase + "&wsStreamTimeABS=20160101200000&wsStreamTimeABSEnd=20160101210000";
  const std::string sought =
      video_test::kReplayBase + "&wsStreamTimeABS=20160101201000&wsStreamTimeABSEnd=20160101210000";
  describeFile(address, 3600);
  // Ten minutes less than the full hour, because this address starts 600 seconds later.
  describeFile(sought, 3000);
  auto player = playing(address);
  Timeline timeline;
  auto bar = VideoPlayControlView::create();
  bar->setPlayDelegate(&timeline);
  bar->setIsLive(false, true);
  bar->setMoviePlayerController(player);
  EXPECT_EQ(timeline.startTime(), 1451649600);
  // The end less the start is 3600 seconds, which gives the 01:00:00 of the right label.
  EXPECT_EQ(timeline.endTime(), 1451653200);
  bar->refreshView();
  EXPECT_EQ(bar->labRightTime().text(), "01:00:00");
  bar->seekTo(600);
  EXPECT_EQ(player->currentItem()->asset()->url(), sought);
  EXPECT_NE(player->rate(), 0);  // the rate is kept
  EXPECT_EQ(timeline.startTimeOffset(), 600);
  // The new item starts at its own zero, and the 600 already sits in the offset.
  EXPECT_EQ(timeline.currentPlayBackTime(), 0);
  // Reading the start again from the rewritten address would count the 600 seconds twice.
  EXPECT_EQ(timeline.startTime(), 1451649600);  // the programme's start stays
  ASSERT_TRUE(
      sb.loop.runUntil([&] { return player->currentItem()->status() == media::PlayerItemStatus::ReadyToPlay; }, 5));
  // 1.1 seconds give one whole second played, so the left label is 600 + 1 = 601 seconds, or
  // 10:01. The right label still shows the window, not the new item's 3000 seconds.
  sb.advance(1.1);
  bar->refreshView();
  EXPECT_EQ(bar->labLeftTime().text(), "10:01");
  EXPECT_EQ(bar->labRightTime().text(), "01:00:00");
}

TEST_F(VideoBarsTest, LiveSubmissionAndNotReadyLayouts) {
  const double width = ui::Screen::mainBounds().width();
  describeLive(video_test::kLiveUrl);
  Timeline timeline;
  auto live = VideoPlayControlView::create();
  live->setPlayDelegate(&timeline);
  live->setIsLive(true, false);
  live->titleLabel().setText("新闻综合频道");
  EXPECT_EQ(live->videoProgressView(), nullptr);
  EXPECT_TRUE(live->labLeftTime().isHidden());
  EXPECT_TRUE(live->labRightTime().isHidden());
  EXPECT_FALSE(live->titleLabel().isHidden());
  EXPECT_TRUE(live->airPlayButton().isHidden());
  // The full-screen button is ignored until the item is ready.
  auto player = media::Player::playerWithURL(video_test::kLiveUrl);
  // The player is handed over before it plays, so its item is not ready and the tap below must not
  // reach the delegate.
  live->setMoviePlayerController(player);
  live->btnFullScreenTapping();
  EXPECT_EQ(timeline.fullScreenTaps, 0);
  player->play();
  ASSERT_TRUE(
      sb.loop.runUntil([&] { return player->currentItem()->status() == media::PlayerItemStatus::ReadyToPlay; }, 5));
  live->btnFullScreenTapping();
  EXPECT_EQ(timeline.fullScreenTaps, 1);
  live->refreshView();
  EXPECT_EQ(live->labRightTime().text(), "00:00");

  auto plain = VideoPlayControlView::create();
  plain->setPlayDelegate(&timeline);
  plain->setIsLive(false, false);
  auto shot = VideoPlayControlView::create();
  // Set before setIsLive, as the checks below expect the submission layout once that call is done.
  shot->setIsShot(true);
  shot->setPlayDelegate(&timeline);
  shot->setIsLive(false, false);
  ASSERT_TRUE(plain->videoProgressView() && shot->videoProgressView());
  EXPECT_EQ(plain->videoProgressView()->frame().width(), width - 210);
  // On a screen 414 wide the plain bar's timeline is 204 and the submission's 284.
  EXPECT_EQ(shot->videoProgressView()->frame().width(), plain->videoProgressView()->frame().width() + 80);
  EXPECT_TRUE(shot->fullScreenButton().isHidden());
  EXPECT_TRUE(shot->airPlayButton().isHidden());
  EXPECT_TRUE(shot->lineLabel().isHidden());
  EXPECT_FALSE(plain->fullScreenButton().isHidden());
  EXPECT_TRUE(plain->titleLabel().isHidden());

  // The end of a ready item leaves the bar; a failed one clears it.
  timeline.setCurrentPlayBackTime(12);
  // The timeline is shared by the bars, so 12 is set first to show that stopping a ready item
  // leaves both the position and the pause image.
  live->setPlayPlaying();
  live->setPlayStop();
  EXPECT_EQ(timeline.currentPlayBackTime(), 12);
  EXPECT_EQ(live->playImageName(), "video_pause");
  describeUnplayable("http://127.0.0.1:1/media/gone.mp4");
  plain->setMoviePlayerController(media::Player::playerWithURL("http://127.0.0.1:1/media/gone.mp4"));
  timeline.setCurrentPlayBackTime(12);
  // Position and offset are given values other than 0, so the zeros checked below can only come
  // from the stop.
  timeline.setStartTimeOffset(30);
  plain->setPlayPlaying();
  plain->setPlayStop();
  EXPECT_EQ(timeline.currentPlayBackTime(), 0);
  EXPECT_EQ(timeline.startTimeOffset(), 0);
  EXPECT_EQ(plain->playImageName(), "video_play");
}

// The full-screen bar writes its right label only once the item is ready; while the length is
// unknown the seek bar's total is not a number; its removal pauses a playing player.
TEST_F(VideoBarsTest, TheFullScreenBarWaitsForTheItem) {
  media::ClockMediaDescription slow;
  slow.duration = 95.5;
  // Keeps the item from becoming ready for 2 seconds, which gives the first refresh an item
  // without a length.
  slow.openDelay = 2;
  media::ClockMedia::describe(video_test::kMovieUrl, slow);
  FullTimeline timeline;
  auto bar = VideoPlayFullScreenControlView::create();
  bar->setPlayDelegate(&timeline);
  bar->setIsLive(false, false);
  auto player = media::Player::playerWithURL(video_test::kMovieUrl);
  player->play();
  bar->setMoviePlayerController(player);
  // A text the bar would not produce by itself here: if it is still there after the refresh, the
  // label was not written. 00:00 could not show that.
  bar->labRightTime().setText("07:07");
  bar->refreshView();
  EXPECT_EQ(bar->labRightTime().text(), "07:07");
  ASSERT_TRUE(bar->videoProgressView());
  EXPECT_TRUE(std::isnan(bar->videoProgressView()->allTime()));
  // Just past the opening delay of 2 seconds.
  sb.advance(2.1);
  ASSERT_EQ(player->currentItem()->status(), media::PlayerItemStatus::ReadyToPlay);
  bar->refreshView();
  EXPECT_EQ(bar->labRightTime().text(), "01:35");
  // The bar needs a parent, or removeFromSuperview would have nothing to remove it from. The
  // test's own pointers keep bar and player alive for the checks after the removal.
  auto holder = std::make_shared<ui::View>();
  holder->addSubview(bar);
  bar->removeFromSuperview();
  EXPECT_EQ(player->rate(), 0);
  EXPECT_EQ(bar->moviePlayerController(), nullptr);
}

}  // namespace
}  // namespace video_bars_test
