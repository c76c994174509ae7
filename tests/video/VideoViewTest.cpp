// The inline video player in virtual time: stalls and failures recover on their clocks, address
// refreshes go out per source and nothing restarts after the page has stopped the player, the
// time-shift address, the hand-over to full screen and back, the volume drag and the usage reports.
#include "VideoWorld.h"

#include <atomic>

#include "platform/foundation/Json.h"
#include "platform/ui/Nib.h"

namespace video_test {
namespace {

struct SeriesListener : VideoDelegate {
  std::vector<int> started;
  void onDidPlaySeries(int index) override { started.push_back(index); }
};

class VideoViewTest : public VideoWorld {};

TEST_F(VideoViewTest, AStallPlaysAgainExactlyFiveSecondsLater) {
  media::ClockMediaDescription d;
  d.duration = std::nullopt;
  d.stallAt = 3;
  media::ClockMedia::describe(kLiveUrl, d);
  auto view = makeView();
  view->playLive(live(kLiveUrl));
  ASSERT_TRUE(view->player());
  std::vector<std::pair<double, double>> rates;  // (time, rate)
  auto token = view->player()->addObserver("rate", media::ObservingOptionNew, [&](const media::Change& c) {
    rates.emplace_back(now(), c.newValue.get<double>());
  });
  for (int i = 0; i < 200 && rates.empty(); ++i) sb.advance(0.05);
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_EQ(rates[0].second, 0);  // the view paused on the empty buffer
  EXPECT_TRUE(view->isLoadingShown());
  sb.advance(rates[0].first + 4.99 - now());
  EXPECT_EQ(rates.size(), 1u);
  sb.advance(0.02);
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_NEAR(rates[1].first - rates[0].first, 5.0, 1e-9);
  EXPECT_NE(rates[1].second, 0);
  EXPECT_FALSE(view->isLoadingShown());
  EXPECT_EQ(view->controlView()->playImageName(), "video_pause");
  view->player()->removeObserver(token);
  view->back();
  view->cansuo();
}

// Every source asks its own action with its own parameters, 5.2 s after the failure, and plays
// the answer.
TEST_F(VideoViewTest, AFailureRefreshesTheAddressOfEachSourceAfterFivePointTwoSeconds) {
  const std::string replayAddress = VideoView::putTogetherReplayURL(kReplayBase, 1705321800, 1705323600);
  const std::string episodeUrl = "http://127.0.0.1:1/media/ep1.mp4";
  struct Case {
    const char* name;
    std::function<void(VideoView&)> play;
    const char* action;
    Json params;
  };
  std::vector<Case> cases = {
      {"live",
       [](VideoView& v) { v.playLive(live(kLiveUrl)); },
       VideoView::kRefreshLiveAction,
       {{"liveurl", kLiveUrl}, {"type", "1"}}},
      {"replay",
       [](VideoView& v) { v.playReplay(replay(kReplayBase, 1705321800, 1705323600)); },
       VideoView::kRefreshReplayAction,
       {{"hfurl", kReplayBase}, {"type", "1"}}},
      {"content",
       [](VideoView& v) {
         v.playContent(content({{"videourl", kMovieUrl}}));
       },
       VideoView::kRefreshVideoAction,
       {{"videourl", kMovieUrl}}},
      {"episode",
       [&](VideoView& v) {
         v.playContent(content({{"series_list", Json::array({{{"title", "第1集"}, {"url", episodeUrl}}})}}));
       },
       VideoView::kRefreshVideoAction,
       {{"videourl", episodeUrl}}},
  };
  describeFile(kFreshLiveUrl, 60);
  describeFile(VideoView::putTogetherReplayURL(kFreshLiveUrl, 1705321800, 1705323600), 1800);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& url : {kLiveUrl, replayAddress, kMovieUrl, episodeUrl}) describeUnplayable(url);
    station.clearRequestLog();
    // The answer waits until the test has seen the refresh under way: a reply handled at once would
    // end it before the test looks.
    hold();
    const size_t arrivedBefore = arrivedCount();
    auto view = makeView();
    c.play(*view);
    EXPECT_FALSE(view->player());  // the first address never played
    // An address the back end refuses fails at once.
    ASSERT_TRUE(view->isRecoveryScheduled());
    sb.advance(5.19);
    EXPECT_EQ(MobService::sharedInstance().requestsInFlight(), 0u);
    EXPECT_EQ(refreshRequests(), 0u);
    EXPECT_FALSE(view->isFetchingNewUrl());
    sb.advance(0.02);
    EXPECT_TRUE(view->isFetchingNewUrl());
    waitForArrived(arrivedBefore + 1);
    release();
    waitForRequests(c.action, 1);
    ASSERT_EQ(refreshRequests(), 1u);
    Json sent = requests(c.action)[0].params;
    for (const auto& [key, value] : c.params.items()) EXPECT_EQ(sent[key], value) << key;
    if (std::string(c.name) == "content" || std::string(c.name) == "episode") {
      EXPECT_FALSE(sent.contains("type"));
    }
    EXPECT_FALSE(view->isFetchingNewUrl());
    ASSERT_TRUE(view->player());
    // The replay's fresh base gets the window again.
    EXPECT_EQ(view->getCurrentPlayUrl().rfind(kFreshLiveUrl, 0), 0u);
    view->cansuo();
  }
}

