// The start-up road against the station: configuration, menu tree, analytics, advert, countdown,
// dismissal, and what happens when a step fails.
#include "BootFixture.h"

#include "lib/DataCenter/DataCenter.h"
#include "lib/DataCenter/DataServices.h"

#include "platform/foundation/Paths.h"
#include "support/ReplyGate.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace boot_test {
namespace {

constexpr const char* kShowRss = "showRssMenuNotification";
constexpr const char* kConfigMenu = "configMenuNotification";

// Analytics records of the start-up view that reached the log server.
std::vector<Json> startupActions(const station::AnalyticsSink& sink) {
  std::vector<Json> out;
  for (auto& r : sink.records())
    if (r.decoded && r.json.contains("record") && r.json["record"].value("ctx", "") == "AdvertStartView")
      out.push_back(r.json["record"]);
  return out;
}

class StartupTest : public BootTest {};

TEST_F(StartupTest, WholeRoadFromConfigurationToTheSingleDismissal) {
  NotificationCounter posts({kShowRss, kConfigMenu});
  launch();
  auto view = startView();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->isRunning());
  EXPECT_FALSE(hudAllowed());  // a fresh installation: unset reads as NO

  ASSERT_TRUE(waitForAdvertReply());
  // The configuration went out first, signed with the empty keys; the rest with the edition's.
  auto log = station().requestLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].host, "config");
  EXPECT_EQ(log[0].action, "api.php?os=iPhone");
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].edition, "");
  EXPECT_EQ(log[1].host, "config");
  EXPECT_EQ(log[1].action, "menus.php");
  EXPECT_EQ(log[1].edition, "VelMora");
  EXPECT_EQ(log[2].host, "mob");
  EXPECT_EQ(log[2].action, AdvertStartView::kAdvertAction);
  EXPECT_EQ(log[2].edition, "VelMora");
  // Edition 1 on the default 375×667@2 screen (class 3).
  EXPECT_EQ(log[2].params["spaceid"], 12);

  // The configuration was applied: keys, hosts (the user host with "v2/api/"), trust, clock.
  EXPECT_EQ(RequestContext::sharedInstance().encryptKey(), "encVelmora7Yh2");
  EXPECT_EQ(RequestContext::sharedInstance().funKey(), "funVelmora3Kp9");
  EXPECT_EQ(MobService::sharedInstance().HostName(), station().hostUrl("mob"));
  EXPECT_EQ(UserService::sharedInstance().netService().HostName(), station().hostUrl("user") + "v2/api/");
  EXPECT_EQ(ShotService::sharedInstance().HostName(), station().hostUrl("pai"));
  EXPECT_TRUE(TrustedHosts::sharedInstance().isTrustedUrl(station().hostUrl("microlive") + "x.html"));
  auto& defaults = foundation::UserDefaults::standard();
  EXPECT_EQ(defaults.integerForKey("serverNowTime"), 1700000100);
  EXPECT_EQ(defaults.integerForKey("localNowTime"), static_cast<int64_t>(launchTime));
  for (const char* folder : {"cache", "cache/imageDirectory", "cache/videoDirectory", "menu"})
    EXPECT_TRUE(foundation::paths::isDirectory(foundation::paths::join(foundation::paths::caches(), folder))) << folder;
  EXPECT_TRUE(foundation::log::hasRollingFile());

  // The menu tree is the delegate's and the main screen built its list under the start-up view.
  ASSERT_FALSE(delegate->menuArr().empty());
  EXPECT_EQ(posts.count(kConfigMenu), 1);
  // The side-menu container became the window's root, under the start-up view.
  EXPECT_TRUE(delegate->menuController());
  EXPECT_EQ(delegate->window()->subviews().back(), view);

  // The advert: its picture, the button counting 3, 2, 1, the HUD held back meanwhile.
  EXPECT_EQ(view->adverImgView->imageUrl(), station().hostUrl("mob") + "pictures/winter_festival.png");
  EXPECT_EQ(skipTitle(), "跳过 3");
  auto title = view->button->attributedTitleForState(ui::ControlStateNormal);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->colorAtForTesting(0), ui::Color::white());
  EXPECT_EQ(title->colorAtForTesting(3), ui::Color::rgb255(255, 0, 0));
  EXPECT_EQ(view->button->frame(), ui::Rect(375 - 76, 20, 70, 28));
  EXPECT_FALSE(hudAllowed());
  loop.advance(1);
  EXPECT_EQ(skipTitle(), "跳过 2");
  loop.advance(1);
  EXPECT_EQ(skipTitle(), "跳过 1");
  EXPECT_EQ(posts.count(kShowRss), 0);
  loop.advance(1);

  // Gone, once, whatever fires later.
  EXPECT_FALSE(startView());
  EXPECT_TRUE(view->isDismissed());
  EXPECT_TRUE(hudAllowed());
  loop.advance(10);
  EXPECT_EQ(posts.count(kShowRss), 1);
  EXPECT_EQ(posts.count(kConfigMenu), 1);

  // The dismissal started the version check, once, on the maker's host.
  ASSERT_TRUE(waitFor([&] { return !requests("api/update").empty(); }));
  loop.runUntil([] { return false; }, 0.1);
  auto updates = requests("api/update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].host, "maker");

  // The analytics connection carried the start (and, on this first start of the version, the
  // first start) to the log server.
  ASSERT_TRUE(waitFor([&] { return startupActions(sink).size() >= 2; }));
  auto actions = startupActions(sink);
  EXPECT_EQ(actions[0]["action"], "frist_start");
  EXPECT_EQ(actions[1]["action"], "start");
  EXPECT_EQ(actions[1]["pagename"], "广告页");
  EXPECT_TRUE(defaults.boolForKey("3.2.0_firstStart"));
}

