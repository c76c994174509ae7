// Registration, the password reset and change against the station, and the SMS code countdown in
// virtual time.
#include "LoginSupport.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "support/FullDisk.h"
#include "support/TestApplication.h"
#include "view/common/PushedOffAlert.h"
#include "view/common/SingleWebController.h"
#include "view/user/ForgetPwdController.h"
#include "view/user/LoginController.h"
#include "view/user/RegController.h"
#include "view/user/SmsCodeCountdown.h"
#include "view/user/UserEditPasswordController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/Keychain.h"

#include <optional>

using namespace login_test;

namespace registration_test {

// Reaches the registration screen by the button on the login screen, so a LoginController lies
// beneath it and a pop lands there. The fixture shares ownership through reg, which lets a test
// push the same screen again, and means reg must be reset before the screen can be freed.
class Registration : public AccountScreens {
 protected:
  std::shared_ptr<RegController> reg;

  // The stack is read only after a second of virtual time, when the push is done. The cast gives
  // null if the button led to another screen, and GoogleTest then skips the test body, so the
  // tests may use reg unchecked.
  void SetUp() override {
    AccountScreens::SetUp();
    push<LoginController>();
    ASSERT_TRUE(ui.driver.tap(LoginController::kRegButtonTitle));
    ui.advance(1);
    reg = std::dynamic_pointer_cast<RegController>(nav->viewControllers().back());
    ASSERT_NE(reg, nullptr);
  }
  // Writes every field, the referrer too, so nothing typed for an earlier case stays behind when
  // one screen serves several cases.
  void fill(const std::string& mobile, const std::string& code, const std::string& password, const std::string& check,
            const std::string& referrer = "") {
    typeInto(reg->userNameField, mobile);
    typeInto(reg->codeField, code);
    typeInto(reg->passwordField, password);
    typeInto(reg->pwdCheckField, check);
    typeInto(reg->referrerField, referrer);
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the checks after the
  // call still run.
  void tapRegister() {
    ASSERT_TRUE(ui.driver.tap(reg->regBtn.get()));
    settle();
  }
  void tapCode() {
    ASSERT_TRUE(ui.driver.tap(reg->codeBtn.get()));
    settle();
  }
};

// Each failing row passes the checks before its own and stops at the next one, so the rows
// together fix the order: number, code, password present, password length, passwords equal.
TEST_F(Registration, ChecksInOrderAndSendsNothingWhenOneFails) {
  struct Case {
    std::string mobile, code, password, check;
    std::string error;  // empty: the request goes out
  };
  // "abcde" is one character short of six. The row of five Chinese characters is 15 bytes in UTF-8
  // and is still refused, so length is counted in characters, not bytes. "abcdef " differs from
  // "abcdef" by its trailing space, so the two entries are compared untrimmed. The last row has a
  // number of its own because the row before it has already registered 13911112222.
  const Case cases[] = {
      {"", "", "", "", "请输入手机号"},
      {"13911112222", "", "pw", "pw", "请输入验证码"},
      {"13911112222", "123456", "", "", "请输入密码"},
      {"13911112222", "123456", "abcde", "abcde", "请输入6-16位字符（由数字、字母、符号组成）"},
      {"13911112222", "123456", "密码密码密", "密码密码密", "请输入6-16位字符（由数字、字母、符号组成）"},
      {"13911112222", "123456", "abcdef", "abcdef ", "两次密码不一致，请重新输入"},
      {"13911112222", "123456", "abcdef", "abcdef", ""},
      {"13911113333", "123456", std::string(30, 'x'), std::string(30, 'x'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mobile + "/" + c.code + "/" + c.password + "/" + c.check);
    // Both are cleared for each row: the counts below must cover this row alone, and a text left
    // from the previous row must not satisfy the check on the HUD.
    station.clearRequestLog();
    ui::ProgressHUD::shared().dismiss();
    fill(c.mobile, c.code, c.password, c.check);
    tapRegister();
    if (c.error.empty()) {
      EXPECT_EQ(sent("register").size(), 1u);
      EXPECT_EQ(hudStatus(), "注册成功");
      ui.advance(1);
      ASSERT_EQ(nav->topViewController()->className(), "LoginController");
      // A successful registration pops the screen, so the same object is pushed back for the next
      // row.
      nav->pushViewController(reg, false);
      ui.advance(1);
    } else {
      EXPECT_EQ(userRequests(), 0u);
      EXPECT_EQ(hudStatus(), c.error);
    }
  }
}

// The agreement tick is no condition for sending: the request goes out although isAgree() is
// false. The test also fixes what the request carries and when the success block runs.
TEST_F(Registration, UntickedAgreementDoesNotStopItAndTheBlockRunsBeforeThePop) {
  ASSERT_TRUE(ui.driver.tap(reg->protocolBtn.get()));
  EXPECT_FALSE(reg->isAgree());
  bool ran = false;
  // The block looks at the stack while it runs; finding reg still on top proves that it is called
  // before the screen is popped. The flag shows that it was called at all, since an expectation
  // inside a block that never runs cannot fail.
  reg->setRegisterSuccessBlock([&] {
    ran = true;
    EXPECT_EQ(nav->topViewController(), reg.get());
  });
  fill("13911114444", kSmsCode, "abcdef", "abcdef", "");
  tapRegister();
  EXPECT_TRUE(ran);
  auto regs = sent("register");
  ASSERT_EQ(regs.size(), 1u);
  // An empty referrer is left out of the parameters altogether, not sent as an empty string.
  EXPECT_FALSE(regs[0].params.contains("referrerMobile"));
  EXPECT_EQ(regs[0].params["isContinue"], false);
  // Number, password and repeated password travel scrambled together in "auth"; the order in the
  // list is part of what is compared.
  EXPECT_EQ(foundation::jsonString(regs[0].params, "auth"),
            UserService::sharedInstance().scramble({"13911114444", "abcdef", "abcdef"}));
  EXPECT_FALSE(UserService::sharedInstance().isLogin()) << "registering does not sign in";
}

// The login screen of an earlier login shows that login's name; after a registration from it, it
// comes back with the number just registered and an empty password, and "注册成功" stays up while
// the registration screen goes.
TEST_F(Registration, TheLoginScreenComesBackFilledWithTheRegisteredNumber) {
  // The name has to be saved before the screen is pushed, because the new screen is expected to
  // show it straight away.
  UserService::sharedInstance().savePlaintextUsername(kName);
  auto login = push<LoginController>();
  ASSERT_EQ(login->usernameField->text(), kName);
  // Gives the password field something to lose; otherwise the empty field at the end would prove
  // nothing.
  typeInto(login->passwordField, "typed-before");
  ASSERT_TRUE(ui.driver.tap(LoginController::kRegButtonTitle));
  ui.advance(1);
  // From here reg means the screen opened from this login, not the one SetUp made, so that fill
  // and tapRegister work on the one in front.
  reg = std::dynamic_pointer_cast<RegController>(nav->viewControllers().back());
  ASSERT_NE(reg, nullptr);
  fill("13911115555", kSmsCode, "abcdef", "abcdef");
  tapRegister();
  ui.advance(1);
  ASSERT_EQ(nav->topViewController(), login.get());
  EXPECT_EQ(ui::ProgressHUD::shared().display(), ui::ProgressHUD::Display::Success);
  EXPECT_EQ(hudStatus(), "注册成功");
  EXPECT_EQ(login->usernameField->text(), "13911115555");
  EXPECT_EQ(login->passwordField->text(), "");
  EXPECT_FALSE(UserService::sharedInstance().isLogin()) << "registering does not sign in";
}

TEST_F(Registration, ATakenNumberOffersTheLoginScreen) {
  // Asking for a code for a registered number (20303).
  typeInto(reg->userNameField, kMobile);
  // The number is registered already, so the station refuses the code request and the screen
  // offers the login instead.
  tapCode();
  auto asked = sent("register/getcode");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params["typeState"], "reg");
  EXPECT_EQ(asked[0].params["isContinue"], false);
  // A superview is the sign that the offer is up: it is set while the offer shows and null again
  // after "取消", which leaves the reader on the registration screen.
  ASSERT_NE(reg->alertView()->superview(), nullptr);
  EXPECT_EQ(reg->alertView()->titLabel->text(), "温馨提示");
  EXPECT_EQ(reg->alertView()->contentLabel->text(), "该手机号已注册，请直接登录");
  EXPECT_EQ(reg->codeBtn->tag(), SmsCodeCountdown::kReadyTag) << "a refused request starts no countdown";
  ASSERT_TRUE(ui.driver.tap("取消"));
  EXPECT_EQ(reg->alertView()->superview(), nullptr);
  EXPECT_EQ(nav->topViewController(), reg.get());

  // A number registered by someone else meanwhile (20304): "去登陆" goes back to the login.
  fill(kMobile, kSmsCode, "abcdef", "abcdef");
  // The same offer now comes from the registration request itself, and this time the other button
  // is taken, which leaves the screen.
  tapRegister();
  ASSERT_NE(reg->alertView()->superview(), nullptr);
  ASSERT_TRUE(ui.driver.tap("去登陆"));
  ui.advance(1);
  EXPECT_EQ(nav->topViewController()->className(), "LoginController");
  EXPECT_TRUE(alertMessages().empty());
}

// The page of the agreement depends on the edition's type. Types 0 and 8 lie just outside the
// known range of 1 to 7 and have no page.
TEST_F(Registration, AgreementPageByEdition) {
  struct Case {
    int32_t appType;
    std::optional<std::string> page;
  };
  for (auto c : {Case{1, "47"}, Case{2, "43"}, Case{3, "43"}, Case{4, "228"}, Case{5, "43"}, Case{6, "43"},
                 Case{7, "219"}, Case{0, std::nullopt}, Case{8, std::nullopt}})
    EXPECT_EQ(RegController::protocolSingleId(c.appType), c.page) << c.appType;
  ASSERT_TRUE(ui.driver.tap(reg->protocolContentBtn.get()));
  ui.advance(1);
  auto* page = dynamic_cast<SingleWebController*>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->catid(), "915");
  // The page opened by the button must follow the same table for the configured type; a type
  // without a page gives an empty id.
  EXPECT_EQ(page->singleId(),
            RegController::protocolSingleId(ConfigService::sharedInstance().getAppType()).value_or(""));
}

// The countdown of the code button in virtual time.
TEST_F(Registration, CodeButtonCountsDownSixtySeconds) {
  typeInto(reg->userNameField, "13911115555");
  tapCode();
  EXPECT_EQ(hudStatus(), "发送验证码成功");
  auto& button = *reg->codeBtn;
  // Title, tag and colour are checked together, since they have to change at the same moment: 302
  // goes with the grey counting title and 301 with the green ready one.
  auto shows = [&](const std::string& title, int64_t tag, const ui::Color& color) {
    EXPECT_EQ(button.titleForState(ui::ControlStateNormal), title);
    EXPECT_EQ(button.tag(), tag);
    EXPECT_EQ(button.titleColorForState(ui::ControlStateNormal), color);
  };
  // The count starts at 59 as soon as the request succeeds. Three seconds later it shows 56, after
  // 55 more it shows 1, and one further second brings back the ready state without ever showing 0.
  shows("59秒后获取", 302, ui::Color::rgb255(143, 143, 143));
  // A tap while counting sends nothing and shows nothing.
  station.clearRequestLog();
  // The length of the HUD history is compared, because showing the same text again would leave
  // hudStatus() unchanged.
  const size_t hudShown = ui::ProgressHUD::shared().history().size();
  tapCode();
  EXPECT_EQ(userRequests(), 0u);
  EXPECT_EQ(ui::ProgressHUD::shared().history().size(), hudShown);
  ui.advance(3);
  shows("56秒后获取", 302, ui::Color::rgb255(143, 143, 143));
  ui.advance(55);
  shows("1秒后获取", 302, ui::Color::rgb255(143, 143, 143));
  ui.advance(1);
  shows("获取验证码", 301, ui::Color::rgb255(51, 181, 117));
  // Five idle seconds past the end show that the count has stopped and does not run on below zero.
  ui.advance(5);
  shows("获取验证码", 301, ui::Color::rgb255(51, 181, 117));
  // Ready again: a tap asks again.
  tapCode();
  // The log was cleared after the first request, so this one entry belongs to the tap made when
  // the button was ready again.
  EXPECT_EQ(sent("register/getcode").size(), 1u);
}

// A running countdown must neither keep its screen alive nor leave its timer behind.
TEST_F(Registration, TheCountdownEndsWithItsScreen) {
  typeInto(reg->userNameField, "13911116666");
  tapCode();
  // Taken while the countdown runs. The later count only has to be lower, so other timers in the
  // loop do not matter.
  const size_t timers = ui.loop.scheduledTimersForTesting();
  nav->popViewController(false);
  ui.advance(1);
  // The weak pointer tells whether anything still owns the screen once the stack and, with the
  // reset below, the fixture have let go of it.
  std::weak_ptr<RegController> gone = reg;
  reg.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_LT(ui.loop.scheduledTimersForTesting(), timers);
  ui.advance(61);  // nothing fires into the gone screen
}

// ---------------------------------------------------------------------------------------------
// Password reset and change.

class PasswordScreens : public AccountScreens {};

// Walks through the refused entries first and then a full reset on the same screen. Nothing clears
// the request log in the loop, so the zero count covers every row up to that point.
TEST_F(PasswordScreens, ResetShowsTheServersTextAndGoesBackToLogin) {
  push<LoginController>();
  ASSERT_TRUE(ui.driver.tap(LoginController::kForgetButtonTitle));
  ui.advance(1);
  auto reset = std::dynamic_pointer_cast<ForgetPwdController>(nav->viewControllers().back());
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->titleLabel()->text(), "找回密码");