// A channel switched to an address that cannot be played waits for that address's refresh; the
// channel still playing meanwhile running dry does not turn the refresh into a plain retry.
TEST_F(VideoViewTest, AStallWhileARefreshWaitsLeavesTheRefreshInPlace) {
  media::ClockMediaDescription stalling;
  stalling.duration = std::nullopt;
  stalling.stallAt = 3;
  media::ClockMedia::describe(kLiveUrl, stalling);
  const std::string other = "http://127.0.0.1:1/media/live/other.m3u8";
  describeUnplayable(other);
  describeLive(kFreshLiveUrl);
  auto view = makeView();
  view->playLive(live(kLiveUrl));
  ASSERT_TRUE(view->player());
  sb.advance(1);
  const double failedAt = now();
  view->playLive(live(other));
  ASSERT_TRUE(view->isRecoveryScheduled());
  const double refreshAt = view->recoveryTime();
  EXPECT_NEAR(refreshAt - failedAt, VideoView::kRecoveryDelay, 1e-6);
  // The first channel's item runs dry two seconds later.
  sb.advance(3);
  EXPECT_TRUE(view->isLoadingShown());
  EXPECT_DOUBLE_EQ(view->recoveryTime(), refreshAt);
  sb.advance(refreshAt + VideoView::kRefreshDelay + 0.01 - now());
  waitForRequests(VideoView::kRefreshLiveAction, 1);
  ASSERT_EQ(refreshRequests(), 1u);
  EXPECT_EQ(requests(VideoView::kRefreshLiveAction)[0].params["liveurl"], other);
  EXPECT_EQ(view->getCurrentPlayUrl(), kFreshLiveUrl);
  view->back();
  view->cansuo();
}

// A stream that keeps failing is asked for less often: 5.2 s, then twice as long each time, at
// most a minute; a stream that plays resets it.
TEST_F(VideoViewTest, AStreamThatKeepsFailingBacksOffAndAGoodOneResetsIt) {
  describeUnplayable(kLiveUrl);
  // Every answer is another address that fails as well.
  int answers = 0;
  refreshReply = [&answers](const station::Request& r) {
    return station::Reply::ok({{"url", r.params["liveurl"].get<std::string>() + "&r=" + std::to_string(++answers)}});
  };
  auto view = makeView();
  view->playLive(live(kLiveUrl));
  for (double delay : {5.2, 10.4, 20.8, 41.6, 60.0, 60.0}) {
    SCOPED_TRACE(delay);
    EXPECT_DOUBLE_EQ(view->nextRefreshDelay(), delay);
    const size_t before = refreshRequests();
    // The previous refresh's answer comes back on the network thread and the new address's failure
    // on the player's: wait until both were handled before moving the clock.
    ASSERT_TRUE(sb.loop.runUntil(
        [&] { return MobService::sharedInstance().requestsInFlight() == 0u && view->isRecoveryScheduled(); }, 10));
    // The player reports a failed item more than once (the address, then the item's status); the
    // later report moves the recovery, so let it land before the clock moves.
    sb.loop.runUntil([] { return false; }, 0.2);
    // The failure may have been handled while the clock was still moving past the previous refresh
    // (its answer came back meanwhile): the refresh is due `delay` after that moment, which lies at
    // most the last step (0.1 s) behind the clock.
    const double due = view->recoveryTime() + VideoView::kRefreshDelay;
    EXPECT_GE(due - sb.loop.time(), delay - 0.1 - 1e-9);
    EXPECT_LE(due - sb.loop.time(), delay + 1e-9);
    sb.advance(due - sb.loop.time() - 0.05);
    EXPECT_EQ(MobService::sharedInstance().requestsInFlight(), 0u);
    sb.advance(0.1);
    waitForRequests(VideoView::kRefreshLiveAction, before + 1);
  }
  // A stream that plays: the next failure is refreshed after 5.2 s again.
  refreshReply = [](const station::Request&) { return station::Reply::ok({{"url", kFreshLiveUrl}}); };
  describeLive(kFreshLiveUrl);
  sb.advance(60.1);
  waitForRequests(VideoView::kRefreshLiveAction, 7);
  sb.advance(0.5);
  ASSERT_TRUE(view->playerItem());
  EXPECT_EQ(view->playerItem()->status(), media::PlayerItemStatus::ReadyToPlay);
  EXPECT_DOUBLE_EQ(view->nextRefreshDelay(), 5.2);
  view->cansuo();
}