TEST_F(StartupTest, SkipDismissesAtOnceAndTheLaunchPushIsRoutedOnce) {
  NotificationCounter posts({kShowRss});
  // A type this version cannot open: the router tells the user so, once per routing.
  const Json push = {{"type", "shake"}, {"value", "1"}};
  launch({{ui::kLaunchOptionsRemoteNotificationKey, push}});
  ASSERT_TRUE(waitForAdvertReply());
  ui::Application::sharedApplication().setApplicationIconBadgeNumber(4);
  EXPECT_EQ(alertsShowing(PushHandleService::kUnsupportedText), 0);  // not before the dismissal

  ASSERT_TRUE(driver.tap("跳过 3"));
  EXPECT_FALSE(startView());
  EXPECT_EQ(posts.count(kShowRss), 1);
  loop.drain();
  EXPECT_EQ(alertsShowing(PushHandleService::kUnsupportedText), 1);
  EXPECT_EQ(ui::Application::sharedApplication().applicationIconBadgeNumberForTesting(), 0);

  loop.advance(10);  // the countdown and the scheduled dismissal find it done
  EXPECT_EQ(posts.count(kShowRss), 1);
  EXPECT_EQ(alertsShowing(PushHandleService::kUnsupportedText), 1);
}

TEST_F(StartupTest, AdvertRepliesWithoutAnAdvertDismissAfterTheirTime) {
  struct Case {
    const char* name;
    Json reply;
    double seconds;
  };
  const std::vector<Case> cases = {
      {"error code, showtime ignored", {{"code", 7}, {"message", "无广告"}, {"data", {{"showtime", 9}}}}, 3},
      {"empty list", {{"code", 0}, {"data", {{"showtime", 4}, {"lists", Json::array()}}}}, 4},
      {"no setting", {{"code", 0}, {"data", {{"showtime", 2}, {"lists", {{{"id", "1"}}}}}}}, 2},
      {"showtime 0", {{"code", 0}, {"data", {{"showtime", 0}, {"lists", Json::array()}}}}, 5},
      {"negative showtime", {{"code", 0}, {"data", {{"showtime", -2}}}}, 5},
      {"no data", {{"code", 0}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startNewInstallation();
    pointAtStation();
    foundation::UserDefaults::standard().setBool(kVersion, true);
    station().clearRequestLog();
    station().addAction("mob", AdvertStartView::kAdvertAction, [reply = c.reply](const station::Request&) {
      station::Reply r;
      r.body = reply;
      return r;
    });
    NotificationCounter posts({kShowRss, kConfigMenu});
    launch();
    ASSERT_TRUE(waitForAdvertReply());
    auto view = startView();
    EXPECT_FALSE(view->button);
    EXPECT_EQ(posts.count(kConfigMenu), 1);
    EXPECT_FALSE(hudAllowed());
    loop.advance(c.seconds - 0.5);
    EXPECT_TRUE(startView());
    loop.advance(0.5);
    EXPECT_FALSE(startView());
    EXPECT_EQ(posts.count(kShowRss), 1);
    EXPECT_TRUE(hudAllowed());
  }
}

TEST_F(StartupTest, FirstStartIsReportedOncePerVersion) {
  launch();
  ASSERT_TRUE(waitForAdvertReply());
  loop.advance(3);
  ASSERT_TRUE(waitFor([&] { return startupActions(sink).size() >= 2; }));

  // The next start of the same version reports only the start.
  startNewProcess();
  sink.clearRecords();
  launch();
  ASSERT_TRUE(waitFor([&] { return startView() && !startView()->isRunning() && startView()->button; }));
  loop.advance(3);
  ASSERT_TRUE(waitFor([&] { return !startupActions(sink).empty(); }));
  loop.runUntil([] { return false; }, 0.2);
  auto actions = startupActions(sink);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]["action"], "start");
}

