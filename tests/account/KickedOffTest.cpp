#include "request/RequestSupport.h"

#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/PushClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "support/AlertTaps.h"
#include "support/RawHttpServer.h"
#include "support/UiSandbox.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ScreenNames.h"

using namespace request_test;

namespace {

class KickedOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpRequestState();
    SingleUserService::sharedInstance().setResendPushTags([this] {
      // The tags are built from the session that is about to end.
      tagsSentSignedIn.push_back(UserService::sharedInstance().isLogin());
    });
    for (const char* name : {"userInfoChangeNotification", "pushedOffNotification"})
      foundation::NotificationCenter::defaultCenter().addObserver(
          name, [this](const foundation::Notification& n) { posted.push_back(n.name); }, this);
    wire.setReply(200, R"({"code":20004,"message":"你的账号已在其他设备上登录"})");
    MobService::sharedInstance().setHostName(wire.url("/mob/"));
  }
  void TearDown() override {
    SingleUserService::sharedInstance().setResendPushTags(nullptr);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    ui::Nib::registerController(screen_names::kLogin, nullptr);
    UserService::sharedInstance().removeUserInfo();
  }

  // Sends one request that the server answers with the reserved code; returns its answers.
  std::shared_ptr<Answers> kickedOffReply() {
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(Json::object(), "any", "POST", recordResponse(a, ui.loop),
                                                 recordError(a, ui.loop));
    waitFor(ui.loop, a);
    return a;
  }

  testing_support::UiSandbox ui;
  testing_support::RawHttpServer wire;
  std::vector<bool> tagsSentSignedIn;
  std::vector<std::string> posted;
};

TEST_F(KickedOffTest, OnlyTheTwoReservedCodesCount) {
  for (int64_t code : {0, 1, 10004, 20003, 20005, -20004}) EXPECT_FALSE(SingleUserService::isPushedOff(code)) << code;
  EXPECT_TRUE(SingleUserService::isPushedOff(20004));
  EXPECT_TRUE(SingleUserService::isPushedOff(10003));
}

TEST_F(KickedOffTest, TwoKickedOffRepliesShowOneAlertAndEndTheSessionOnce) {
  signIn("tok-kicked");
  ui.setHudAllowed(true);
  auto first = kickedOffReply();
  auto second = kickedOffReply();
  // The screens still get the reply, with its code.
  EXPECT_EQ(first->response.code(), 20004);
  EXPECT_EQ(second->response.code(), 20004);

  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  auto alert = ui::AlertView::frontAlert();
  EXPECT_EQ(alert->title(), "温馨提示");
  EXPECT_EQ(alert->message(), "你的账号已在其他设备上登录");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"退出", "重新登录"}));
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  // Until the user answers, the session stays.
  EXPECT_TRUE(UserService::sharedInstance().isLogin());

  alert->dismissWithClickedButtonIndex(0, true);
  EXPECT_FALSE(UserService::sharedInstance().isLogin());
  EXPECT_TRUE(UserService::sharedInstance().userInfoDic().empty());
  // Once from the ending session, then from the signed-out one.
  EXPECT_EQ(tagsSentSignedIn, (std::vector<bool>{true, false}));
  EXPECT_EQ(posted, (std::vector<std::string>{"userInfoChangeNotification", "pushedOffNotification"}));
  EXPECT_EQ(ui::ProgressHUD::shared().status(), "退出登录成功");
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

  // A later kicked-off reply is news again.
  kickedOffReply();
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

// The push service keeps the last tag set it was given: after a kicked-off logout that must be the
// signed-out one, or pushes for the signed-in user keep reaching this device until the next launch.
TEST_F(KickedOffTest, ThePushServiceIsLeftWithTheSignedOutTags) {
  auto& push = services::PushClient::shared();
  SingleUserService::sharedInstance().setResendPushTags([] { PushHandleService::sharedInstance().setJPushTags(); });
  signIn("tok-tags");
  kickedOffReply();
  ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(0, true);
  ui.loop.drain();
  ASSERT_FALSE(push.tagRequestsForTesting().empty());
  EXPECT_TRUE(push.tags().contains("login_0"));
  EXPECT_FALSE(push.tags().contains("login_1"));
  for (const auto& tag : push.tags()) EXPECT_NE(tag.rfind("userid_", 0), 0u) << tag;
}