  struct Case {
    std::string mobile, code, password, check, error;
  };
  // As in registration, each row gets one check further. " 123456" differs from "123456" only by
  // its leading space and still counts as a different password.
  for (const auto& c : {Case{"", "", "", "", "请输入手机号"}, Case{kMobile, "", "", "", "请输入验证码"},
                        Case{kMobile, kSmsCode, "", "", "请输入密码"},
                        Case{kMobile, kSmsCode, "12345", "12345", "请输入6-16位字符（由数字、字母、符号组成）"},
                        Case{kMobile, kSmsCode, "123456", " 123456", "两次密码不一致，请重新输入"}}) {
    SCOPED_TRACE(c.error);
    typeInto(reset->userNameField, c.mobile);
    typeInto(reset->codeField, c.code);
    typeInto(reset->passwordField, c.password);
    typeInto(reset->pwdCheckField, c.check);
    ASSERT_TRUE(ui.driver.tap(reset->regBtn.get()));
    settle();
    EXPECT_EQ(userRequests(), 0u);
    EXPECT_EQ(hudStatus(), c.error);
  }
  typeInto(reset->userNameField, kMobile);
  ASSERT_TRUE(ui.driver.tap(reset->codeBtn.get()));
  settle();
  EXPECT_EQ(reset->codeBtn->titleForState(ui::ControlStateNormal), "59秒后获取");
  // The code request for a reset carries the number as "username". at(0) throws when no such
  // request was sent, which fails the test.
  EXPECT_EQ(foundation::jsonString(sent("forgetpassword/getcode").at(0).params, "username"), kMobile);
  typeInto(reset->passwordField, "newpass1");
  typeInto(reset->pwdCheckField, "newpass1");
  typeInto(reset->codeField, kSmsCode);
  ASSERT_TRUE(ui.driver.tap(reset->regBtn.get()));
  settle();
  EXPECT_EQ(hudStatus(), "密码已重置");  // the station's words
  ui.advance(1);
  EXPECT_EQ(nav->topViewController()->className(), "LoginController");
}