TEST_F(StartupTest, StationDownKeepsTheImageUntilWifiIsReported) {
  const int port = station().port();
  station().stop();
  foundation::log::ScopedCapture capture;
  launch();
  auto view = startView();
  ASSERT_TRUE(view);
  ASSERT_TRUE(waitFor([&] { return !view->isRunning(); }));
  EXPECT_TRUE(capture.contains("----访问失败："));
  EXPECT_EQ(startView(), view);  // the start-up image stays
  EXPECT_TRUE(view->loadImgView->superview());
  EXPECT_FALSE(view->button);
  EXPECT_TRUE(view->isRetryScheduled());

  // The station comes back; reports of no network or an unknown state start nothing.
  ASSERT_TRUE(station().start(port));
  auto& reachability = net::Reachability::shared();
  reachability.setStatus(net::Reachability::NotReachable);
  loop.drain();
  reachability.setStatus(net::Reachability::Unknown);
  loop.drain();
  EXPECT_FALSE(view->isRunning());
  EXPECT_TRUE(station().requestLog().empty());

  reachability.setStatus(net::Reachability::ReachableViaWiFi);
  loop.drain();
  EXPECT_TRUE(view->isRunning());
  EXPECT_FALSE(view->isRetryScheduled());
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_EQ(requests("api.php?os=iPhone").size(), 1u);
  EXPECT_EQ(skipTitle(), "跳过 3");
  loop.advance(3);
  EXPECT_FALSE(startView());
}

TEST_F(StartupTest, WithoutANetworkChangeTheViewRetriesAfterAGrowingPause) {
  const int port = station().port();
  station().stop();
  launch();
  auto view = startView();
  ASSERT_TRUE(waitFor([&] { return !view->isRunning(); }));
  ASSERT_TRUE(view->isRetryScheduled());

  // First pause 2 s: a new attempt, which fails too; the next pause is 4 s.
  loop.advance(1.9);
  EXPECT_FALSE(view->isRunning());
  EXPECT_EQ(view->failedSequences(), 1);
  // The refusal may come back within the same turn, so the attempt shows as a second failure.
  loop.advance(0.1);
  ASSERT_TRUE(waitFor([&] { return view->failedSequences() == 2 && !view->isRunning(); }));

  ASSERT_TRUE(station().start(port));
  loop.advance(3.9);
  EXPECT_FALSE(view->isRunning());
  EXPECT_TRUE(station().requestLog().empty());
  loop.advance(0.1);
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_EQ(skipTitle(), "跳过 3");
  EXPECT_FALSE(view->isRetryScheduled());
}

