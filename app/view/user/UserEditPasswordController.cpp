/*
 * Builds a three-field form for the password change and sends it once the local checks pass. The
 * builder fills the outlets and ties the submit button to its handler, which checks the current
 * password first, then the new one and its repetition. On success the change is announced and the
 * screen goes back; on a refusal or an error it stays open with its fields untouched.
 */
#include "view/user/UserEditPasswordController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AccountFormViews.h"
#include "view/user/AccountPasswordRules.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Nib.h"
#include "view/common/PageRefusal.h"

namespace {

ui::Nib::Objects buildUserEditPasswordController(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  const double y = accountform::kFormTop, h = accountform::kRowHeight;
  std::shared_ptr<ui::TextField> old, password, check;
  auto oldRow = accountform::row(y, width, "当前密码", "请输入当前密码", old, true);
  auto passwordRow = accountform::row(y + h, width, "新密码", "6-16位字符", password, true);
  auto checkRow = accountform::row(y + 2 * h, width, "确认密码", "请再次输入新密码", check, true);
  for (const auto& r : {oldRow, passwordRow, checkRow}) root->addSubview(r);
  // Two lines for three rows: one at y + h, one at y + 2h. The button then starts 30 below the
  // bottom of the third row, which is y + 3h.
  for (int i = 1; i < 3; ++i) root->addSubview(accountform::line(y + i * h, 20, width));
  auto submit = accountform::actionButton(ui::Rect(20, y + 3 * h + 30, width - 40, 44),
                                          UserEditPasswordController::kSubmitButtonTitle);
  root->addSubview(submit);
  // The outlets and the tap handler depend on the owner's type; another owner gets the bare views.
  if (auto* page = dynamic_cast<UserEditPasswordController*>(owner)) {
    page->oldPwdField = old;
    page->passwordField = password;
    page->pwdCheckField = check;
    page->submitBtn = submit;
    submit->addTarget(page, &UserEditPasswordController::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

UserEditPasswordController::UserEditPasswordController() : BaseViewController(kInterfaceFile) {}

UserEditPasswordController::~UserEditPasswordController() = default;

void UserEditPasswordController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  addCloseKeyBoardGes();
  // Works on the finished view, so it has to follow the base class's loading.
  accountform::keepFieldTaps(*view());
  setTitle(kTitle);
  submitBtn->layer().cornerRadius = 4;
  submitBtn->setClipsToBounds(true);
}

void UserEditPasswordController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void UserEditPasswordController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void UserEditPasswordController::didTouchSubmitBtn(ui::Control*) {
  if (oldPwdField->text().empty()) {
    showErrorHUD("请输入当前密码");
    return;
  }
  // Holds a text only when the new password or its repetition is not acceptable; that text is
  // shown as it is and nothing is sent.
  if (auto refusal = accountpassword::refusal(passwordField->text(), pwdCheckField->text())) {
    showErrorHUD(*refusal);
    return;
  }
  showHUD(std::string());
  // Held weakly, so a pending request does not keep a closed screen alive. The messages and the
  // notification don't need the screen, and they go out even if it is gone by then.
  std::weak_ptr<UserEditPasswordController> weak = sharedAs<UserEditPasswordController>();
  UserService::sharedInstance().changePassword(
      passwordField->text(), oldPwdField->text(),
      [weak](const ResponseModel& response) {
        if (response.code() == 0) {
          AlertTool::showSuccessHUD(response.message().value_or(""));
          foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
          // Going back comes last, and only if the screen still exists; the return keeps a success
          // from falling through to the refusal below.
          if (auto self = weak.lock()) self->backBtnPre(nullptr);
          return;
        }
        sayRefusal(response);
      },
      [](const std::string& error) {
        AlertTool::showMessage(error);
        AlertTool::dismissHUD();
      });
}

TVAPP_INTERFACE_REGISTRATIONS(UserEditPasswordController) {
  ui::Nib::registerBuilder(UserEditPasswordController::kInterfaceFile, buildUserEditPasswordController);
  // The profile screen that opens it is still to come; until then the shell's `open` does.
  registerScreen<UserEditPasswordController>();
  OpenableScreens::addWithoutInputs<UserEditPasswordController>(UserEditPasswordController::kInterfaceFile,
                                                                "UserEditPasswordController");
}
