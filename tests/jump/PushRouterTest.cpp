// Push payloads to screens, the push tag set, and the badge.
#include "JumpFixture.h"

#include "lib/DataCenter/PushHandleService.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/Application.h"
#include "program/JumpService.h"
#include "support/AlertTaps.h"
#include "view/common/WebController.h"
#include "view/user/LoginController.h"

#include <vector>

using jump_test::JumpFixture;

namespace {

PushHandleService& router() { return PushHandleService::sharedInstance(); }

}  // namespace

// The screen the router showed: presented from the screen in front (the window's root, which has no
// navigation controller around it) inside a pan-back navigation controller of its own.
ui::ViewController* routed(ui::ViewController& front) {
  auto* presented = dynamic_cast<PzNavigationController*>(front.presentedViewController());
  if (!presented || presented->viewControllers().size() != 1) return nullptr;
  return presented->topViewController();
}

TEST_F(JumpFixture, PushPayloadsRouteToScreensOrTheMessage) {
  struct Case {
    std::string label;
    Json payload;
    std::string screen;  // empty: none
    Json inputs;
    bool message = false;
  };
  const std::string signedOutUrl = "http://h.cn/%E6%96%B0%E9%97%BB";
  std::vector<Case> cases = {
      {"storedesc", {{"type", "storedesc"}, {"value", "9"}}, "StoreCenterController", Json::object()},
      {"clhlocaleactivity, signed out",
       {{"type", "clhlocaleactivity"}, {"value", "r1;;x"}},
       "LoginController",
       Json::object()},
      {"url", {{"type", "url"}, {"value", "http://h.cn/新闻"}}, "WebController", {{"url", signedOutUrl}}},
      {"url, open flag",
       {{"type", "url"}, {"value", "0;http://x.cn;http://h.cn/新闻"}},
       "WebController",
       {{"url", signedOutUrl}}},
      {"url, other flag", {{"type", "url"}, {"value", "7;http://h.cn/新闻"}}, "WebController", {{"url", signedOutUrl}}},
      {"url, login flag, signed out",
       {{"type", "url"}, {"value", "1;http://h.cn/新闻"}},
       "LoginController",
       {{"loginSuccessBlock", true}}},
      {"live",
       {{"type", "live"}, {"value", "4;;5"}},
       "MediaTVVideoController",
       {{"catid", "4"}, {"contentid", "5"}, {"isLiveJump", true}}},
      {"phonegap", {{"type", "phonegap"}, {"value", "x;;http://h.cn/新闻"}}, "WebController", {{"url", signedOutUrl}}},
      {"vod",
       {{"type", "vod"}, {"value", "12;;34"}},
       "MediaContentVideoController",
       {{"catid", "12"},
        {"contentid", "34"},
        {"nowTime", 0},
        {"isTop", false},
        {"isFromPush", false},
        {"isGuess", false},
        {"isRelation", false}}},
      {"audio",
       {{"type", "audio"}, {"value", "1;;2"}},
       "MediaContentAudioController",
       {{"catid", "1"}, {"contentid", "2"}, {"isFromPush", true}}},
      {"cat_big",
       {{"type", "cat_big"}, {"value", "66"}},
       "SpecialCollectController",
       {{"catId", "66"}, {"isFromPush", true}}},
      {"cat_small",
       {{"type", "cat_small"}, {"value", "67;;x"}},
       "SpecialMiniController",
       {{"catId", "67"}, {"isFromPush", true}}},
      {"images",
       {{"type", "images"}, {"value", "1;;2"}},
       "PhotoViewController",
       {{"catid", "1"}, {"contentid", "2"}, {"isFromPush", true}}},
      {"new",
       {{"type", "new"}, {"value", "1;;2"}},
       "NewsContentController",
       {{"catid", "1"}, {"contentid", "2"}, {"isFromPush", true}}},
      {"microlive",
       {{"type", "microlive"}, {"value", "88"}},
       "GraphicLiveController",
       {{"catid", "88"},
        {"isTopic", false},
        {"isFromPush", true},
        {"isTop", false},
        {"isRelation", false},
        {"isGuess", false}}},
      // Too few parts: the message where the type needs them, silence where it does not.
      {"live, one part", {{"type", "live"}, {"value", "4"}}, "", nullptr, true},
      {"vod, one part", {{"type", "vod"}, {"value", "12"}}, "", nullptr, true},
      {"audio, no value", {{"type", "audio"}}, "", nullptr, true},
      {"images, one part", {{"type", "images"}, {"value", "1"}}, "", nullptr, true},
      {"new, one part", {{"type", "new"}, {"value", "1"}}, "", nullptr, true},
      {"app_ios, one part", {{"type", "app_ios"}, {"value", "tvx"}}, "", nullptr, true},
      {"phonegap, one part", {{"type", "phonegap"}, {"value", "http://h.cn"}}, "", nullptr, false},
      {"cat_big, no value", {{"type", "cat_big"}}, "", nullptr, false},
      {"microlive, empty value", {{"type", "microlive"}, {"value", ""}}, "", nullptr, false},
      // Unknown and malformed payloads.
      {"shake", {{"type", "shake"}, {"value", "c1"}}, "", nullptr, true},
      {"type in another case", {{"type", "VOD"}, {"value", "1;;2"}}, "", nullptr, true},
      {"no type", {{"value", "1;;2"}}, "", nullptr, true},
      {"type not text", {{"type", 3}, {"value", "1;;2"}}, "", nullptr, true},
      {"value not text", {{"type", "vod"}, {"value", 12}}, "", nullptr, true},
      {"payload not an object", Json::array({"vod", "1;;2"}), "", nullptr, true},
      {"null payload", nullptr, "", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (nav->presentedViewController()) nav->dismissViewController(false);
    testing_support::closeAlerts();

    router().handRemoteNotification(c.payload);
    // Shown at a later turn of the main queue.
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    sandbox.loop.drain();

    if (c.screen.empty()) {
      EXPECT_EQ(nav->presentedViewController(), nullptr);
    } else {
      auto* screen = routed(*nav);
      ASSERT_NE(screen, nullptr);
      EXPECT_EQ(JumpFixture::nameOf(screen), c.screen);
      EXPECT_EQ(JumpFixture::inputsOf(screen), c.inputs);
      // Without animation: on screen at once.
      EXPECT_FALSE(nav->presentedViewController()->isBeingPresentedForTesting());
      EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    if (c.message) {
      ASSERT_NE(sandbox.driver.alert(), nullptr);
      EXPECT_EQ(sandbox.driver.alert()->message(), PushHandleService::kUnsupportedText);
    } else if (auto alert = sandbox.driver.alert()) {
      // A page opened here may say why its own item could not be had (this world serves none);
      // the push itself is no unsupported one.
      EXPECT_NE(alert->message(), PushHandleService::kUnsupportedText);
      EXPECT_FALSE(c.screen.empty()) << alert->message();
    }
  }
  // Nothing of it was reported as a navigation click.
  EXPECT_TRUE(services::AnalyticsMirror::shared().events().empty());
}

TEST_F(JumpFixture, PushSignedInOpensSignedPagesAndTheRoom) {
  signIn();
  router().handRemoteNotification({{"type", "clhlocaleactivity"}, {"value", "r7;;x"}});
  sandbox.loop.drain();
  ASSERT_NE(routed(*nav), nullptr);
  EXPECT_EQ(JumpFixture::nameOf(routed(*nav)), "GameRoomController");
  EXPECT_EQ(JumpFixture::inputsOf(routed(*nav)), (Json{{"roomId", "r7"}}));
  nav->dismissViewController(false);

  router().handRemoteNotification({{"type", "url"}, {"value", "1;http://m.station.cn/q"}});
  sandbox.loop.drain();
  auto* web = dynamic_cast<WebController*>(routed(*nav));
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->url().rfind("http://m.station.cn/q?auth=tok&authcode=tok&system=0&userid=10086&time=", 0), 0u);
  nav->dismissViewController(false);

  // phonegap stays unsigned.
  router().handRemoteNotification({{"type", "phonegap"}, {"value", "x;;http://m.station.cn/q"}});
  sandbox.loop.drain();
  web = dynamic_cast<WebController*>(routed(*nav));
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->url(), "http://m.station.cn/q");
}

