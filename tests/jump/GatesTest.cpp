// The login and mobile-number gates and the dispatcher's alerts, played through the UI driver.
#include "JumpFixture.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "program/JumpService.h"
#include "view/common/CallPhoneHelper.h"
#include "view/common/WebController.h"
#include "view/services/PubServiceMiniController.h"
#include "view/store/GameRoomController.h"
#include "view/user/LoginController.h"
#include "view/user/UserEditMobileController.h"

using jump_test::JumpFixture;

namespace {

JumpService& dispatcher() { return JumpService::sharedInstance(); }

Json serviceEntry(bool needlogin, bool needauth) {
  return Json{{"name", "违章查询"},
              {"type", "menu23"},
              {"type_value", "31"},
              {"menu_id", "204"},
              {"needlogin", needlogin ? 1 : 0},
              {"needauth", needauth ? 1 : 0}};
}

// Observes a notification for the length of a scope.
struct ObserverGuard {
  foundation::ObserverToken token;
  ObserverGuard(const std::string& name, foundation::NotificationCenter::Handler handler)
      : token(foundation::NotificationCenter::defaultCenter().addObserver(name, std::move(handler))) {}
  ~ObserverGuard() { foundation::NotificationCenter::defaultCenter().removeObserver(token); }
};

}  // namespace

TEST_F(JumpFixture, SignInFirstWebItemOpensAfterLoginWithTheNewSession) {
  int userChanges = 0;
  ObserverGuard observer("userInfoChangeNotification", [&](const foundation::Notification&) { ++userChanges; });
  auto web = item({{"contenttype", 1},
                   {"switch_type", "url"},
                   {"title", "活动"},
                   {"switch_value_iphone", "1;;http://a.cn/x;;http://m.station.cn/act?id=3"}});

  dispatcher().direct(web, rootScreen.get());
  sandbox.advance(1);
  EXPECT_EQ(topName(), "LoginController");
  // A login that does not succeed keeps the login page.
  EXPECT_TRUE(sandbox.driver.tap(LoginController::kLoginButtonTitle));
  sandbox.advance(1);
  EXPECT_EQ(topName(), "LoginController");
  EXPECT_EQ(userChanges, 0);

  signIn();
  EXPECT_TRUE(acceptLogin());
  sandbox.advance(1);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto* page = dynamic_cast<WebController*>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  // Signed with the session that the login made, for the last part only.
  EXPECT_EQ(page->url().rfind("http://m.station.cn/act?id=3&auth=tok&authcode=tok&system=0&userid=10086&time=", 0), 0u)
      << page->url();
  EXPECT_EQ(page->titStr(), "活动");
  EXPECT_EQ(userChanges, 1);
  // The login re-sent the push tags of the new session.
  sandbox.advance(0);
  EXPECT_TRUE(services::PushClient::shared().tags().count("login_1"));

  // Signed in already: the page opens at once.
  dispatcher().direct(web, nav.get());
  EXPECT_EQ(topName(), "WebController");
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(JumpFixture, GameRoomNeedsLoginAndAnAbandonedLoginOpensNothing) {
  auto room = item({{"contenttype", 1}, {"switch_type", "clhlocaleactivity"}, {"switch_value_iphone", "r42;;x"}});

  dispatcher().direct(room, nav.get());
  sandbox.advance(1);
  EXPECT_EQ(topName(), "LoginController");
  shownScreen<LoginController>()->backBtnPre(nullptr);  // the user goes back
  sandbox.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  // From a screen without a navigation stack: the login page comes up modally, then the room.
  auto lone = std::make_shared<BaseViewController>();
  nav->presentViewController(lone, false);
  sandbox.advance(1);
  dispatcher().direct(room, lone.get());
  sandbox.advance(1);
  auto* login = dynamic_cast<LoginController*>(lone->presentedViewController());
  ASSERT_NE(login, nullptr);
  signIn();
  EXPECT_TRUE(acceptLogin());
  sandbox.advance(1);
  auto* opened = dynamic_cast<GameRoomController*>(lone->presentedViewController());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->roomId(), "r42");
}