// A station that is down answers no refresh (a server error, a refusal, a reply without an
// address, as it comes back up): the overlay keeps saying the retries go on, no alert stops them,
// each waits longer than the one before, and the stream plays once an address comes.
TEST_F(VideoViewTest, ARefreshThatFailsIsTriedAgainWithALongerPauseUntilTheStreamIsBack) {
  describeUnplayable(kLiveUrl);
  auto answered = std::make_shared<std::atomic<int>>(0);
  refreshReply = [answered](const station::Request&) {
    switch ((*answered)++) {
      case 0: {
        station::Reply down = station::Reply::failure(1, "Internal Server Error");
        down.status = 500;
        return down;
      }
      case 1: return station::Reply::failure(9, "频道维护中");
      case 2: return station::Reply::ok({{"other", 1}});
      // The station is back and hands out the address that failed.
      default: return station::Reply::ok({{"url", kLiveUrl}});
    }
  };
  auto view = makeView();
  view->playLive(live(kLiveUrl));
  for (double delay : {5.2, 10.4, 20.8, 41.6}) {
    SCOPED_TRACE(delay);
    if (delay > 40) describeLive(kLiveUrl);
    const size_t before = refreshRequests();
    ASSERT_TRUE(sb.loop.runUntil(
        [&] { return MobService::sharedInstance().requestsInFlight() == 0u && view->isRecoveryScheduled(); }, 10));
    sb.loop.runUntil([] { return false; }, 0.2);
    EXPECT_EQ(sb.driver.alert(), nullptr);
    EXPECT_TRUE(view->isLoadingShown());
    EXPECT_EQ(view->loadingText(), VideoView::kLoadFailedText);
    const double due = view->recoveryTime() + VideoView::kRefreshDelay;
    EXPECT_NEAR(due - sb.loop.time(), delay, 0.1 + 1e-9);
    sb.advance(due - sb.loop.time() - 0.05);
    EXPECT_EQ(refreshRequests(), before);
    sb.advance(0.1);
    waitForRequests(VideoView::kRefreshLiveAction, before + 1);
  }
  sb.advance(0.5);
  ASSERT_TRUE(view->playerItem());
  EXPECT_EQ(view->playerItem()->status(), media::PlayerItemStatus::ReadyToPlay);
  EXPECT_FALSE(view->isLoadingShown());
  EXPECT_EQ(view->getCurrentPlayUrl(), kLiveUrl);
  EXPECT_EQ(sb.driver.alert(), nullptr);
  view->cansuo();
}

