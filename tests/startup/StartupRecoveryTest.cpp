// Start-up against replies it cannot use: a menu tree without a page, a configuration without
// usable hosts or server time, an advert host that fails or holds its reply, absurd showtimes and
// ports, and a push that arrives before the main screen is in place.
#include "BootFixture.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "platform/net/HttpClient.h"
#include "program/JumpService.h"
#include "view/common/PzNavigationController.h"

#include "platform/ui/SideMenuContainerViewController.h"
#include "support/ReplyGate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

namespace boot_test {
namespace {

using notifications::kConfigMenuNotification;
using notifications::kShowRssMenuNotification;

class StartupRecoveryTest : public BootTest {
 protected:
  void serveConfiguration(const Json& data) {
    station().addAction("config", AdvertStartView::kSysconfigAction,
                        [data](const station::Request&) { return station::Reply::ok(data); });
  }
  bool waitUntilGone() {
    return waitFor([&] { return !startView(); });
  }
  ui::ViewController* root() const { return delegate->window()->rootViewController(); }
};

// A menu tree that answers code 0 but holds nothing the main screen can show is a failed step: the
// start-up view stays with its retry, instead of going onto a blank screen without a side menu.
TEST_F(StartupRecoveryTest, MenuTreeWithoutAPageIsAFailedStep) {
  struct Case {
    const char* name;
    Json data;
  };
  const std::vector<Case> cases = {
      {"empty list", Json::array()},
      {"only unknown types", Json::array({{{"menu_id", "9"}, {"name", "未知"}, {"type", "menu99"}}})},
      {"not a list", Json{{"menu_id", "1"}, {"type", "menu0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startNewInstallation();
    foundation::UserDefaults::standard().setBool(kVersion, true);
    restartStation();
    auto served = std::make_shared<std::atomic<int>>(0);
    // The retry's answer is held until the clock has moved: it fires inside the advance below, and
    // a reply that came back over loopback meanwhile would end start-up before the test looks.
    auto retryReply = std::make_shared<testing_support::ReplyGate>();
    station().addAction("config", AdvertStartView::kMenusAction,
                        [this, served, retryReply, data = c.data](const station::Request&) {
                          // The first answer is unusable; the retry gets the station's menu tree.
                          if ((*served)++ == 0) return station::Reply::ok(data);
                          retryReply->wait();
                          return station::Reply::ok(station().data("menus"));
                        });
    foundation::log::ScopedCapture capture;
    NotificationCounter posts({kConfigMenuNotification, kShowRssMenuNotification});
    launch();
    auto view = startView();
    ASSERT_TRUE(waitFor([&] { return served->load() == 1 && !view->isRunning(); }));

    EXPECT_TRUE(capture.contains("菜单中没有可显示的栏目")) << capture.joined();
    EXPECT_EQ(startView(), view);
    EXPECT_TRUE(view->isRetryScheduled());
    EXPECT_TRUE(delegate->menuArr().empty());
    EXPECT_TRUE(requests(AdvertStartView::kAdvertAction).empty());
    EXPECT_EQ(posts.count(kConfigMenuNotification), 0);
    loop.advance(10);
    EXPECT_TRUE(startView());  // no countdown runs, nothing dismisses it
    EXPECT_TRUE(delegate->menuArr().empty());

    // The retry (already sent) gets a usable tree: the shell is built and start-up ends.
    ASSERT_TRUE(loop.runUntil([&] { return retryReply->waiting() == 1; }, kWait));
    retryReply->open();
    ASSERT_TRUE(waitForAdvertReply());
    EXPECT_FALSE(delegate->menuArr().empty());
    EXPECT_TRUE(delegate->menuController());
    loop.advance(3);
    EXPECT_FALSE(startView());
    EXPECT_EQ(posts.count(kShowRssMenuNotification), 1);
  }
}

// A configuration whose hosts or server time cannot be used is not applied: a failed step, logged,
// with no host set and the stored server clock kept as it was.
TEST_F(StartupRecoveryTest, ConfigurationWithUnusableHostsOrTimeIsAFailedStep) {
  struct Case {
    const char* name;
    std::function<void(Json&)> spoil;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"host of another scheme", [](Json& d) { d["servers"]["mob"] = "ftp://127.0.0.1/mob/"; }, "缺少服务地址 mob"},
      {"host not an address", [](Json& d) { d["servers"]["user"] = "用户中心"; }, "缺少服务地址 user"},
      {"host a number", [](Json& d) { d["servers"]["pai"] = 42; }, "缺少服务地址 pai"},
      {"no time", [](Json& d) { d.erase("nowTime"); }, "服务器时间不可用"},
      {"time 0", [](Json& d) { d["nowTime"] = 0; }, "服务器时间不可用"},
      {"time negative", [](Json& d) { d["nowTime"] = -5; }, "服务器时间不可用"},
      {"time not a number", [](Json& d) { d["nowTime"] = "soon"; }, "服务器时间不可用"},
      {"time in milliseconds", [](Json& d) { d["nowTime"] = int64_t{1700000100000}; }, "服务器时间不可用"},
      {"time beyond any integer", [](Json& d) { d["nowTime"] = 1e300; }, "服务器时间不可用"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startNewInstallation();
    foundation::UserDefaults::standard().setBool(kVersion, true);
    restartStation();
    // The clock offset of an earlier start.
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setInteger("localNowTime", 1690000000);
    defaults.setInteger("serverNowTime", 1690000060);
    Json data = configuration();
    c.spoil(data);
    serveConfiguration(data);
    foundation::log::ScopedCapture capture;
    launch();
    auto view = startView();
    ASSERT_TRUE(waitFor([&] { return !requests(AdvertStartView::kSysconfigAction).empty() && !view->isRunning(); }));

    EXPECT_TRUE(capture.contains(std::string("----访问失败：") + "系统配置")) << capture.joined();
    EXPECT_TRUE(capture.contains(c.logged)) << capture.joined();
    EXPECT_TRUE(view->isRetryScheduled());
    EXPECT_TRUE(requests(AdvertStartView::kMenusAction).empty());
    EXPECT_FALSE(MobService::sharedInstance().HostName());
    EXPECT_EQ(defaults.integerForKey("localNowTime"), 1690000000);
    EXPECT_EQ(defaults.integerForKey("serverNowTime"), 1690000060);
  }
}

// A server time of 0 stored by an earlier start does not make requests carry a 1970 time.
TEST_F(StartupRecoveryTest, StoredServerTimeThatCannotBeNowGivesNoOffset) {
  auto& defaults = foundation::UserDefaults::standard();
  const auto deviceNow = static_cast<int64_t>(clock.now());
  struct Case {
    int64_t local, server, expected;
  };
  for (auto c : std::initializer_list<Case>{{deviceNow - 100, 0, deviceNow},
                                            {deviceNow - 100, -7, deviceNow},
                                            {deviceNow - 100, int64_t{1700000100000}, deviceNow},
                                            {deviceNow - 100, deviceNow + 50, deviceNow + 150}}) {
    defaults.setInteger("localNowTime", c.local);
    defaults.setInteger("serverNowTime", c.server);
    EXPECT_EQ(NetService::getNowDate(), c.expected) << c.server;
  }

  // On the wire: the configuration request of the next start is signed with the device's time.
  defaults.setInteger("localNowTime", deviceNow - 100);
  defaults.setInteger("serverNowTime", 0);
  launch();
  ASSERT_TRUE(waitFor([&] { return !requests(AdvertStartView::kSysconfigAction).empty(); }));
  EXPECT_EQ(requests(AdvertStartView::kSysconfigAction).front().params["t"], deviceNow);
}

// Once the configuration and the menu tree are in, a failing advert host ends start-up at once, as
// if no advert were due: the shell is built, the view goes, progress indicators may show.
TEST_F(StartupRecoveryTest, FailingAdvertHostEndsStartUpWithoutAnAdvert) {
  struct Case {
    const char* name;
    int status;  // 0: nothing listens on the advert host
  };
  for (auto c : std::initializer_list<Case>{{"server error", 500}, {"not found", 404}, {"connection refused", 0}}) {
    SCOPED_TRACE(c.name);
    startNewInstallation();
    foundation::UserDefaults::standard().setBool(kVersion, true);
    restartStation();
    if (c.status) {
      station().addAction("mob", AdvertStartView::kAdvertAction, [status = c.status](const station::Request&) {
        station::Reply r;
        r.status = status;
        r.raw = "<html>error</html>";
        r.contentType = "text/html";
        return r;
      });
    } else {
      Json data = configuration();
      data["servers"]["mob"] = "http://127.0.0.1:1/mob/";
      serveConfiguration(data);
    }
    NotificationCounter posts({kConfigMenuNotification, kShowRssMenuNotification});
    foundation::log::ScopedCapture capture;
    launch();
    ASSERT_TRUE(waitUntilGone());

    EXPECT_LT(clock.now() - launchTime, AdvertStartView::kAdvertWait);  // no waiting in virtual time
    EXPECT_TRUE(capture.contains("----广告请求失败：")) << capture.joined();
    EXPECT_EQ(posts.count(kConfigMenuNotification), 1);
    EXPECT_EQ(posts.count(kShowRssMenuNotification), 1);
    EXPECT_TRUE(delegate->menuController());
    EXPECT_TRUE(dynamic_cast<ui::SideMenuContainerViewController*>(root()));
    EXPECT_TRUE(hudAllowed());
  }
}

// An advert reply the host holds back keeps the start-up image up for kAdvertWait, not for the
// transport's minute; the reply that comes later changes nothing.
TEST_F(StartupRecoveryTest, HeldAdvertReplyEndsStartUpAfterTheAdvertWait) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  station().addAction("mob", AdvertStartView::kAdvertAction, [this, gate](const station::Request&) {
    std::unique_lock lock(gate->mutex);
    gate->opened.wait_for(lock, std::chrono::seconds(20), [&] { return gate->open; });
    return station::Reply::ok(station().data("advert"));
  });
  NotificationCounter posts({kConfigMenuNotification, kShowRssMenuNotification});
  launch();
  auto view = startView();
  ASSERT_TRUE(waitFor([&] { return view->isWaitingForAdvert(); }));
  EXPECT_TRUE(view->isRunning());

  loop.advance(AdvertStartView::kAdvertWait - 0.1);
  EXPECT_TRUE(startView());
  loop.advance(0.1);
  EXPECT_FALSE(startView());
  EXPECT_EQ(posts.count(kConfigMenuNotification), 1);
  EXPECT_EQ(posts.count(kShowRssMenuNotification), 1);
  EXPECT_TRUE(dynamic_cast<ui::SideMenuContainerViewController*>(root()));
  EXPECT_TRUE(hudAllowed());

  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  loop.runUntil([] { return false; }, 0.3);
  loop.advance(10);
  EXPECT_FALSE(view->button);
  EXPECT_TRUE(hudAllowed());
  EXPECT_EQ(posts.count(kConfigMenuNotification), 1);
  EXPECT_EQ(posts.count(kShowRssMenuNotification), 1);
}

TEST_F(StartupRecoveryTest, AbsurdShowtimeIsCut) {
  station().addAction("mob", AdvertStartView::kAdvertAction, [this](const station::Request&) {
    Json advert = station().data("advert");
    advert["showtime"] = 2147483646;
    return station::Reply::ok(advert);
  });
  launch();
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_EQ(skipTitle(), "跳过 " + std::to_string(AdvertStartView::kMaxShowtime));
  loop.advance(AdvertStartView::kMaxShowtime - 0.5);
  EXPECT_TRUE(startView());
  loop.advance(0.5);
  EXPECT_FALSE(startView());
}

TEST_F(StartupRecoveryTest, LogServerPortOutsideThePortRangeIsRefused) {
  Json data = configuration();
  // 2^32 + the sink's port: read into 32 bits, it would wrap onto the log server.
  data["logServer"]["server_port"] = (int64_t{1} << 32) + sink.port();
  serveConfiguration(data);
  foundation::log::ScopedCapture capture;
  launch();
  ASSERT_TRUE(waitForAdvertReply());
  EXPECT_TRUE(capture.contains("is not a port (1 to 65535)")) << capture.joined();
  loop.advance(3);
  loop.runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(sink.records().empty());
}

// A push routed while the start-up view is up waits for the side-menu shell and the end of
// start-up, then opens over the shell and stays.
TEST_F(StartupRecoveryTest, PushDuringStartUpOpensOnceTheMainScreenIsInPlace) {
  launch();
  auto& app = ui::Application::sharedApplication();
  app.enterBackground();
  app.receiveRemoteNotification({{"type", "vod"}, {"value", "12;;34"}});
  app.enterForeground();
  loop.drain();
  EXPECT_EQ(root()->presentedViewController(), nullptr);  // not over the bare main screen
  EXPECT_EQ(JumpService::sharedInstance().heldScreenCount(), 1u);

  ASSERT_TRUE(waitForAdvertReply());
  loop.drain();
  EXPECT_TRUE(startView());  // the shell is built; the advert is still up
  EXPECT_EQ(root()->presentedViewController(), nullptr);

  loop.advance(3);
  loop.drain();
  ASSERT_FALSE(startView());
  auto* shell = dynamic_cast<ui::SideMenuContainerViewController*>(root());
  ASSERT_TRUE(shell);
  auto* page = dynamic_cast<PzNavigationController*>(shell->presentedViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->topViewController()->nibName(), "MediaContentVideoController");
  EXPECT_EQ(delegate->window()->subviews().back()->viewController(), page);
  EXPECT_EQ(JumpService::sharedInstance().heldScreenCount(), 0u);
  // The opened page fetches its item: its answer comes before this test's loop and station go.
  EXPECT_TRUE(loop.runUntil([] { return net::HttpClient::shared().pendingRequests() == 0; }, 10));
  loop.drain();
}

TEST(StartupRules, ShowtimePortAndConfiguration) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Showtime {
    int64_t in;
    int32_t out;
  };
  for (auto c : std::initializer_list<Showtime>{
           {-3, 5}, {0, 5}, {1, 1}, {3, 3}, {30, 30}, {31, 30}, {2147483647, 30}, {kMax, 30}})
    EXPECT_EQ(AdvertStartView::showtimeSeconds(c.in), c.out) << c.in;

  struct Port {
    Json value;
    std::optional<uint16_t> port;
  };
  for (const auto& c : std::vector<Port>{{18081, 18081},
                                         {"18081", 18081},
                                         {1, 1},
                                         {65535, 65535},
                                         {0, std::nullopt},
                                         {65536, std::nullopt},
                                         {-1, std::nullopt},
                                         {(int64_t{1} << 32) + 18081, std::nullopt},
                                         {"port", std::nullopt},
                                         {nullptr, std::nullopt}})
    EXPECT_EQ(AdvertStartView::logServerPort({{"server_ip", "127.0.0.1"}, {"server_port", c.value}}), c.port)
        << c.value.dump();
  EXPECT_EQ(AdvertStartView::logServerPort({{"server_ip", "127.0.0.1"}}), std::nullopt);

  const Json good = {{"servers",
                      {{"user", "http://u.example/user"},
                       {"mob", "https://m.example/mob/"},
                       {"fun", "http://f.example/"},
                       {"bbs", "http://b.example/"},
                       {"pai", "http://p.example/"},
                       {"microlive", "http://l.example:8080/ml/"}}},
                     {"nowTime", "1700000100"}};
  EXPECT_EQ(AdvertStartView::configurationFault(good), "");
  Json floatTime = good;
  floatTime["nowTime"] = 1700000100.5;
  EXPECT_EQ(AdvertStartView::configurationFault(floatTime), "");
  Json noHost = good;
  noHost["servers"]["fun"] = "http:///fun/";
  EXPECT_NE(AdvertStartView::configurationFault(noHost).find("fun"), std::string::npos);

  EXPECT_TRUE(NetService::isPlausibleServerTime(1700000100));
  EXPECT_FALSE(NetService::isPlausibleServerTime(0));
  EXPECT_FALSE(NetService::isPlausibleServerTime(1700000100000));
}

}  // namespace
}  // namespace boot_test
