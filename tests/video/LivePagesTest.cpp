// The live TV page, its details tab, the channel list and the schedule, against a station whose
// clock is the test's virtual clock.
#include "VideoWorld.h"

#include "view/comments/CommentController.h"
#include "view/common/PzNavigationController.h"
#include "view/common/TabView.h"
#include "view/media/MediaPlaybillController.h"
#include "view/media/MediaPlaybillListController.h"
#include "view/media/MediaTVVideoController.h"
#include "view/media/MediaVideoInfoController.h"
#include "view/media/VideoFullScreenView.h"
#include "view/media/ZhiBoViewController.h"

#include "platform/shell/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <atomic>
#include <functional>
#include <sstream>

namespace video_test {
namespace {

constexpr const char* kLiveAction = "mob.php?m=mobile&c=norviplay&a=live";

class LivePagesTest : public VideoWorld {
 protected:
  void SetUp() override {
    VideoWorld::SetUp();
    // The station's schedules are made around the virtual clock, which is "now" on the device.
    station.setNowTime(static_cast<int64_t>(sb.clock.now()));
    foundation::UserDefaults::standard().removeObjectForKey("localNowTime");
    foundation::UserDefaults::standard().removeObjectForKey("serverNowTime");
  }

  std::shared_ptr<PzNavigationController> showInNavigation(const ui::ViewControllerRef& screen) {
    nav = std::make_shared<PzNavigationController>(screen);
    sb.window->setRootViewController(nav);
    settle();
    return nav;
  }
  void settle() {
    sb.loop.drain();
    sb.window->layoutIfNeeded();
    sb.advance(1);
    sb.window->layoutIfNeeded();
  }
  // The channel page opened by its ids (as a push or a link opens it) over an empty screen, once it
  // has asked the station for the channel.
  std::shared_ptr<MediaTVVideoController> openChannelByIds() {
    showInNavigation(std::make_shared<ui::ViewController>());
    auto page = std::make_shared<MediaTVVideoController>();
    page->setCatid("30");
    page->setContentid("5001");
    page->setIsLiveJump(true);
    nav->pushViewController(page, false);
    settle();
    waitForRequests(MediaTVVideoController::kShowAction, 1);
    return page;
  }
  // The channels of the station's live list, as the list page reads them.
  std::vector<std::shared_ptr<LiveModel>> stationChannels() {
    auto list = std::make_shared<ZhiBoViewController>();
    list->setDictInfo({{"name", "电视直播"}, {"type_value", "30"}});
    list->view();
    waitForRequests(kLiveAction, 1);
    return list->lists();
  }
  MediaTVVideoController* tvPage() const { return dynamic_cast<MediaTVVideoController*>(nav->topViewController()); }
};

TEST_F(LivePagesTest, TabsByHowThePageWasOpened) {
  const double w = ui::Screen::mainBounds().width();
  auto withSchedule = live(kLiveUrl);
  withSchedule->billcontent.push_back(BaseModel::make<BillcontentModel>(Json{{"title", "午间新闻"}}));
  auto withoutSchedule = live(kLiveUrl);
  struct Case {
    const char* name;
    std::function<void(MediaTVVideoController&)> open;
    uint64_t tabs;
  };
  for (const auto& c : std::vector<Case>{
           {"camera", [&](auto& p) { p.setIsSSJT(true), p.setLiveModel(withSchedule); }, 2},
           {"channel strip", [&](auto& p) { p.setLiveModel(withoutSchedule); }, 3},
           {"list, schedule", [&](auto& p) { p.setLiveModel(withSchedule), p.setIsLiveJump(true); }, 3},
           {"list, no schedule", [&](auto& p) { p.setLiveModel(withoutSchedule), p.setIsLiveJump(true); }, 2},
           {"ids, not fetched", [&](auto& p) { p.setCatid("30"), p.setContentid("5001"), p.setIsLiveJump(true); }, 2},
           {"replay", [&](auto& p) { p.setReplayModel(replay(kReplayBase, 1, 2)); }, 2},
       }) {
    SCOPED_TRACE(c.name);
    MediaTVVideoController page;
    c.open(page);
    EXPECT_EQ(page.numberOfTabsForViewPager(page), c.tabs);
    EXPECT_DOUBLE_EQ(page.viewPagerValueForOption(page, ViewPagerDelegate::TabWidth, 10), w / double(c.tabs));
  }
  MediaTVVideoController page;
  for (uint64_t i = 0; i < 3; ++i)
    EXPECT_EQ(dynamic_cast<ui::Label*>(page.viewPagerViewForTabAtIndex(page, i).get())->text(),
              (std::vector<std::string>{"详情", "评论", "回放"})[i]);
}

TEST_F(LivePagesTest, TheChannelListOpensTheLivePageWhichPlaysAboveItsTabs) {
  auto list = std::make_shared<ZhiBoViewController>();
  list->setDictInfo({{"name", "电视直播"}, {"type_value", "30"}});
  showInNavigation(list);
  list->setNav(nav.get());
  waitForRequests(kLiveAction, 1);
  sb.window->layoutIfNeeded();
  EXPECT_EQ(requests(kLiveAction)[0].params["catid"], "30");
  ASSERT_GE(list->lists().size(), 4u);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int64_t>(list->lists().size()));
  ASSERT_TRUE(sb.driver.tap("新闻综合频道"));
  settle();
  auto* page = tvPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isLiveJump());
  ASSERT_TRUE(page->videoView());
  ASSERT_TRUE(page->videoView()->player());
  EXPECT_EQ(page->videoView()->getCurrentPlayUrl(), page->liveModel()->ios_url.value_or("?"));
  EXPECT_TRUE(sb.driver.isShowing("详情"));
  EXPECT_TRUE(sb.driver.isShowing("评论"));
  EXPECT_TRUE(sb.driver.isShowing("回放"));
  // The details tab shows the channel.
  auto* info = dynamic_cast<MediaVideoInfoController*>(page->viewControllerAtIndex(0).get());
  ASSERT_TRUE(info);
  info->view();
  EXPECT_EQ(info->titLabel()->text(), "新闻综合频道");
  EXPECT_EQ(info->textView()->text(), page->liveModel()->description.value_or("?"));
  EXPECT_GT(info->textViewHeight(), 5);
  auto* comments = dynamic_cast<CommentController*>(page->viewControllerAtIndex(1).get());
  ASSERT_TRUE(comments);
  EXPECT_EQ(comments->commentid(), "content_30-5001-1");