// While it retries, the area shows what a player shows: the channel's cover (without one, the
// placeholder) under the words and the way to try again, which a finger takes at once instead of
// waiting out the pause; the stream that comes back takes it all away.
TEST_F(VideoViewTest, AFailedStreamShowsItsCoverAndATapAsksAgainAtOnce) {
  const std::string cover = station.hostUrl("mob") + "pictures/news_cover.png";
  describeUnplayable(kLiveUrl);
  struct Case {
    const char* name;
    std::string thumb, thumbMob, poster;
  };
  for (const auto& c : {Case{"no cover", "", "", ""}, Case{"cover", cover, "", cover},
                        Case{"phone cover first", "http://127.0.0.1:1/big.png", cover, cover}}) {
    SCOPED_TRACE(c.name);
    station.clearRequestLog();
    auto view = makeView();
    EXPECT_FALSE(view->isShowingFailure());
    auto channel = live(kLiveUrl);
    channel->thumb = c.thumb;
    channel->thumb_mob = c.thumbMob;
    view->playLive(channel);
    ASSERT_TRUE(sb.loop.runUntil([&] { return view->isRecoveryScheduled(); }, 10));
    sb.loop.runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(view->isShowingFailure());
    EXPECT_EQ(view->posterView().imageUrl(), c.poster);
    EXPECT_EQ(view->loadingText(), VideoView::kLoadFailedText);
    EXPECT_FALSE(view->tryAgainLabel().isHidden());
    EXPECT_EQ(view->tryAgainLabel().text(), VideoView::kTryAgainText);

    // A finger on the words: the refresh goes out now, not 5.2 s after the failure.
    describeLive(kFreshLiveUrl);
    ASSERT_TRUE(sb.driver.tap(VideoView::kTryAgainText));
    EXPECT_TRUE(view->tryAgainLabel().isHidden());
    sb.advance(VideoView::kRefreshDelay + 0.01);
    waitForRequests(VideoView::kRefreshLiveAction, 1);
    sb.advance(0.5);
    ASSERT_TRUE(view->playerItem());
    EXPECT_EQ(view->playerItem()->status(), media::PlayerItemStatus::ReadyToPlay);
    EXPECT_FALSE(view->isShowingFailure());
    EXPECT_FALSE(view->isLoadingShown());
    EXPECT_EQ(refreshRequests(), 1u);
    view->cansuo();
    view->removeFromSuperview();
  }
}

TEST_F(VideoViewTest, NoSecondRestartWhileFetchingAndALateReplyAfterCansuoStartsNothing) {
  describeUnplayable(kLiveUrl);
  describeLive(kFreshLiveUrl);
  hold();
  auto view = makeView();
  auto channel = live(kLiveUrl);
  view->playLive(channel);
  sb.advance(5.2);
  waitForArrived(1);
  EXPECT_TRUE(view->isFetchingNewUrl());
  // Another failure while the refresh is out: its restart does nothing.
  view->playLive(live("http://127.0.0.1:1/media/live/other.m3u8"));
  sb.advance(11);
  EXPECT_EQ(arrivedCount(), 1u);
  EXPECT_EQ(MobService::sharedInstance().requestsInFlight(), 1u);
  // The page leaves; the answer comes afterwards.
  view->back();
  view->cansuo();
  release();
  waitForRequests(VideoView::kRefreshLiveAction, 1);
  sb.advance(10);
  EXPECT_FALSE(view->player());
  EXPECT_EQ(view->getCurrentPlayUrl(), "");
  EXPECT_EQ(arrivedCount(), 1u);
  EXPECT_EQ(sb.driver.alert(), nullptr);
}

TEST_F(VideoViewTest, TheSameAddressIsNotReloadedUntilAReturnFromFullScreenWithoutPlayer) {
  describeLive(kLiveUrl);
  auto view = makeView();
  view->playLive(live(kLiveUrl));
  sb.advance(0.1);
  auto first = view->playerItem();
  view->setURL(kLiveUrl);
  EXPECT_EQ(view->playerItem(), first);
  view->onDidQuitFullScreen(kLiveUrl, 0, 0, nullptr);
  EXPECT_TRUE(view->isFullBack());
  auto second = view->playerItem();
  EXPECT_NE(second, first);
  view->setURL(kLiveUrl);
  EXPECT_NE(view->playerItem(), second);
  view->cansuo();
}