TEST_F(StartupTest, OwnRetryWaitsWhileTheNetworkIsDown) {
  const int port = station().port();
  station().stop();
  launch();
  auto view = startView();
  ASSERT_TRUE(waitFor([&] { return !view->isRunning(); }));
  net::Reachability::shared().setStatus(net::Reachability::NotReachable);
  loop.advance(120);
  EXPECT_FALSE(view->isRunning());  // nothing to try without a network
  ASSERT_TRUE(station().start(port));
  net::Reachability::shared().setStatus(net::Reachability::ReachableViaWWAN);
  loop.drain();
  EXPECT_TRUE(view->isRunning());
  ASSERT_TRUE(waitForAdvertReply());
}

TEST_F(StartupTest, FailedStepsStopTheSequenceWhereTheyHappen) {
  struct Case {
    const char* name;
    const char* host;
    const char* action;
    Json reply;
    const char* logged;
    size_t menus, adverts;
  };
  const std::vector<Case> cases = {
      {"configuration error code",
       "config",
       "api.php?os=iPhone",
       {{"code", 2}, {"message", "维护中"}},
       "----访问失败：维护中----",
       0,
       0},
      {"configuration without data", "config", "api.php?os=iPhone", {{"code", 0}, {"data", "none"}}, "", 0, 0},
      {"configuration missing a host",
       "config",
       "api.php?os=iPhone",
       {{"code", 0}, {"data", {{"servers", {{"mob", "http://127.0.0.1:1/mob/"}}}}}},
       "缺少服务地址",
       0,
       0},
      {"menu error code", "config", "menus.php", {{"code", 5}, {"message", "无菜单"}}, "", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startNewInstallation();
    foundation::UserDefaults::standard().setBool(kVersion, true);
    restartStation();
    station().addAction(c.host, c.action, [reply = c.reply](const station::Request&) {
      station::Reply r;
      r.body = reply;
      return r;
    });
    foundation::log::ScopedCapture capture;
    NotificationCounter posts({kConfigMenu});
    launch();
    auto view = startView();
    ASSERT_TRUE(waitFor([&] { return !view->isRunning(); }));
    loop.runUntil([] { return false; }, 0.1);
    if (*c.logged) {
      EXPECT_TRUE(capture.contains(c.logged)) << capture.joined();
    }
    EXPECT_EQ(requests("menus.php").size(), c.menus);
    EXPECT_EQ(requests(AdvertStartView::kAdvertAction).size(), c.adverts);
    EXPECT_EQ(posts.count(kConfigMenu), 0);
    EXPECT_EQ(startView(), view);
    EXPECT_TRUE(view->isRetryScheduled());
    if (std::string(c.name) == "configuration missing a host") {
      EXPECT_FALSE(MobService::sharedInstance().HostName());
    }
  }
}

TEST_F(StartupTest, NetworkReportsWhileRunningDoNothingAndAfterTheAdvertStartAgain) {
  launch();
  auto view = startView();
  ASSERT_TRUE(view->isRunning());
  net::Reachability::shared().setStatus(net::Reachability::ReachableViaWWAN);
  loop.drain();
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_EQ(requests("api.php?os=iPhone").size(), 1u);

  // After the advert reply and before the dismissal a report starts a new sequence; the first
  // scheduled dismissal still ends start-up, once.
  NotificationCounter posts({kShowRss});
  net::Reachability::shared().setStatus(net::Reachability::ReachableViaWiFi);
  loop.drain();
  EXPECT_TRUE(view->isRunning());
  ASSERT_TRUE(waitFor([&] { return requests(AdvertStartView::kAdvertAction).size() == 2 && !view->isRunning(); }));
  EXPECT_EQ(requests("api.php?os=iPhone").size(), 2u);
  loop.advance(3);
  EXPECT_FALSE(startView());
  loop.advance(5);
  EXPECT_EQ(posts.count(kShowRss), 1);
  EXPECT_TRUE(hudAllowed());
}

TEST_F(StartupTest, ReplyArrivingAfterTheDismissalChangesNothing) {
  launch();
  ASSERT_TRUE(waitForAdvertReply());
  // The restarted sequence's configuration is held until the user has skipped: over loopback it
  // could otherwise come back (and lead on to a second advert) before the skip it is meant to follow.
  auto lateReply = std::make_shared<testing_support::ReplyGate>();
  auto served = std::make_shared<std::atomic<int>>(0);
  station().addAction("config", AdvertStartView::kSysconfigAction,
                      [lateReply, served, data = configuration()](const station::Request&) {
                        lateReply->wait();
                        ++*served;
                        return station::Reply::ok(data);
                      });
  // A report restarts the sequence; the user skips before its replies arrive.
  net::Reachability::shared().setStatus(net::Reachability::ReachableViaWWAN);
  loop.drain();
  auto view = startView();
  ASSERT_TRUE(view->isRunning());
  ASSERT_TRUE(driver.tapAlertButton("好的"));  // the mobile-data notice
  ASSERT_TRUE(driver.tap("跳过 3"));
  ASSERT_TRUE(hudAllowed());
  lateReply->open();
  ASSERT_TRUE(waitFor([&] { return served->load() == 1; }));
  loop.runUntil([] { return false; }, 0.5);
  EXPECT_TRUE(hudAllowed());  // the late replies do not hold the HUD back again
  EXPECT_EQ(requests(AdvertStartView::kAdvertAction).size(), 1u);
}

TEST_F(StartupTest, SignedInUserHasItsFtpAccountFetched) {
  int fetched = 0;
  AdvertStartView::setFtpAccountFetcher([&] { ++fetched; });
  launch();
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_EQ(fetched, 0);
  startNewProcess();
  AdvertStartView::setFtpAccountFetcher([&] { ++fetched; });

  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "TOKEN"}});
  ASSERT_TRUE(UserService::sharedInstance().auth());
  launch();
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_EQ(fetched, 1);
}