TEST_F(JumpFixture, SubMenuGatesAskForLoginThenVerifiedNumber) {
  auto openedService = [&]() -> PubServiceMiniController* {
    return dynamic_cast<PubServiceMiniController*>(nav->topViewController());
  };

  // Needs login and a verified number; the user logs in with an unverified one.
  dispatcher().subMenuDirect(menu(serviceEntry(true, true)), nav.get());
  sandbox.advance(1);
  EXPECT_EQ(topName(), "LoginController");
  signIn(false);
  ASSERT_TRUE(acceptLogin());
  sandbox.advance(1);
  EXPECT_EQ(topName(), "UserEditMobileController");
  // Not verified yet: submitting changes nothing.
  ASSERT_TRUE(sandbox.driver.tap(UserEditMobileController::kSubmitButtonTitle));
  sandbox.advance(1);
  EXPECT_EQ(topName(), "UserEditMobileController");
  UserService::sharedInstance().userInfo()->mobile_checked = true;
  ASSERT_TRUE(acceptMobileVerification());
  sandbox.advance(1);
  ASSERT_NE(openedService(), nullptr);
  EXPECT_EQ(openedService()->catId(), "31");
  EXPECT_EQ(openedService()->menuId(), "204");
  EXPECT_EQ(nav->viewControllers().size(), 2u);

  // Logging in with a verified number opens the entry right after the login.
  nav->setViewControllers({rootScreen});
  UserService::sharedInstance().removeUserInfo();
  dispatcher().subMenuDirect(menu(serviceEntry(true, true)), rootScreen.get());
  sandbox.advance(1);
  signIn(true);
  ASSERT_TRUE(acceptLogin());
  sandbox.advance(1);
  EXPECT_NE(openedService(), nullptr);

  // Signed in, unverified: the mobile page comes first.
  nav->setViewControllers({rootScreen});
  UserService::sharedInstance().userInfo()->mobile_checked = false;
  dispatcher().subMenuDirect(menu(serviceEntry(true, true)), nav.get());
  EXPECT_EQ(topName(), "UserEditMobileController");

  // Signed in, login only: at once.
  nav->setViewControllers({rootScreen});
  dispatcher().subMenuDirect(menu(serviceEntry(true, false)), nav.get());
  EXPECT_NE(openedService(), nullptr);

  // needauth without needlogin is not looked at, signed out too.
  nav->setViewControllers({rootScreen});
  UserService::sharedInstance().removeUserInfo();
  const auto seen = static_cast<std::ptrdiff_t>(services::AnalyticsMirror::shared().events().size());
  dispatcher().subMenuDirect(menu(serviceEntry(false, true)), nav.get());
  EXPECT_NE(openedService(), nullptr);
  auto events = services::AnalyticsMirror::shared().events();
  events.erase(events.begin(), events.begin() + seen);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventId, "nav_click");
  EXPECT_EQ(events[0].properties["pagename"], "违章查询");
}

