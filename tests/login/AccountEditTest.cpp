// Mobile-number verification and the one-time user-name change against the station.
#include "LoginSupport.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "platform/foundation/Text.h"
#include "view/common/OpenableScreens.h"
#include "view/user/SmsCodeCountdown.h"
#include "view/user/UserEditMobileController.h"
#include "view/user/UserNameEditController.h"

using namespace login_test;

namespace account_edit_test {

// Drives the mobile-number and user-name screens by typing and tapping, then judges them by the
// requests the station logged, the HUD, the dialogs and the navigation stack. Both fixtures build
// on AccountScreens, which starts the station and the stack, and the screens are pushed only after
// a sign-in. The submit and finish helpers tap and then wait for the replies, so the checks after
// them see the finished state. A successful change closes its screen, and the tests advance the
// virtual clock before they look at what is on top.
class MobileScreen : public AccountScreens {
 protected:
  // Each field is emptied before typing, so passing "" clears what an earlier case left there.
  void fill(const std::shared_ptr<UserEditMobileController>& page, const std::string& mobile, const std::string& code,
            const std::string& password) {
    typeInto(page->mobileField, mobile);
    typeInto(page->codeField, code);
    typeInto(page->passwordField, password);
  }
  // A failed ASSERT leaves only this helper, not the calling test, whose later checks then still
  // run.
  void submit(const std::shared_ptr<UserEditMobileController>& page) {
    ASSERT_TRUE(ui.driver.tap(page->submitBtn.get()));
    settle();
  }
};

// The account's verified flag picks the title and the typeState, and the same typeState must go
// out with both the code request and the certification. The second round signs in over the first
// account's session.
TEST_F(MobileScreen, TitleAndTypeFollowTheVerifiedFlagInBothRequests) {
  struct Case {
    std::string name, password, title, type, mobile;
  };
  for (const auto& c : {Case{kName, kPassword, "修改手机号", "change", "13922223333"},
                        Case{kUnverifiedName, kUnverifiedPassword, "认证手机号", "check", "13922225555"}}) {
    SCOPED_TRACE(c.name);
    signInAs(c.name, c.password);
    // sent() reads the whole log, so what came before the screen is dropped to make the counts of
    // one below meaningful.
    station.clearRequestLog();
    auto page = push<UserEditMobileController>();
    EXPECT_EQ(page->titleLabel()->text(), c.title);
    // Asking for a code needs the number only; the code and password fields are still blank at
    // this point.
    fill(page, c.mobile, "", "");
    ASSERT_TRUE(ui.driver.tap(page->codeBtn.get()));
    settle();
    auto asked = sent("register/getcode");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params["typeState"], c.type);
    EXPECT_EQ(asked[0].params["isContinue"], true) << "this screen always asks with the flag";
    EXPECT_EQ(page->codeBtn->tag(), SmsCodeCountdown::kCountingTag);
    // The password field only has to be filled in here. The credential that goes out is built from
    // the stored password, as the next test shows.
    fill(page, c.mobile, kSmsCode, "any");
    submit(page);
    auto certified = sent("certify/mobile");
    ASSERT_EQ(certified.size(), 1u);
    EXPECT_EQ(certified[0].params["typeState"], c.type);
    // Lets the closing transition finish. The next round needs the stack back at its root.
    ui.advance(1);
    EXPECT_EQ(nav->topViewController(), root.get());
  }
}

// With all three fields blank the password is reported, so it is checked before the number, and
// the number before the code. Each of these checks stops the submit before a request is made.
TEST_F(MobileScreen, ChecksThePasswordFirstAndSendsTheStoredCredential) {
  signInAs(kUnverifiedName, kUnverifiedPassword);
  auto page = push<UserEditMobileController>();
  struct Case {
    std::string mobile, code, password, error;
  };
  for (const auto& c : {Case{"", "", "", "请输入密码"}, Case{"", kSmsCode, "pw", "请输入手机号"},
                        Case{"13922224444", "", "pw", "请输入验证码"}}) {
    SCOPED_TRACE(c.error);
    station.clearRequestLog();
    fill(page, c.mobile, c.code, c.password);
    submit(page);
    EXPECT_EQ(userRequests(), 0u);
    EXPECT_EQ(hudStatus(), c.error);
  }
  // The typed text differs from the account's password on purpose: the comparison below would fail
  // if the field's text were sent.
  fill(page, "13922224444", kSmsCode, "typed-but-not-sent");
  submit(page);
  auto certified = sent("certify/mobile");
  ASSERT_EQ(certified.size(), 1u);
  // Read after the certification, so this also relies on the stored password still being there
  // once the new number is saved.
  const std::string stored = foundation::jsonString(UserService::sharedInstance().userInfoDic(), "password");
  EXPECT_EQ(foundation::jsonString(certified[0].params, "certify"),
            UserService::sharedInstance().scramble({"13922224444", stored}));
  EXPECT_EQ(UserService::sharedInstance().userInfo()->mobile, "13922224444");
}