TEST_F(KickedOffTest, LogInAgainOpensTheLoginScreenByItsInterfaceName) {
  int made = 0;
  std::shared_ptr<ui::ViewController> login;
  ui::Nib::registerController(screen_names::kLogin, [&] {
    ++made;
    login = std::make_shared<ui::ViewController>();
    return login;
  });
  // The screen on top is the window's root; it is on no navigation stack of its own, so the login
  // screen comes up modally inside a pan-back navigation controller, without animation.
  struct Root {
    const char* title;
    std::function<ui::ViewControllerRef()> make;
  };
  const Root roots[] = {
      {"a lone screen", [] { return std::make_shared<ui::ViewController>(); }},
      {"a navigation controller",
       [] { return std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()); }},
  };
  for (const auto& root : roots) {
    SCOPED_TRACE(root.title);
    auto top = root.make();
    ui.window->setRootViewController(top);
    signIn("tok-relogin");
    kickedOffReply();
    ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(1, true);
    EXPECT_FALSE(UserService::sharedInstance().isLogin());
    auto* presented = dynamic_cast<PzNavigationController*>(top->presentedViewController());
    ASSERT_NE(presented, nullptr);
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    EXPECT_EQ(presented->viewControllers()[0], login);
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(posted.size(), 4u);
}

TEST_F(KickedOffTest, WithoutALoginScreenTheSessionStillEndsAndTheGapIsLogged) {
  ui::Nib::registerController(screen_names::kLogin, nullptr);
  auto home = std::make_shared<ui::ViewController>();
  ui.window->setRootViewController(home);
  signIn("tok-3");
  kickedOffReply();
  foundation::log::ScopedCapture log;
  ui::AlertView::frontAlert()->dismissWithClickedButtonIndex(1, true);
  EXPECT_FALSE(UserService::sharedInstance().isLogin());
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_TRUE(log.contains("login screen"));
  EXPECT_EQ(posted.size(), 2u);
}

// "请先登录" (20001) ends the session only when it answers a request sent with the session's own
// token: not the login's own `auth`, not a session replaced while the request was out, not while
// signed out.
TEST_F(KickedOffTest, NotSignedInEndsOnlyTheSessionTheRequestCarried) {
  wire.setReply(200, R"({"code":20001,"message":"请先登录","data":{"message":"请先登录"}})");
  struct Case {
    const char* title;
    Json params;
    bool replacedMeanwhile;
    bool ends;
  };
  const Case cases[] = {
      {"the session's token", Json::object(), false, true},
      {"the caller's own auth", {{"auth", "scrambled-credentials"}}, false, false},
      {"a session replaced meanwhile", Json::object(), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    testing_support::closeAlerts();
    posted.clear();
    signIn("tok-sent");
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(c.params, "any", "POST", recordResponse(a, ui.loop),
                                                 recordError(a, ui.loop));
    if (c.replacedMeanwhile) {
      UserService::sharedInstance().removeUserInfo();
      signIn("tok-new");
    }
    waitFor(ui.loop, a);
    // The screen still gets the reply.
    EXPECT_EQ(a->response.code(), 20001);
    EXPECT_EQ(UserService::sharedInstance().isLogin(), !c.ends);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), c.ends ? 1u : 0u);
    if (c.ends) {
      EXPECT_EQ(ui::AlertView::frontAlert()->message(), "登录已失效，请重新登录");
      EXPECT_EQ(posted, (std::vector<std::string>{"userInfoChangeNotification", "pushedOffNotification"}));
      // Signed out, the next refusal changes nothing.
      kickedOffReply();
    }
  }
  UserService::sharedInstance().removeUserInfo();
  testing_support::closeAlerts();
  auto a = std::make_shared<Answers>();
  MobService::sharedInstance().requestWithInfo(Json::object(), "any", "POST", recordResponse(a, ui.loop),
                                               recordError(a, ui.loop));
  waitFor(ui.loop, a);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

}  // namespace