TEST_F(VideoViewTest, SeriesAdvanceToTheNextEpisodeAndStopAfterTheLast) {
  Json episodes = Json::array();
  for (int i = 0; i < 3; ++i) {
    const std::string url = "http://127.0.0.1:1/media/ep" + std::to_string(i) + ".mp4";
    describeFile(url, 10);
    episodes.push_back({{"title", "第" + std::to_string(i + 1) + "集"}, {"url", url}});
  }
  auto listener = std::make_shared<SeriesListener>();
  auto view = makeView();
  view->setDelegate(listener.get());
  auto item = content({{"series_list", episodes}});
  view->playContent(item);
  EXPECT_EQ(listener->started, std::vector<int>{0});
  for (int i = 0; i < 40; ++i) sb.advance(1);
  EXPECT_EQ(listener->started, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(view->sitcomSelectIndex(), 2);
  EXPECT_EQ(view->getCurrentPlayUrl(), "http://127.0.0.1:1/media/ep2.mp4");
  EXPECT_EQ(view->player()->rate(), 0);
  // Choosing an episode outside the list plays nothing.
  view->playSeries(item, 7);
  EXPECT_EQ(view->getCurrentPlayUrl(), "http://127.0.0.1:1/media/ep2.mp4");
  view->cansuo();
}

TEST_F(VideoViewTest, AContentItemWithBothAddressesPlaysItsOwn) {
  describeFile(kMovieUrl, 100);
  auto view = makeView();
  view->playContent(content(
      {{"videourl", kMovieUrl}, {"series_list", Json::array({{{"title", "第1集"}, {"url", "http://x/ep.mp4"}}})}}));
  EXPECT_EQ(view->getCurrentPlayUrl(), kMovieUrl);
  view->cansuo();
}

TEST_F(VideoViewTest, AnEmptyAddressPlaysNothingAndMakesNoBar) {
  auto view = makeView();
  view->playLive(live(""));
  view->playShotLive("");
  EXPECT_FALSE(view->player());
  EXPECT_EQ(view->controlView(), nullptr);
  view->cansuo();  // never played: no report, the timers are stopped all the same
  EXPECT_TRUE(events("live_cast").empty());
}

// Vertical drags turn the volume (0.04 per 5 points, upward louder); a drag that starts at full
// volume starts from 0.4; a more horizontal drag leaves it; the system volume stays within 0…1.
TEST_F(VideoViewTest, VolumeDrag) {
  describeLive(kLiveUrl);
  struct Case {
    float start;
    double dx, dy;  // the drag
    double expected;
  };
  for (auto c : std::initializer_list<Case>{
           {1.0f, 0, -50, 0.8}, {0.5f, 0, 50, 0.1}, {0.3f, 0, -100, 1.0}, {0.5f, 60, -30, 0.5}, {0.6f, 0, 100, 0.0}}) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.dx << "," << c.dy);
    media::SystemVolume::shared().setValue(0.5);
    auto view = makeView();
    view->playLive(live(kLiveUrl));
    sb.advance(0.1);
    view->player()->setVolume(c.start);
    ASSERT_TRUE(sb.driver.pan(&view->volumeControlView(), c.dx, c.dy, 10));
    EXPECT_NEAR(view->player()->volume(), c.expected, 1e-5);
    if (c.dx == 0) {
      EXPECT_NEAR(media::SystemVolume::shared().value(), c.expected, 1e-5);
    }
    view->cansuo();
    view->removeFromSuperview();
  }
}

TEST_F(VideoViewTest, TimeShiftAddressCarriesTheDeviceLocalWindowAndTheBarSeeksInIt) {
  PinnedTimeZone zone("Asia/Shanghai");
  // 2024-01-15 20:30:00 to 21:00:00 in Shanghai.
  const int64_t start = 1705321800, end = 1705323600;
  EXPECT_EQ(VideoView::putTogetherReplayURL("http://h/live.m3u8?k=1", start, end),
            "http://h/live.m3u8?k=1&wsStreamTimeABS=20240115203000&wsStreamTimeABSEnd=20240115210000");
  const std::string address = VideoView::putTogetherReplayURL(kReplayBase, start, end);
  describeFile(address, 1800);
  const std::string sought = kReplayBase + "&wsStreamTimeABS=20240115204000&wsStreamTimeABSEnd=20240115210000";
  describeFile(sought, 1200);
  auto view = makeView();
  view->playReplay(replay(kReplayBase, start, end));
  sb.advance(0.5);
  ASSERT_TRUE(view->controlView());
  EXPECT_EQ(view->startTime(), start);
  EXPECT_EQ(view->endTime(), end);
  EXPECT_TRUE(view->controlView()->isProcessUrl());
  view->controlView()->seekTo(600);
  EXPECT_EQ(view->getCurrentPlayUrl(), sought);  // the view follows the bar's new item
  EXPECT_EQ(view->startTimeOffset(), 600);
  sb.advance(2);
  EXPECT_EQ(view->playerItem()->status(), media::PlayerItemStatus::ReadyToPlay);
  EXPECT_GE(view->currentPlayBackTime(), 1.0);
  EXPECT_EQ(view->controlView()->currentTimeLabel().text().substr(0, 3), "10:");
  EXPECT_EQ(view->controlView()->totalTimeLabel().text(), "30:00");
  view->cansuo();
}