// A reset hands out a session: the reader is signed in with it now, as the next start finds them,
// and the user centre hears it. On a disk that takes no write the session holds for this run and
// the reader is told so. Neither the reply (the session, the reader's name and addresses) nor the
// mobile number of the code request reaches the log.
TEST_F(PasswordScreens, AResetSignsInAsTheNextStartFindsAndSaysWhatTheDiskKept) {
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "a full disk" : "room on the disk");
    // Signs out before each round, so that the session found afterwards can only come from this
    // reset.
    UserService::sharedInstance().removeUserInfo();
    auto reset = push<ForgetPwdController>();
    // The capture starts before the code request, so it covers that request as well as the reply
    // to the reset.
    foundation::log::ScopedCapture log;
    size_t announced = 0;
    // Registered under the screen's address and removed by the same address below. The block
    // refers to the local counter, so it has to be gone before the round ends.
    foundation::NotificationCenter::defaultCenter().addObserver(
        notifications::kUserInfoChangeNotification, [&](const foundation::Notification&) { ++announced; }, reset.get());
    typeInto(reset->userNameField, kMobile);
    ASSERT_TRUE(ui.driver.tap(reset->codeBtn.get()));
    settle();
    typeInto(reset->passwordField, "newpass1");
    typeInto(reset->pwdCheckField, "newpass1");
    typeInto(reset->codeField, kSmsCode);
    {
      // The disk is full only while the reset is sent and answered. It has room again at the end
      // of this block, before the checks and the restart.
      std::optional<testing_support::ScopedFullDisk> full;
      if (fullDisk) full.emplace();
      ASSERT_TRUE(ui.driver.tap(reset->regBtn.get()));
      settle();
    }
    EXPECT_TRUE(UserService::sharedInstance().isLogin());
    EXPECT_EQ(UserService::sharedInstance().isRecordUnsaved(), fullDisk);
    EXPECT_EQ(announced, 1u);
    if (fullDisk) {
      // On a full disk the station's words and the warning share one alert, which has to be closed
      // by its button; with room on the disk a passing HUD message is enough.
      EXPECT_EQ(alertMessages(),
                std::vector<std::string>{std::string("密码已重置，") + ForgetPwdController::kSessionNotSavedText});
      ASSERT_TRUE(ui.driver.tapAlertButton("好的"));
    } else {
      EXPECT_TRUE(hudShowedSuccess("密码已重置"));
    }
    const std::string logged = log.joined();
    EXPECT_EQ(logged.find(kMobile), std::string::npos) << logged;
    const Json record = UserService::sharedInstance().userInfoDic();
    ASSERT_TRUE(record.contains("auth"));
    // The session's "auth" value is searched for in the whole captured log, and so is the number
    // above.
    EXPECT_EQ(logged.find(record["auth"].get<std::string>()), std::string::npos) << logged;
    foundation::NotificationCenter::defaultCenter().removeObserver(reset.get());
    ui.advance(1);
    // The next start finds what was said: signed in, or (the disk refused) nobody.
    testing_support::restartTestApplication([] {
      // Both stores are read again from what was really written, so a session held only in memory
      // is gone after the restart.
      foundation::UserDefaults::reloadStandard();
      store::Keychain::reloadSharedForTesting();
    });
    EXPECT_EQ(UserService::sharedInstance().userInfo() != nullptr, !fullDisk);
    // The next round needs the request state, the host and a fresh navigation stack once more
    // after the restart.
    request_test::setUpRequestState();
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    nav = std::make_shared<PzNavigationController>(root);
    ui.window->setRootViewController(nav);
    ui.advance(1);
  }
}

