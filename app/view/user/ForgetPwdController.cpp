/*
 * Runs the password reset form: a mobile number, an SMS code and the new password typed twice. The
 * builder creates the views and hands them to the controller as outlets, which viewDidLoad and
 * both button handlers then use without null checks. The code button goes through countdown_,
 * which gets the button in viewDidLoad; the submit button checks the whole form first and then
 * sends one request. A successful reply may also carry a session, in which case the rest of the
 * application is told before the screen goes back.
 */
#include "view/user/ForgetPwdController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AccountFormViews.h"
#include "view/user/AccountPasswordRules.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Nib.h"
#include "view/common/PageRefusal.h"

namespace {

ui::Nib::Objects buildForgetPwdController(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  const double y = accountform::kFormTop, h = accountform::kRowHeight;
  // Filled by the row calls below, which hand back each row's text field through the last
  // reference.
  std::shared_ptr<ui::TextField> mobile, code, password, check;
  auto mobileRow = accountform::row(y, width, "手机号", "请输入手机号", mobile);
  auto codeRow = accountform::row(y + h, width, "验证码", "请输入验证码", code);
  auto codeBtn = accountform::codeButton(width);
  codeRow->addSubview(codeBtn);
  // The field gives up 106 of its width so that typed digits do not run under the code button.
  code->setFrame(ui::Rect(code->frame().x(), 0, code->frame().width() - 106, h));
  auto passwordRow = accountform::row(y + 2 * h, width, "新密码", "6-16位字符", password, true);
  auto checkRow = accountform::row(y + 3 * h, width, "确认密码", "请再次输入密码", check, true);
  for (const auto& r : {mobileRow, codeRow, passwordRow, checkRow}) root->addSubview(r);
  // Three separators for four rows, at y + h, y + 2h and y + 3h; they are added after the rows and
  // so lie on top of them.
  for (int i = 1; i < 4; ++i) root->addSubview(accountform::line(y + i * h, 20, width));
  auto submit =
      accountform::actionButton(ui::Rect(20, y + 4 * h + 30, width - 40, 44), ForgetPwdController::kSubmitButtonTitle);
  root->addSubview(submit);
  // With another kind of owner the views are still built, but no outlet is set and no button is
  // wired.
  if (auto* page = dynamic_cast<ForgetPwdController*>(owner)) {
    page->userNameField = mobile;
    page->codeField = code;
    page->passwordField = password;
    page->pwdCheckField = check;
    page->regBtn = submit;
    page->codeBtn = codeBtn;
    submit->addTarget(page, &ForgetPwdController::didTouchRegBtn, ui::ControlEventTouchUpInside);
    codeBtn->addTarget(page, &ForgetPwdController::didTouchCodeBtn, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

ForgetPwdController::ForgetPwdController() : BaseViewController(kInterfaceFile) {}

ForgetPwdController::~ForgetPwdController() = default;

void ForgetPwdController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  addCloseKeyBoardGes();
  accountform::keepFieldTaps(*view());
  setTitle(kTitle);
  // Has to follow the base call above, because the outlets must be set before the countdown can
  // take hold of its button.
  countdown_.attach(codeBtn);
  for (auto* button : {regBtn.get(), codeBtn.get()}) {
    button->layer().cornerRadius = 4;
    button->setClipsToBounds(true);
  }
}

void ForgetPwdController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void ForgetPwdController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void ForgetPwdController::didTouchCodeBtn(ui::Control*) {
  // Unlike registration, the keyboard stays up.
  if (userNameField->text().empty()) {
    showErrorHUD("请输入手机号");
    return;
  }
  const std::string mobile = userNameField->text();
  // The lambda holds mobile by reference, so requestCode has to call it before returning; kept for
  // later, it would read a string that is gone.
  countdown_.requestCode([&mobile](auto ok, auto fail) {
    UserService::sharedInstance().forgetPasswordCode(mobile, std::move(ok), std::move(fail));
  });
}

void ForgetPwdController::didTouchRegBtn(ui::Control*) {
  // All four fields are judged together before anything is sent, and a refusal leaves the form as
  // typed.
  if (auto refusal = accountpassword::codeFormRefusal(userNameField->text(), codeField->text(), passwordField->text(),
                                                      pwdCheckField->text())) {
    showErrorHUD(*refusal);
    return;
  }
  showHUD(std::string());
  // Held weakly because only the step back needs the screen: if the user has left, the result is
  // still shown and the user change still announced.
  std::weak_ptr<ForgetPwdController> weak = sharedAs<ForgetPwdController>();
  UserService::sharedInstance().forgetPassword(
      userNameField->text(), passwordField->text(), codeField->text(),
      [weak](const ResponseModel& response) {
        if (response.code() == 0) {
          auto& users = UserService::sharedInstance();
          // The server's own wording; a session it handed out that the disk did not take is no
          // plain success: it holds for this run only.
          if (users.isLogin() && users.isRecordUnsaved()) {
            AlertTool::dismissHUD();
            // An empty server message is replaced by a fixed one here, since the warning is joined
            // on after a comma and needs words before it.
            const std::string said = response.message().value_or("");
            AlertTool::showMessage((said.empty() ? std::string("密码已重置") : said) + "，" +
                                   ForgetPwdController::kSessionNotSavedText);
          } else {
            AlertTool::showSuccessHUD(response.message().value_or(""));
          }
          // The screens that show who is signed in (the user centre) show the reset's session now.
          if (users.isLogin())
            foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
          if (auto self = weak.lock()) self->backBtnPre(nullptr);
        } else {
          sayRefusal(response);
        }
      },
      [](const std::string& error) {
        AlertTool::showMessage(error);
        AlertTool::dismissHUD();
      });
}

TVAPP_INTERFACE_REGISTRATIONS(ForgetPwdController) {
  ui::Nib::registerBuilder(ForgetPwdController::kInterfaceFile, buildForgetPwdController);
  registerScreen<ForgetPwdController>();
}