TEST_F(VideoViewTest, HandOverToFullScreenAndBack) {
  describeLive(kLiveUrl);
  auto view = makeView();
  auto channel = live(kLiveUrl);
  view->playLive(channel);
  sb.advance(1);
  auto player = view->player();
  view->buttonFullScreen();
  auto* full = view->fullScreenView();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->received(),
            (std::vector<std::string>{"setIsFromVideoView", "setDelegate", "setNowTime", "setIntoTime", "show",
                                      "initWithMovieController", "playLiveOnFullScreen"}));
  EXPECT_EQ(full->player(), player);
  EXPECT_EQ(full->intoTime(), view->intoTime());
  EXPECT_NE(player->rate(), 0);  // the same player keeps playing
  EXPECT_TRUE(sb.driver.isShowing("新闻综合频道"));
  full->quit();
  EXPECT_EQ(view->fullScreenView(), nullptr);
  EXPECT_EQ(view->player(), player);
  EXPECT_NE(player->rate(), 0);

  // An episode other than the first is told to the delegate on the return.
  auto listener = std::make_shared<SeriesListener>();
  view->setDelegate(listener.get());
  view->onDidQuitFullScreen(kLiveUrl, 12, 0, player);
  EXPECT_TRUE(listener->started.empty());
  view->onDidQuitFullScreen(kLiveUrl, 12, 2, player);
  EXPECT_EQ(listener->started, std::vector<int>{2});
  EXPECT_EQ(view->sitcomSelectIndex(), 2);
  EXPECT_EQ(view->nowTime(), 12);  // the position handed back is kept
  // The tick has run once since: a live channel's bar shows the player's own whole seconds.
  EXPECT_EQ(view->currentPlayBackTime(), static_cast<double>(player->currentTime().wholeSeconds()));

  // A content item that forbids full screen never opens it.
  auto shut = makeView();
  describeFile(kMovieUrl, 100);
  shut->playContent(content({{"videourl", kMovieUrl}, {"isNOFullSC", true}}));
  shut->buttonFullScreen();
  EXPECT_EQ(shut->fullScreenView(), nullptr);
  shut->cansuo();
  view->cansuo();
}

// The usage report at the stop names the first source held, with its own fields.
TEST_F(VideoViewTest, ReportsPerSource) {
  describeLive(kLiveUrl);
  const std::string replayAddress = VideoView::putTogetherReplayURL(kReplayBase, 1705321800, 1705323600);
  describeFile(replayAddress, 1800);
  describeFile(kMovieUrl, 100);
  struct Case {
    const char* event;
    std::function<void(VideoView&)> play;
    std::string page;
    Json extend;
  };
  std::vector<Case> cases = {
      {"live_cast",
       [](VideoView& v) { v.playLive(live(kLiveUrl)); },
       "首页_直播_新闻综合频道_新闻综合频道",
       {{"cast_type", "tv"},
        {"cast_channel_id", "5001"},
        {"cast_channel", "新闻综合频道"},
        {"ppage", "首页_直播"},
        {"fromlocal", "首页_直播_新闻综合频道"}}},
      {"relive_cast",
       [](VideoView& v) { v.playReplay(replay(kReplayBase, 1705321800, 1705323600)); },
       "晚间新闻_首页_直播_新闻综合频道_新闻综合频道",
       {{"cast_channel", "5001"},
        {"cast_datetime", "2024-01-15 20:30"},
        {"cast_title", "晚间新闻"},
        {"ppage", "首页_直播"}}},
      {"video_play",
       [](VideoView& v) {
         v.playContent(content({{"videourl", kMovieUrl}}));
       },
       "首页_点播_纪录片_纪录片",
       {{"video_id", "88"},
        {"video_title", "纪录片"},
        {"cat_id", "12"},
        {"video_length", 100},
        {"ppage", "首页_点播"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    // Only this row's report is looked at.
    auto& mirror = services::AnalyticsMirror::shared();
    const size_t reportedBefore = mirror.events().size();
    const size_t sameBefore = events(c.event).size();
    auto view = makeView();
    c.play(*view);
    sb.advance(3);
    view->back();
    view->cansuo();
    auto reports = events(c.event);
    ASSERT_EQ(reports.size(), sameBefore + 1);
    const auto& report = reports.back();
    EXPECT_EQ(report.properties["pagename"], c.page);
    EXPECT_EQ(report.properties["ctx"], "VideoView");
    Json extend = Json::parse(report.properties["extendinfo"].get<std::string>());
    for (const auto& [key, value] : c.extend.items()) EXPECT_EQ(extend[key], value) << key;
    EXPECT_EQ(extend["start_time"], view->intoTime());
    if (std::string(c.event) != "video_play") {
      EXPECT_GE(extend["video_length"].get<int64_t>(), 2);
    }
    EXPECT_EQ(mirror.events().size(), reportedBefore + 1);
  }
}

}  // namespace
}  // namespace video_test