// The current password is asked for before the new one is looked at. After a successful change the
// notification goes out while the screen is still on the stack.
TEST_F(PasswordScreens, ChangeChecksTheCurrentPasswordFirstAndAnnouncesBeforeGoingBack) {
  signInAs(kName, kPassword);
  auto change = push<UserEditPasswordController>();
  EXPECT_EQ(change->titleLabel()->text(), "修改密码");
  struct Case {
    std::string old, password, check, error;
  };
  for (const auto& c : {Case{"", "", "", "请输入当前密码"}, Case{kPassword, "", "", "请输入密码"},
                        Case{kPassword, "abcde", "abcde", "请输入6-16位字符（由数字、字母、符号组成）"},
                        Case{kPassword, "abcdef", "abcdeg", "两次密码不一致，请重新输入"}}) {
    SCOPED_TRACE(c.error);
    station.clearRequestLog();
    typeInto(change->oldPwdField, c.old);
    typeInto(change->passwordField, c.password);
    typeInto(change->pwdCheckField, c.check);
    ASSERT_TRUE(ui.driver.tap(change->submitBtn.get()));
    settle();
    EXPECT_EQ(userRequests(), 0u);
    EXPECT_EQ(hudStatus(), c.error);
  }
  bool onStack = false;
  // Records at the moment of the notification whether the screen is still on top; looking
  // afterwards could not tell the order.
  foundation::NotificationCenter::defaultCenter().addObserver(
      "userInfoChangeNotification",
      [&](const foundation::Notification&) { onStack = nav->topViewController() == change.get(); });
  // The current password is still in its field from the last refused row, so only the two new
  // entries are typed.
  typeInto(change->passwordField, "abcdef");
  typeInto(change->pwdCheckField, "abcdef");
  ASSERT_TRUE(ui.driver.tap(change->submitBtn.get()));
  settle();
  // Here the scrambled list holds the current password, the new one and its repetition, in that
  // order.
  EXPECT_EQ(foundation::jsonString(sent("profile/changePassword").at(0).params, "password"),
            UserService::sharedInstance().scramble({kPassword, "abcdef", "abcdef"}));
  EXPECT_EQ(hudStatus(), "修改成功");
  EXPECT_TRUE(onStack) << "announced before going back";
  ui.advance(1);
  EXPECT_EQ(nav->topViewController(), root.get());
}