  // Leaving stops the player with a report.
  nav->popViewController(false);
  settle();
  EXPECT_EQ(events("live_cast").size(), 1u);
}

TEST_F(LivePagesTest, OnMobileDataTheChannelAsksFirstAndCancelLeaves) {
  auto channels = stationChannels();
  ASSERT_FALSE(channels.empty());
  foundation::UserDefaults::standard().setInteger("NetStatusKey", 1);
  auto root = std::make_shared<ui::ViewController>();
  showInNavigation(root);
  auto page = std::make_shared<MediaTVVideoController>();
  page->setLiveModel(channels[0]);
  nav->pushViewController(page, false);
  settle();
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), MediaTVVideoController::kMobilePrompt);
  EXPECT_FALSE(page->videoView()->player());
  ASSERT_TRUE(sb.driver.tapAlertButton("取消播放"));
  settle();
  EXPECT_EQ(nav->topViewController(), root.get());

  // "继续播放" plays.
  auto again = std::make_shared<MediaTVVideoController>();
  again->setLiveModel(channels[0]);
  nav->pushViewController(again, false);
  settle();
  ASSERT_TRUE(sb.driver.tapAlertButton("继续播放"));
  settle();
  EXPECT_TRUE(again->videoView()->player());
  foundation::UserDefaults::standard().removeObjectForKey("NetStatusKey");
}

TEST_F(LivePagesTest, APageOpenedByIdsPlaysOncePerAppearanceAndAnEmptyScheduleIsSaid) {
  auto page = openChannelByIds();
  auto sent = requests(MediaTVVideoController::kShowAction)[0].params;
  EXPECT_EQ(sent["_ck"], "*");
  EXPECT_EQ(sent["catid"], "30");
  EXPECT_EQ(sent["id"], "5001");
  ASSERT_TRUE(page->liveModel());
  ASSERT_TRUE(page->videoView()->player());
  // The details tab, made before the record came, shows it when it comes.
  settle();
  EXPECT_TRUE(sb.driver.isShowing("本台新闻综合频道，全天播出本地新闻、时政要闻和民生资讯。")) << sb.driver.dump();
  EXPECT_FALSE(sb.driver.isShowing(MediaVideoInfoController::kPlaceholderTitle));
  auto item = page->videoView()->playerItem();

  // Back in view: the record plays at once and the refetch leaves it playing.
  auto over = std::make_shared<ui::ViewController>();
  nav->pushViewController(over, false);
  settle();
  nav->popViewController(false);
  settle();
  auto second = page->videoView()->playerItem();
  ASSERT_TRUE(second);
  EXPECT_NE(second, item);
  waitForRequests(MediaTVVideoController::kShowAction, 2);
  EXPECT_EQ(page->videoView()->playerItem(), second);

  // The record carries no schedule: the replay tab says so.
  EXPECT_FALSE(page->isCanActiveTab(2));
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), MediaTVVideoController::kNoScheduleText);
}