TEST_F(MobileScreen, ANumberOfAnotherAccountAsksThenResendsWithTheFlagAndClosesOnce) {
  signInAs(kUnverifiedName, kUnverifiedPassword);
  // An extra screen between the root and the page: a page that closed twice would land on the root
  // and be noticed.
  auto below = push<BaseViewController>();
  auto page = push<UserEditMobileController>();
  int blockRuns = 0, changes = 0;
  page->setEditSuccessBlock([&] { ++blockRuns; });
  foundation::NotificationCenter::defaultCenter().addObserver("userInfoChangeNotification",
                                                              [&](const foundation::Notification&) { ++changes; });
  fill(page, kMobile, kSmsCode, "pw");
  submit(page);
  ASSERT_NE(page->alertView()->superview(), nullptr);
  EXPECT_EQ(page->alertView()->contentLabel->text(), "该手机号已被其他账号认证，是否继续认证？");
  EXPECT_EQ(page->alertView()->submitBtn->titleForState(ui::ControlStateNormal), "继续认证");
  EXPECT_EQ(page->alertView()->cancelBtn->titleForState(ui::ControlStateNormal), "取消认证");
  // The question belongs to the page's own dialog; the system alert must not appear as well.
  EXPECT_TRUE(alertMessages().empty());

  // "取消认证" sends nothing.
  station.clearRequestLog();
  ASSERT_TRUE(ui.driver.tap("取消认证"));
  settle();
  EXPECT_EQ(userRequests(), 0u);
  // The fields still hold their values after the cancel, so the same submit brings the question up
  // again.
  submit(page);
  ASSERT_TRUE(ui.driver.tap("继续认证"));
  settle();
  auto certified = sent("certify/mobile");
  // The log was cleared after the first submit, so the two requests are the repeated submit and
  // the resend from "继续认证".
  ASSERT_EQ(certified.size(), 2u);
  EXPECT_EQ(certified[0].params["isContinue"], false);
  EXPECT_EQ(certified[1].params["isContinue"], true);
  // Looks through the HUD's history, because closing the screen takes the HUD down before this
  // check runs.
  EXPECT_TRUE(hudShowedSuccess("认证成功"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(blockRuns, 1);
  ui.advance(1);
  // One screen closed: the screen below stays.
  EXPECT_EQ(nav->topViewController(), below.get());
  EXPECT_EQ(UserService::sharedInstance().userInfo()->mobile, kMobile);
  // The verified flag is kept with the number, so the verified-number gate does not ask again.
  EXPECT_TRUE(UserService::sharedInstance().userInfo()->mobile_checked);
}

TEST_F(MobileScreen, ALoginOverAHeldSessionHoldsTheNewAccount) {
  signInAs(kName, kPassword);
  // Copied before the second login, which changes what userInfo() returns.
  const auto first = UserService::sharedInstance().userInfo()->userid;
  signInAs(kUnverifiedName, kUnverifiedPassword);
  ASSERT_NE(UserService::sharedInstance().userInfo(), nullptr);
  EXPECT_NE(UserService::sharedInstance().userInfo()->userid, first);
  EXPECT_FALSE(UserService::sharedInstance().userInfo()->mobile_checked);
}

// The reply is handed straight to the handler, without the station. Code 20004 must end quietly
// here, although it carries a message: no alert, no question, and the page stays on top.
TEST_F(MobileScreen, AKickedOffReplyShowsNothingMore) {
  signInAs(kUnverifiedName, kUnverifiedPassword);
  auto page = push<UserEditMobileController>();
  ResponseModel kicked;
  kicked.setCode(20004);
  kicked.setMessage("你的账号已在其他设备上登录");
  page->handleCertifyReply(kicked);
  EXPECT_TRUE(alertMessages().empty());
  EXPECT_EQ(page->alertView()->superview(), nullptr);
  EXPECT_EQ(nav->topViewController(), page.get());
}

TEST_F(MobileScreen, TheShellOpensTheAccountScreensByName) {
  auto names = OpenableScreens::list();
  for (const char* name : {"UserEditMobileController", "UserEditPasswordController", "UserNameEditController"}) {
    bool found = false;
    // Once a match is found it stays found, whatever names follow in the list.
    for (const auto& [n, inputs] : names) found = found || n == name;
    EXPECT_TRUE(found) << name;
  }
}

// ---------------------------------------------------------------------------------------------

class NameScreen : public AccountScreens {
 protected:
  // finish() works on this member, so a test that opens a second screen must store it here first.
  std::shared_ptr<UserNameEditController> page;
  // The base SetUp comes first because signing in needs the running station and push needs the
  // navigation stack.
  void SetUp() override {
    AccountScreens::SetUp();
    signInAs(kName, kPassword);
    page = push<UserNameEditController>();
  }
  // Stops at the confirmation dialog when the input passes; the caller still has to tap "确定" or
  // "取消".
  void finish(const std::string& name, const std::string& password) {
    typeInto(page->userNameField, name);
    typeInto(page->passwordField, password);
    ASSERT_TRUE(ui.driver.tap(page->finishBtn().get()));
    settle();
  }
};

// A name must be 4 to 20 UTF-16 units long. Three Chinese characters are 9 bytes but only 3 units
// and fail; two emoji are 2 * 2 = 4 units and pass. Spaces count like other characters, so four of
// them pass too. The password is checked before the name.
TEST_F(NameScreen, ChecksInOrderWithLengthsInUtf16Units) {
  EXPECT_EQ(page->finishBtn()->titleForState(ui::ControlStateNormal), "完成");
  EXPECT_EQ(page->finishBtn()->titleColorForState(ui::ControlStateNormal), ui::Color::rgb255(0, 48, 159));
  struct Case {
    std::string name, password, error;  // empty error: the dialog comes
  };
  // The last one is 18 + 2 = 20 units, the longest name accepted; one more letter makes 21 and is
  // refused.
  const std::string cjk3 = "张小明", cjk4 = "张小明明", twenty = std::string(18, 'a') + "名字";
  const Case cases[] = {
      {"", "", "请输入密码！"},
      {"", "pw", "请输入用户名！"},
      {"abc", "pw", "用户名为4-20个字符！"},
      {cjk3, "pw", "用户名为4-20个字符！"},
      {twenty + "x", "pw", "用户名为4-20个字符！"},
      {"    ", "pw", ""},
      {cjk4, "pw", ""},
      {twenty, "pw", ""},
      {"😀😀", "pw", ""},  // two characters of two UTF-16 units each
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ProgressHUD::shared().dismiss();
    station.clearRequestLog();
    finish(c.name, c.password);
    EXPECT_EQ(userRequests(), 0u) << "nothing is sent before the dialog";
    if (c.error.empty()) {
      ASSERT_NE(page->alertView()->superview(), nullptr);
      EXPECT_EQ(page->alertView()->titLabel->text(), c.name);
      EXPECT_EQ(page->alertView()->contentLabel->text(), "你确定使用这个用户名?\n用户名只能设置一次");
      // Closes the dialog, since a later case expects none on screen.
      ASSERT_TRUE(ui.driver.tap("取消"));
    } else {
      EXPECT_EQ(hudStatus(), c.error);
      EXPECT_EQ(page->alertView()->superview(), nullptr);
    }
  }
  station.clearRequestLog();
}

TEST_F(NameScreen, ConfirmedNameIsSentScrambledAndTheScreenGoesBack) {
  station.clearRequestLog();
  int changes = 0;
  foundation::NotificationCenter::defaultCenter().addObserver("userInfoChangeNotification",
                                                              [&](const foundation::Notification&) { ++changes; });
  finish("新名字abc", kPassword);
  ASSERT_TRUE(ui.driver.tap("确定"));
  settle();
  auto changed = sent("profile/changeUsername");
  ASSERT_EQ(changed.size(), 1u);
  // The new name comes first and the password second; swapping them would give a different string.
  EXPECT_EQ(foundation::jsonString(changed[0].params, "p_u_str"),
            UserService::sharedInstance().scramble({"新名字abc", kPassword}));
  EXPECT_EQ(hudStatus(), "修改成功");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(UserService::sharedInstance().userInfo()->username, "新名字abc");
  // The local count of remaining changes must drop to 0 together with the new name.
  EXPECT_EQ(UserService::sharedInstance().userInfo()->username_change_times, 0);
  ui.advance(1);
  EXPECT_EQ(nav->topViewController(), root.get());

  // A second change is the server's refusal, in the alert.
  auto again = push<UserNameEditController>();
  // Points finish() at the new screen; the member still held the one that has just closed.
  page = again;
  finish("另一个名字", kPassword);
  ASSERT_TRUE(ui.driver.tap("确定"));
  settle();
  EXPECT_EQ(alertMessages(), std::vector<std::string>{"用户名修改次数已用完"});
  // A refused change leaves the screen open, unlike a successful one.
  EXPECT_EQ(nav->topViewController(), again.get());
}

}  // namespace account_edit_test