TEST_F(JumpFixture, PushLoginFlagOpensThePageAfterLogin) {
  router().handRemoteNotification({{"type", "url"}, {"value", "1;http://m.station.cn/q"}});
  sandbox.loop.drain();
  ASSERT_NE(routed(*nav), nullptr);
  ASSERT_EQ(JumpFixture::nameOf(routed(*nav)), "LoginController");
  signIn();
  ASSERT_TRUE(acceptLogin());
  sandbox.advance(1);
  // The login page went away; the web page comes up the way the router shows a screen.
  auto* web = dynamic_cast<WebController*>(routed(*nav));
  ASSERT_NE(web, nullptr);
  EXPECT_NE(web->url().find("auth=tok"), std::string::npos);
}

TEST_F(JumpFixture, PushOnAScreenWithoutNavigationComesInItsOwn) {
  auto lone = std::make_shared<BaseViewController>();
  sandbox.window->setRootViewController(lone);
  sandbox.advance(1);
  router().handRemoteNotification({{"type", "vod"}, {"value", "12;;34"}});
  sandbox.loop.drain();
  auto* presented = dynamic_cast<PzNavigationController*>(lone->presentedViewController());
  ASSERT_NE(presented, nullptr);
  ASSERT_EQ(presented->viewControllers().size(), 1u);
  EXPECT_EQ(presented->topViewController()->nibName(), "MediaContentVideoController");
}