// A page opened by ids whose channel does not come has nothing to play: its player's area says
// why over the placeholder, with no alert, and a tap there asks again and plays what comes.
TEST_F(LivePagesTest, AChannelThatDoesNotComeIsSaidInThePlayerAndATapAsksAgain) {
  // The channel as the station gives it, to answer with once the failure is over.
  Json channel;
  MobService::sharedInstance().requestWithInfo(
      {{"_ck", "*"}, {"catid", "30"}, {"id", "5001"}}, MediaTVVideoController::kShowAction, "POST",
      [&](const ResponseModel& r) { channel = r.data(); }, [&](const std::string&) { channel = false; });
  ASSERT_TRUE(sb.loop.runUntil([&] { return !channel.is_null(); }, 10));
  ASSERT_TRUE(channel.is_object() && channel["ios_url"].is_string()) << channel.dump();
  describeLive(channel["ios_url"].get<std::string>());
  struct Case {
    const char* name;
    station::Reply reply;
    std::string says;
  };
  station::Reply down = station::Reply::failure(1, "Internal Server Error");
  down.status = 500;
  station::Reply noStream = station::Reply::ok({{"id", "5001"}, {"catid", "30"}, {"title", "新闻综合频道"}});
  for (const auto& c : std::vector<Case>{{"server error", down, "服务器暂时无法处理请求（500），请稍后再试"},
                                         {"refusal", station::Reply::failure(3, "频道不存在"), "频道不存在"},
                                         {"no stream", noStream, ResponseModel::kUnreadableText}}) {
    SCOPED_TRACE(c.name);
    auto spoiled = std::make_shared<std::atomic<bool>>(true);
    station.addAction("mob", MediaTVVideoController::kShowAction,
                      [channel, spoiled, reply = c.reply](const station::Request&) {
                        return *spoiled ? reply : station::Reply::ok(channel);
                      });
    station.clearRequestLog();
    auto page = openChannelByIds();
    ASSERT_TRUE(page->videoView());
    EXPECT_FALSE(page->videoView()->player());
    EXPECT_TRUE(page->videoView()->isShowingFailure());
    EXPECT_EQ(page->videoView()->loadingText(), c.says);
    EXPECT_TRUE(sb.driver.isShowing(VideoView::kTryAgainText));
    EXPECT_EQ(sb.driver.alert(), nullptr);
    // Nothing to detail: the details tab shows no heading over an empty page.
    EXPECT_FALSE(sb.driver.isShowing(MediaVideoInfoController::kPlaceholderTitle));

    *spoiled = false;
    ASSERT_TRUE(sb.driver.tap(VideoView::kTryAgainText));
    waitForRequests(MediaTVVideoController::kShowAction, 2);
    settle();
    ASSERT_TRUE(page->liveModel());
    ASSERT_TRUE(page->videoView()->playerItem());
    EXPECT_EQ(page->videoView()->playerItem()->status(), media::PlayerItemStatus::ReadyToPlay);
    EXPECT_FALSE(page->videoView()->isShowingFailure());
    EXPECT_FALSE(sb.driver.isShowing(VideoView::kTryAgainText));
    EXPECT_EQ(sb.driver.alert(), nullptr);
    nav->popViewController(false);
    settle();
  }
}