TEST_F(JumpFixture, SubMenuTargetsAndTheirAlerts) {
  auto& app = ui::Application::sharedApplication();

  // A web entry loads its address as it stands.
  dispatcher().jumpSubMenu(menu({{"type", "menu4"}, {"type_value", "http://h.cn/新闻"}}), nav.get());
  ASSERT_EQ(topName(), "WebController");
  EXPECT_EQ(topInputs(), (Json{{"url", "http://h.cn/新闻"}}));

  // An application that is installed opens without an alert.
  app.registerInstalledSchemeForTesting("lifeapp");
  dispatcher().jumpSubMenu(menu({{"type", "menu33"}, {"type_value", "http://dl.cn/app;lifeapp://open"}}), nav.get());
  EXPECT_EQ(app.openedURLs().back(), "lifeapp://open");
  EXPECT_EQ(sandbox.driver.alert(), nullptr);

  // Not installed: the install alert; cancel opens nothing and keeps the address.
  dispatcher().jumpSubMenu(menu({{"type", "menu33"}, {"type_value", "http://dl.cn/other;otherapp://x"}}), nav.get());
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->title(), JumpService::kInstallAlertTitle);
  EXPECT_EQ(sandbox.driver.alert()->tag(), JumpService::kInstallAlertTag);
  size_t opened = app.openedURLs().size();
  ASSERT_TRUE(sandbox.driver.tapAlertButton("取消"));
  EXPECT_EQ(app.openedURLs().size(), opened);
  EXPECT_EQ(dispatcher().downloadUrl(), "http://dl.cn/other");
  dispatcher().jumpSubMenu(menu({{"type", "menu33"}, {"type_value", "otherapp://y"}}), nav.get());
  ASSERT_TRUE(sandbox.driver.tapAlertButton("前往安装"));
  EXPECT_EQ(app.openedURLs().back(), "otherapp://y");  // a value without ";" is both addresses
  EXPECT_EQ(dispatcher().downloadUrl(), std::nullopt);

  // A notice entry: titled with the entry's name, the first piece as message.
  dispatcher().jumpSubMenu(menu({{"type", "menu100"}, {"name", "公告"}, {"type_value", "今日停水;x"}}), nav.get());
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->title(), "公告");
  EXPECT_EQ(sandbox.driver.alert()->message(), "今日停水");
  EXPECT_EQ(sandbox.driver.alert()->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  ASSERT_TRUE(sandbox.driver.tapAlertButton("确定"));
  EXPECT_EQ(sandbox.driver.alert(), nullptr);

  // The hotline: dialled after "确定"; a device without phone says so instead.
  dispatcher().jumpSubMenu(menu({{"type", "menu24"}}), nav.get());
  EXPECT_EQ(sandbox.driver.alert()->title(), JumpService::kHotlineAlertTitle);
  ASSERT_TRUE(sandbox.driver.tapAlertButton("确定"));
  EXPECT_EQ(app.openedURLs().back(), "tel://96110");
  device::Device::current().setModel("iPad");
  opened = app.openedURLs().size();
  dispatcher().jumpSubMenu(menu({{"type", "menu24"}}), nav.get());
  ASSERT_TRUE(sandbox.driver.tapAlertButton("确定"));
  EXPECT_EQ(app.openedURLs().size(), opened);
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->message(), CallPhoneHelper::kCannotCallText);
  EXPECT_EQ(sandbox.driver.alert()->buttonTitles(), (std::vector<std::string>{"好的"}));
  ASSERT_TRUE(sandbox.driver.tapAlertButton("好的"));

  // Anything else: the unsupported message.
  dispatcher().jumpSubMenu(menu({{"type", "menu99"}}), nav.get());
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->message(), JumpService::kUnsupportedText);
}

TEST(CallPhoneHelper, DialsANumberWithoutItsSeparatorsOnPhonesOnly) {
  testing_support::UiSandbox sandbox;
  auto& app = ui::Application::sharedApplication();
  CallPhoneHelper::callPhone(" 0571 8888-1234 ");
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel://057188881234"}));
  // Text that is no number never reaches the dialer, whoever hands it over.
  CallPhoneHelper::callPhone("--help");
  EXPECT_EQ(app.openedURLs().size(), 1u);
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->message(), LinkPolicy::kRefusedText);
  for (const char* model : {"iPod touch", "iPad", "iPhone Simulator"}) {
    device::Device::current().setModel(model);
    EXPECT_FALSE(CallPhoneHelper::canMakePhoneCall()) << model;
  }
  device::Device::current().setModel("iPhone");
  EXPECT_TRUE(CallPhoneHelper::canMakePhoneCall());
}
