// The login screen against the station: the checks before anything is sent, what the request
// carries, the picture code the server demands, and the steps of a successful login.
#include "LoginSupport.h"

#include "lib/DataCenter/Base64Util.h"
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/services/PushClient.h"
#include "platform/ui/Image.h"
#include "support/AlertTaps.h"
#include "view/user/ForgetPwdController.h"
#include "view/user/LoginController.h"
#include "view/user/RegController.h"

using namespace login_test;

namespace login_screen_test {

// Runs the login screen against the station, from the checks on the fields to the state after a
// successful login. Tests fill the fields, tap the button and wait for the reply, or hand a
// made-up reply straight to handleLoginReply when only its handling matters. Once the server
// demands a picture code, the screen shows a code row and keeps it, so the order of cases on one
// screen counts. A success saves the name and the session, posts the notification, closes the
// screen and then runs the caller's block. The last test covers the Base64 helper that the picture
// data depends on.
class LoginScreen : public AccountScreens {
 protected:
  std::shared_ptr<LoginController> login;

  void SetUp() override {
    AccountScreens::SetUp();
    // A login screen opens with the saved name filled in, so a name left by an earlier test is
    // overwritten before the push.
    UserService::sharedInstance().savePlaintextUsername("");
    login = push<LoginController>();
  }
  // The code is cleared unless given, so one typed for an earlier attempt is not sent again.
  void fill(const std::string& name, const std::string& password, const std::string& code = "") {
    typeInto(login->usernameField, name);
    typeInto(login->passwordField, password);
    typeInto(login->codeField, code);
  }
  void tapLogin() {
    ASSERT_TRUE(ui.driver.tap(LoginController::kLoginButtonTitle));
    settle();
  }
  // Three wrong passwords: the station asks for a picture code from then on.
  void failThreeTimes() {
    for (int i = 0; i < 3; ++i) {
      fill(kName, "wrong-password");
      tapLogin();
      testing_support::closeAlerts();
    }
  }
};

// The name is checked first, then the password, then the code, and the code only while its row is
// shown. Nothing is trimmed, so a name of three spaces goes out.
TEST_F(LoginScreen, ChecksInOrderAndSendsNothingWhenOneFails) {
  struct Case {
    std::string name, password, code;
    bool codeRowShown;
    std::string error;  // empty: the request goes out
  };
  const Case cases[] = {
      {"", "", "", false, "请输入用户名！"},
      {"", "pw", "", false, "请输入用户名！"},
      {"alice", "", "", false, "请输入密码！"},
      {"alice", "secret1", "", false, ""},  // no code row yet: an empty code does not block
      {"alice", "secret1", "", true, "请输入验证码！"},
      {"   ", "secret1", "1234", true, ""},  // a name of spaces is not empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + "/" + c.password + "/" + c.code);
    // Makes the row appear without three failed logins. It does not go away again, so the cases
    // without it have to come first in the table.
    if (c.codeRowShown && !login->isInputCode()) {
      ResponseModel demand;
      demand.setCode(LoginController::kNeedPictureCode);
      login->handleLoginReply(demand);
    }
    station.clearRequestLog();
    ui::ProgressHUD::shared().dismiss();
    fill(c.name, c.password, c.code);
    tapLogin();
    if (c.error.empty()) {
      // Only the sending counts here; the station's answer to these credentials does not matter.
      ASSERT_EQ(sent("login").size(), 1u);
    } else {
      EXPECT_EQ(userRequests(), 0u);
      EXPECT_EQ(hudDisplay(), ui::ProgressHUD::Display::Error);
      EXPECT_EQ(hudStatus(), c.error);
    }
    testing_support::closeAlerts();
  }
}

// The credentials travel as one "auth" value. Both comparisons must hold: scramble() on the two
// parts gives the same as String2EncryptLogin on the parts joined with a tab, so the separator is
// part of the format.
TEST_F(LoginScreen, SendsTheScrambledCredentialsAndACodeOnlyWhenTyped) {
  fill("alice", "secret1");
  tapLogin();
  auto logins = sent("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(foundation::jsonString(logins[0].params, "auth"),
            UserService::sharedInstance().scramble({"alice", "secret1"}));
  EXPECT_EQ(foundation::jsonString(logins[0].params, "auth"),
            DataEncrypt::String2EncryptLogin("alice\tsecret1", ConfigService::sharedInstance()));
  // The parameter is left out altogether, not sent with an empty value.
  EXPECT_FALSE(logins[0].params.contains("code"));
  // The refusal is the server's text in the one-button alert.
  EXPECT_EQ(alertMessages(), std::vector<std::string>{"用户名或密码错误"});
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(LoginScreen, PictureCodeRowComesOnceAndOnlyItsPictureChangesLater) {
  // Taken before the row appears, to measure how far it pushes the lower part down.
  const double loginTop = login->bottomView->frame().y();
  // The third failure does not bring the row by itself. It comes with the reply to the fourth
  // attempt, although that one has the right password.
  failThreeTimes();
  EXPECT_FALSE(login->isInputCode());
  fill(kName, kPassword);
  tapLogin();  // the station now demands the code
  ASSERT_TRUE(login->isInputCode());
  ASSERT_NE(login->codeView->superview(), nullptr);
  EXPECT_EQ(login->codeView->frame().y(), login->passwordView->frame().maxY());
  EXPECT_EQ(login->codeView->frame().height(), 44);
  EXPECT_EQ(login->sepLine->frame().x(), 20);
  const double movedTop = login->bottomView->frame().y();
  // The shift must equal the difference of the two gap constants, so changing only one of them
  // moves this expectation too.
  EXPECT_EQ(movedTop - loginTop, LoginController::kBottomGapWithCode - LoginController::kBottomGap);
  auto first = login->codeImageView->image();
  ASSERT_NE(first, nullptr) << "the code picture decodes";
  EXPECT_GT(first->size().width, 0);
  EXPECT_TRUE(alertMessages().empty()) << "a demanded code is no refusal";

  // Now the code is required; a wrong one brings a new picture, the layout stays.
  fill(kName, kPassword, "");
  tapLogin();
  EXPECT_EQ(hudStatus(), "请输入验证码！");
  fill(kName, kPassword, "0000");
  tapLogin();
  EXPECT_EQ(sent("login").back().params["code"], "0000");
  // A second demand must not move the lower part again: the row is laid out once and only the
  // picture is replaced.
  EXPECT_EQ(login->bottomView->frame().y(), movedTop);
  ASSERT_NE(login->codeImageView->image(), nullptr);
  EXPECT_NE(login->codeImageView->image(), first);

  // A tap on the picture asks for a new one, by name, without a HUD.
  station.clearRequestLog();
  // Counts the HUD's history and not what is visible now, so a HUD that came and went during the
  // request would be noticed.
  const size_t hudShown = ui::ProgressHUD::shared().history().size();
  foundation::log::ScopedCapture logged;
  ASSERT_TRUE(ui.driver.tap(login->codeImageView.get()));
  settle();
  // The whole log is counted, not only the login actions, so an extra request to another host
  // would fail here.
  ASSERT_EQ(station.requestLog().size(), 1u);
  EXPECT_EQ(station.requestLog()[0].action, "login/getcode/" + kName);
  // The name (a mobile number, as a rule) reaches the server, not the log.
  EXPECT_EQ(logged.joined().find(foundation::percentEscape(kName)), std::string::npos) << logged.joined();
  // The masked path shows that the request was logged at all; without this, the check above would
  // also pass on an empty log.
  EXPECT_NE(logged.joined().find("login/getcode/******"), std::string::npos) << logged.joined();
  EXPECT_EQ(station.requestLog()[0].method, "GET");
  EXPECT_EQ(ui::ProgressHUD::shared().history().size(), hudShown);
}

// The demand itself still counts when its picture is unusable: the code row appears and the old
// picture goes. The last case is valid Base64, but its four bytes are no image.
TEST_F(LoginScreen, AMissingOrBrokenPictureLeavesThePictureEmpty) {
  struct Case {
    const char* label;
    Json data;
  };
  const Case cases[] = {{"no data", nullptr},
                        {"no imageCode", Json::object()},
                        {"not Base64", {{"imageCode", "@@not base64@@"}}},
                        {"Base64 of no picture", {{"imageCode", Base64Util::encodeBase64("1234")}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Puts a picture in place first, so a null afterwards proves that the reply cleared it and not
    // that none was ever set.
    login->codeImageView->setImage(ui::Image::filled(2, 2, 0xff0000ff));
    ResponseModel demand;
    demand.setCode(LoginController::kNeedPictureCode);
    demand.setData(c.data);
    login->handleLoginReply(demand);
    EXPECT_TRUE(login->isInputCode());
    EXPECT_EQ(login->codeImageView->image(), nullptr);
  }
}

// Observers of the notification find the login screen still on top, the success text in the HUD
// and the name already saved. The block runs later, when the root is the top screen again, so it
// can open a screen of its own on the stack.
TEST_F(LoginScreen, SuccessRunsItsStepsInOrderThenClosesAndRunsTheBlock) {
  std::vector<std::string> steps;
  bool onStackAtNotification = false;
  foundation::NotificationCenter::defaultCenter().addObserver(
      "userInfoChangeNotification", [&](const foundation::Notification&) {
        steps.push_back("notification");
        EXPECT_EQ(hudStatus(), "登录成功!");
        EXPECT_EQ(UserService::sharedInstance().getPlaintextUsername(), kName);
        onStackAtNotification = nav->topViewController() == login.get();
      });
  login->setLoginSuccessBlock([&] {
    steps.push_back("block");
    EXPECT_EQ(nav->topViewController(), root.get()) << "the block runs after the close has begun";
  });
  fill(kName, kPassword);
  tapLogin();
  // Checked before the clock is advanced: neither step waits for the closing animation.
  EXPECT_EQ(steps, (std::vector<std::string>{"notification", "block"}));
  EXPECT_TRUE(onStackAtNotification);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(UserService::sharedInstance().isLogin());
  // Runs the work that is already due; the push tag is looked for only after it.
  ui.advance(0);
  EXPECT_TRUE(services::PushClient::shared().tags().count("login_1"));
  // The upload account was fetched for the new session.
  ASSERT_EQ(sent("api/common/ftpaccount").size(), 1u);
  EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("FTPUserName"), "ftp");

  // The next login screen is filled with the name, also after a logout.
  UserService::sharedInstance().removeUserInfo();
  auto next = push<LoginController>();
  EXPECT_EQ(next->usernameField->text(), kName);
}

// A success that hands out no session token signs nobody in: kept, every later request of the
// "signed-in" user would be refused. The screen says the reply could not be read and stays.
TEST_F(LoginScreen, ASuccessWithoutASessionTokenSignsNobodyIn) {
  // Null, an empty string, a number and an array: only a string with content may count as a token.
  for (const Json& token : {Json(nullptr), Json(""), Json(7), Json::array({"x"})}) {
    SCOPED_TRACE(token.dump());
    // Replaces the station's own login answer. The token is captured by value, as the handler runs
    // later, when the request arrives.
    station.addAction("user", "login", [token](const station::Request&) {
      return station::Reply::ok({{"userid", "1001"}, {"auth", token}, {"username", kName}});
    });
    fill(kName, kPassword);
    tapLogin();
    EXPECT_FALSE(UserService::sharedInstance().isLogin());
    EXPECT_EQ(nav->topViewController(), login.get());
    ASSERT_NE(ui.driver.alert(), nullptr);
    EXPECT_EQ(ui.driver.alert()->message(), ResponseModel::kUnreadableText);
    // The same screen serves the next round, so its alert has to go first.
    testing_support::closeAlerts();
  }
}

TEST_F(LoginScreen, PresentedAsARootItDismissesWithoutAnimation) {
  // Takes away the screen that SetUp pushed, so that the presented one is the only login screen
  // around.
  nav->popViewController(false);
  ui.advance(1);
  auto presentedLogin = std::make_shared<LoginController>();
  // The login screen is the root of its own stack here, so there is nothing to pop and the whole
  // stack is dismissed instead.
  auto own = std::make_shared<PzNavigationController>(presentedLogin);
  nav->presentViewController(own, false);
  ui.advance(1);
  bool ran = false;
  presentedLogin->setLoginSuccessBlock([&] { ran = true; });
  typeInto(presentedLogin->usernameField, kName);
  typeInto(presentedLogin->passwordField, kPassword);
  ASSERT_TRUE(ui.driver.tap(LoginController::kLoginButtonTitle));
  settle();
  EXPECT_TRUE(ran);
  // Gone at once, with no transition to wait for.
  EXPECT_EQ(nav->presentedViewController(), nullptr);
}

// Sets no success block, so the login has to notify and close without one.
TEST_F(LoginScreen, PushedItPopsWithAnimationAndWithoutABlockStillCloses) {
  int changes = 0;
  foundation::NotificationCenter::defaultCenter().addObserver("userInfoChangeNotification",
                                                              [&](const foundation::Notification&) { ++changes; });
  fill(kName, kPassword);
  tapLogin();
  EXPECT_EQ(changes, 1);
  // The stack is already shorter when the reply has been handled, while the screen itself is let
  // go only after the animation.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  ui.advance(1);
  EXPECT_EQ(login->parentViewController(), nullptr);
}

TEST_F(LoginScreen, LinksOpenRegistrationAndReset) {
  auto title = login->regBtn->attributedTitleForState(ui::ControlStateNormal);
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(title->string(), "没有账号？注册");
  EXPECT_EQ(title->colorAtForTesting(0), ui::Color::rgb255(113, 113, 113));
  // Position 5 is the first character of "注册": the five before it, "没有账号？", are grey and the link
  // part is blue.
  EXPECT_EQ(title->colorAtForTesting(5), ui::Color::rgb255(63, 92, 169));
  ASSERT_TRUE(ui.driver.tap(login->regBtn.get()));
  ui.advance(1);
  EXPECT_NE(dynamic_cast<RegController*>(nav->topViewController()), nullptr);
  // Back to the login screen, or the second link could not be tapped.
  nav->popViewController(false);
  ui.advance(1);
  ASSERT_TRUE(ui.driver.tap(LoginController::kForgetButtonTitle));
  ui.advance(1);
  EXPECT_NE(dynamic_cast<ForgetPwdController*>(nav->topViewController()), nullptr);
}

// Goes through a refused and a successful login under one capture, as the two take different paths
// after the reply.
TEST_F(LoginScreen, NoCredentialReachesTheLog) {
  foundation::log::ScopedCapture capture;
  fill("alice", "secret1-XYZ");
  tapLogin();
  testing_support::closeAlerts();
  fill(kName, kPassword);
  tapLogin();
  const std::string logged = capture.joined();
  // Proves that the capture recorded the requests; the searches below would pass on an empty log.
  EXPECT_NE(logged.find("login"), std::string::npos);
  // The scrambled forms are searched for as well, since they are what the request carries as
  // credentials.
  for (const std::string& secret :
       {std::string("secret1-XYZ"), kPassword, UserService::sharedInstance().scramble({"alice", "secret1-XYZ"}),
        UserService::sharedInstance().scramble({kName, kPassword})})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

}  // namespace login_screen_test

namespace login_screen_test {

// One, two and three bytes cover both padding lengths and none. Decoding is strict: missing
// padding, the URL-safe characters and a trailing newline each give an empty result, which looks
// the same as decoding an empty text.
TEST(Base64UtilTest, StandardAlphabetWithPaddingAndNothingForBrokenText) {
  struct Case {
    std::string text, base64;
  };
  for (const auto& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"登录", "55m75b2V"}, Case{"\xff\xfe?", "//4/"}}) {
    EXPECT_EQ(Base64Util::encodeBase64(c.text), c.base64) << c.text;
    EXPECT_EQ(Base64Util::decodeBase64ToData(c.base64), c.text) << c.base64;
  }
  EXPECT_EQ(Base64Util::decodeBase64("55m75b2V"), "登录");
  // The same input decodes to three bytes through decodeBase64ToData; only the text variant
  // insists on UTF-8.
  EXPECT_EQ(Base64Util::decodeBase64("//4/"), "") << "bytes that are no UTF-8 text";
  for (const char* broken : {"Zg", "Zg=", "Z===", "-_-_", "Zm9v\n", "@@"})
    EXPECT_EQ(Base64Util::decodeBase64ToData(broken), "") << broken;
}

}  // namespace login_screen_test