TEST_F(LivePagesTest, TheScheduleOpensOnTheLastDayReplaysAPastProgrammeAndGoesBackToLive) {
  auto channels = stationChannels();
  ASSERT_FALSE(channels.empty());
  auto channel = channels[0];
  ASSERT_FALSE(channel->billcontent.empty());
  auto root = std::make_shared<ui::ViewController>();
  showInNavigation(root);
  auto page = std::make_shared<MediaTVVideoController>();
  page->setLiveModel(channel);
  page->setIsLiveJump(true);
  nav->pushViewController(page, false);
  settle();
  ASSERT_TRUE(page->videoView());
  // The replay tab opens the schedule and stops the player.
  EXPECT_FALSE(page->isCanActiveTab(2));
  settle();
  auto* schedule = dynamic_cast<MediaPlaybillController*>(nav->topViewController());
  ASSERT_TRUE(schedule);
  // The schedule comes a moment after its page.
  waitForRequests(MediaPlaybillController::kPlaybillAction, 1);
  EXPECT_TRUE(schedule->isLiveToBill());
  EXPECT_EQ(page->videoView(), nullptr);
  EXPECT_EQ(events("live_cast").size(), 1u);
  EXPECT_TRUE(sb.driver.isShowing(MediaPlaybillController::kTitle));
  ASSERT_EQ(schedule->playbills().size(), 7u);
  EXPECT_EQ(schedule->activeTabIndex(), 6u);
  EXPECT_EQ(schedule->playbillModel(), schedule->playbills().back());
  // Seven days side by side: each day's date and weekday stay inside its own tab, whole, so no two
  // tabs' texts run into each other.
  for (uint64_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    TabView* tab = schedule->tabViewAtIndex(i);
    ASSERT_TRUE(tab);
    const ui::Rect tabInWindow = tab->convertRectToView(tab->bounds(), nullptr);
    std::string shown;
    std::function<void(const ui::View&)> visit = [&](const ui::View& v) {
      for (const auto& sub : v.subviews()) {
        if (!sub || sub->isHidden()) continue;
        visit(*sub);
        auto* label = dynamic_cast<const ui::Label*>(sub.get());
        if (!label || label->text().empty()) continue;
        shown += label->text();
        const ui::Rect box = label->convertRectToView(label->bounds(), nullptr);
        EXPECT_LE(ui::TextMeasurer::lineWidth(label->text(), label->font()), box.width()) << label->text();
        EXPECT_GE(box.minX(), tabInWindow.minX() - 0.001) << label->text();
        EXPECT_LE(box.maxX(), tabInWindow.maxX() + 0.001) << label->text();
        EXPECT_LE(box.maxY(), tabInWindow.maxY() + 0.001) << label->text();
      }
    };
    visit(*tab);
    EXPECT_EQ(shown, schedule->playbills()[i]->playdate2.value_or("") + schedule->playbills()[i]->week.value_or(""));
  }
  EXPECT_EQ(requests(MediaPlaybillController::kPlaybillAction)[0].params["playbillid"],
            channel->playbillid.value_or(""));

  // A programme of the first day: its replay on a new page.
  auto day = schedule->playbills().front();
  auto* list = dynamic_cast<MediaPlaybillListController*>(schedule->viewControllerAtIndex(0).get());
  ASSERT_TRUE(list);
  schedule->viewPagerDidChangeTabToIndex(*schedule, 0);
  auto programme = day->billcontent.at(1);
  schedule->onDidTouchPlaybill(programme);
  waitForRequests(MediaPlaybillController::kShowAction, 1);
  settle();
  auto* replayPage = tvPage();
  ASSERT_TRUE(replayPage);
  ASSERT_NE(replayPage, page.get());
  ASSERT_TRUE(replayPage->replayModel());
  EXPECT_EQ(replayPage->replayModel()->start_time, programme->start_time);
  EXPECT_EQ(replayPage->replayModel()->billcontentModel, programme);
  EXPECT_EQ(replayPage->replayModel()->playbillModel, day);
  const std::string played = replayPage->videoView()->getCurrentPlayUrl();
  EXPECT_NE(played.find("&wsStreamTimeABS=" + VideoPlayControlView::stampText(programme->start_time) +
                        "&wsStreamTimeABSEnd=" + VideoPlayControlView::stampText(programme->end_time)),
            std::string::npos);
  nav->popViewController(false);
  settle();
  EXPECT_EQ(events("relive_cast").size(), 1u);

  // The running programme goes back to the channel's page, which plays again.
  schedule->onDidTouchPlayLive(channel->billcontent.front());
  settle();
  EXPECT_EQ(tvPage(), page.get());
  ASSERT_TRUE(page->videoView());
  EXPECT_TRUE(page->videoView()->player());
}