// The order of the steps makes the session stale: keep the first record, sign in again so that the
// station replaces its token, then store the first record as if this device had never heard of it.
TEST_F(PasswordScreens, AKickedOffReplyShowsNoSecondAlert) {
  signInAs(kName, kPassword);
  const auto stale = UserService::sharedInstance().userInfoDic();
  signInAs(kName, kPassword);  // another device's login: the first token is taken over
  UserService::sharedInstance().saveUserInfo(stale);
  // A new start of the program that finds the stale session stored.
  testing_support::restartTestApplication();
  // After the restart the keys and hosts are set again, so that the change request can reach the
  // station and be answered there.
  RequestContext::sharedInstance().setEncryptKey(request_test::kEncryptKey);
  RequestContext::sharedInstance().setFunKey(request_test::kFunKey);
  UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
  ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
  auto change = push<UserEditPasswordController>();
  typeInto(change->oldPwdField, kPassword);
  typeInto(change->passwordField, "abcdef");
  typeInto(change->pwdCheckField, "abcdef");
  ASSERT_TRUE(ui.driver.tap(change->submitBtn.get()));
  settle();
  // Only the request layer's own alert about the other device.
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  auto kickedOff = std::dynamic_pointer_cast<PushedOffAlert>(SingleUserService::sharedInstance().delegate());
  ASSERT_TRUE(kickedOff);
  // One visible alert is not enough; it must be the very object the PushedOffAlert delegate holds,
  // which rules out one put up by the password screen.
  EXPECT_EQ(alerts[0], kickedOff->currentAlert());
  EXPECT_EQ(nav->topViewController(), change.get());
}

}  // namespace registration_test