TEST_F(JumpFixture, PushOpensOutsideAddressesWithoutMessage) {
  auto& app = ui::Application::sharedApplication();
  router().handRemoteNotification({{"type", "outurl"}, {"value", "http://x.cn/a"}});
  router().handRemoteNotification({{"type", "app_ios"}, {"value", "tvx;;321"}});
  app.registerInstalledSchemeForTesting("tvinst");
  router().handRemoteNotification({{"type", "app_ios"}, {"value", "tvinst;;321"}});
  sandbox.loop.drain();
  EXPECT_EQ(app.openedURLs(),
            (std::vector<std::string>{"http://x.cn/a", "http://itunes.apple.com/us/app/id321", "tvinst:"}));
  EXPECT_EQ(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(JumpFixture, PushTagsFollowTheSession) {
  device::Device::current().setVendorIdentifierForTesting("ABCDEF01-2345-6789");
  EXPECT_EQ(router().jPushTags(), (std::set<std::string>{"login_0", "deveiceid_ABCDEF01-2345-6789"}));

  signIn(true);
  EXPECT_EQ(router().jPushTags(),
            (std::set<std::string>{"userid_10086", "mobile_checked_1", "login_1", "deveiceid_ABCDEF01-2345-6789"}));
  UserService::sharedInstance().userInfo()->mobile_checked = false;
  EXPECT_TRUE(router().jPushTags().count("mobile_checked_0"));

  // A 40-character identifier: the whole tag is cut to 40.
  const std::string id40(40, 'F');
  device::Device::current().setVendorIdentifierForTesting(id40);
  EXPECT_TRUE(router().jPushTags().count("deveiceid_" + id40.substr(0, 30)));

  // The set replaces the service's whole set; the answer is logged.
  foundation::log::ScopedCapture log;
  router().setJPushTags();
  sandbox.loop.drain();
  EXPECT_EQ(services::PushClient::shared().tags(), router().jPushTags());
  EXPECT_TRUE(log.contains("极光设置tags响应--rescode: 0"));
  UserService::sharedInstance().removeUserInfo();
  router().setJPushTags();
  sandbox.loop.drain();
  EXPECT_EQ(services::PushClient::shared().tags(),
            (std::set<std::string>{"login_0", "deveiceid_" + id40.substr(0, 30)}));
  router().clearJPushTags();
  sandbox.loop.drain();
  EXPECT_TRUE(services::PushClient::shared().tagRequestsForTesting().back().empty());
}

TEST_F(JumpFixture, ClearAllBadgeLeavesNoBadge) {
  auto& app = ui::Application::sharedApplication();
  app.setApplicationIconBadgeNumber(5);
  router().clearAllBadge();
  EXPECT_EQ(app.applicationIconBadgeNumberForTesting(), 0);
}

// A page routed while the previous routed page is still going away (its dismissal takes the
// animation's time) is presented by the screen that stays, once the dismissal has ended: it stays
// on screen with a live screen behind it, and no view without its screen is left on the window.
TEST_F(JumpFixture, PushWhileTheLastRoutedPageGoesAwayStaysOnScreen) {
  router().handRemoteNotification({{"type", "vod"}, {"value", "12;;34"}});
  sandbox.loop.drain();
  ASSERT_NE(routed(*nav), nullptr);
  nav->dismissViewController(true);  // as the shell's "back" closes a presented page
  sandbox.advance(ui::ViewController::kTransitionDuration / 2);
  router().handRemoteNotification({{"type", "new"}, {"value", "1;;2"}});
  sandbox.loop.drain();
  sandbox.advance(1);

  auto* page = routed(*nav);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(JumpFixture::nameOf(page), "NewsContentController");
  ASSERT_EQ(sandbox.window->subviews().size(), 1u);  // the page alone; the covered root left
  EXPECT_EQ(sandbox.window->subviews().back()->viewController(), nav->presentedViewController());

  // Closed, the root screen is back, and nothing is left over it.
  nav->dismissViewController(false);
  ASSERT_EQ(sandbox.window->subviews().size(), 1u);
  EXPECT_EQ(sandbox.window->subviews().front()->viewController(), nav.get());
}

// Pushes in quick succession each come up, the later over the earlier.
TEST_F(JumpFixture, PushesInQuickSuccessionStackUp) {
  router().handRemoteNotification({{"type", "vod"}, {"value", "12;;34"}});
  sandbox.advance(0.1);
  router().handRemoteNotification({{"type", "new"}, {"value", "1;;2"}});
  sandbox.advance(1);
  auto* first = dynamic_cast<PzNavigationController*>(nav->presentedViewController());
  ASSERT_NE(first, nullptr);
  auto* second = dynamic_cast<PzNavigationController*>(first->presentedViewController());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(JumpFixture::nameOf(second->topViewController()), "NewsContentController");
  EXPECT_EQ(sandbox.window->subviews().back()->viewController(), second);
}