TEST_F(LivePagesTest, MalformedListsAndSchedulesGiveEmptyLists) {
  struct Case {
    Json data;
    size_t days;  // every dictionary of `lists` is a day, if without programmes
  };
  for (const auto& c : std::vector<Case>{{Json{{"lists", "x"}}, 0},
                                         {Json{{"lists", Json::array()}}, 0},
                                         {Json{{"lists", Json::array({1, "x"})}}, 0},
                                         {Json{{"lists", Json::array({{{"data", "x"}}})}}, 1},
                                         {Json(nullptr), 0}}) {
    SCOPED_TRACE(c.data.dump());
    station.clearRequestLog();
    const Json data = c.data;
    station.addAction("mob", kLiveAction, [data](const station::Request&) { return station::Reply::ok(data); });
    station.addAction("mob", MediaPlaybillController::kPlaybillAction,
                      [data](const station::Request&) { return station::Reply::ok(data); });
    auto list = std::make_shared<ZhiBoViewController>();
    list->setLists({live(kLiveUrl)});
    list->view();
    waitForRequests(kLiveAction, 1);
    EXPECT_TRUE(list->lists().empty());
    auto schedule = std::make_shared<MediaPlaybillController>();
    schedule->setLiveModel(live(kLiveUrl));
    schedule->view();
    waitForRequests(MediaPlaybillController::kPlaybillAction, 1);
    EXPECT_EQ(schedule->playbills().size(), c.days);
    EXPECT_EQ(schedule->numberOfTabsForViewPager(*schedule), c.days);
    if (c.days) {
      EXPECT_TRUE(schedule->playbills()[0]->billcontent.empty());
    }
  }
  // A refusal leaves the list as it was.
  station.addAction("mob", kLiveAction, [](const station::Request&) { return station::Reply::failure(1, "x"); });
  station.clearRequestLog();
  auto list = std::make_shared<ZhiBoViewController>();
  list->view();
  list->setLists({live(kLiveUrl)});
  list->loadListsWith(0);
  waitForRequests(kLiveAction, 2);
  EXPECT_EQ(list->lists().size(), 1u);
}

// The full-screen player, turned a quarter turn over the TV page, is worked by taps at the drawn
// places of its controls (as the shell taps them by picture name): pause, the volume slider, and
// back, which hands the player back to the page (a back of the shell or the window's keys does the
// same, and the page stays). Leaving the page while it is up takes it along.
TEST_F(LivePagesTest, TheFullScreenPlayerIsTouchedWhereItIsDrawnAndLeavesWithThePage) {
  auto channels = stationChannels();
  ASSERT_FALSE(channels.empty());
  describeLive(channels[0]->ios_url.value_or(""));
  auto root = std::make_shared<ui::ViewController>();
  showInNavigation(root);
  auto page = std::make_shared<MediaTVVideoController>();
  page->setLiveModel(channels[0]);
  nav->pushViewController(page, false);
  settle();
  ASSERT_TRUE(page->videoView() && page->videoView()->player());
  auto player = page->videoView()->player();
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  auto overlays = [&] {
    int count = 0;
    for (const auto& view : sb.window->subviews()) count += dynamic_cast<VideoFullScreenView*>(view.get()) != nullptr;
    return count;
  };

  ASSERT_TRUE(shell.execute("tap video_screen_switch_hs"));
  auto* full = page->videoView()->fullScreenView();
  ASSERT_TRUE(full) << out.str() << sb.driver.dump(nullptr, true);
  EXPECT_EQ(overlays(), 1);
  EXPECT_NE(player->rate(), 0);
  shell.execute("tap video_pause");
  EXPECT_EQ(player->rate(), 0) << out.str();
  shell.execute("tap video_full_sound");
  EXPECT_FALSE(full->slider().isHidden()) << out.str();
  shell.execute("tap back_btn_normal");
  EXPECT_EQ(page->videoView()->fullScreenView(), nullptr) << out.str();
  EXPECT_EQ(overlays(), 0);
  EXPECT_EQ(page->videoView()->player(), player);  // handed back to the page
  EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());
  EXPECT_EQ(out.str().find("covered"), std::string::npos) << out.str();

  // A back (the shell's, Escape in the window) leaves full screen first, as the player's own back
  // does: the page stays.
  ASSERT_TRUE(shell.execute("tap video_screen_switch_hs"));
  ASSERT_TRUE(page->videoView()->fullScreenView()) << out.str();
  shell.execute("back");
  EXPECT_EQ(nav->topViewController(), page.get());
  EXPECT_EQ(page->videoView()->fullScreenView(), nullptr);
  EXPECT_EQ(overlays(), 0);
  EXPECT_EQ(page->videoView()->player(), player);

  // Open again and leave the page with the overlay up (it goes another way than back): nothing of
  // it stays on the window.
  ASSERT_TRUE(shell.execute("tap video_screen_switch_hs"));
  ASSERT_TRUE(page->videoView()->fullScreenView()) << out.str();
  std::weak_ptr<ui::View> overlay = page->videoView()->fullScreenView()->sharedAs<ui::View>();
  nav->popViewController(true);
  settle();
  EXPECT_EQ(nav->topViewController(), root.get());
  EXPECT_EQ(overlays(), 0);
  EXPECT_TRUE(overlay.expired() || !overlay.lock()->window());
  EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());
  EXPECT_EQ(events("live_cast").size(), 1u);  // one report of the session, as on any leaving
}

}  // namespace
}  // namespace video_test