TEST(StartupRules, SpaceidByEditionAndScreenClass) {
  struct Case {
    int32_t edition;
    unsigned resolution;
    int32_t spaceid;
  };
  for (auto c : std::initializer_list<Case>{{1, 1, 11},
                                            {1, 3, 12},
                                            {2, 4, 12},
                                            {3, 2, 12},
                                            {4, 1, 16},
                                            {4, 2, 15},
                                            {4, 4, 15},
                                            {5, 1, 11},
                                            {6, 3, 12},
                                            {7, 1, 18},
                                            {7, 3, 19}})
    EXPECT_EQ(AdvertStartView::spaceid(c.edition, c.resolution), c.spaceid) << c.edition << "/" << c.resolution;
}

TEST(StartupRules, StartImageAndRetryPause) {
  EXPECT_EQ(AdvertStartView::startImageName(1), "adver_bg_1");
  EXPECT_EQ(AdvertStartView::startImageName(2), "adver_bg_2");
  EXPECT_EQ(AdvertStartView::startImageName(3), "adver_bg_3");
  EXPECT_EQ(AdvertStartView::startImageName(4), "adver_bg_1");
  std::vector<double> pauses;
  for (int i = 0; i < 8; ++i) pauses.push_back(AdvertStartView::retryDelay(i));
  EXPECT_EQ(pauses, (std::vector<double>{2, 4, 8, 16, 32, 60, 60, 60}));
}

TEST(StartupRules, DataCenterDescriptionAndAddresses) {
  DataCenter center(DataServices::current(), "", "", "http://u.example/user", "http://m.example/mob/",
                    "http://f.example/fun", "http://b.example/bbs/", "http://p.example/pai",
                    "http://l.example/microlive/");
  EXPECT_EQ(center.description(),
            "mob:--http://m.example/mob/ ;user:--http://u.example/user/v2/api/;fun:--http://f.example/fun/;"
            "bbs:--http://b.example/bbs/;shot:--http://p.example/pai/;liveImage:--http://l.example/microlive/");
  EXPECT_EQ(FunService::sharedInstance().HostName(), "http://f.example/fun/");
  EXPECT_TRUE(TrustedHosts::sharedInstance().isTrustedHost("p.example"));
}

}  // namespace
}  // namespace boot_test
