/*
 * Builds the form that verifies or changes the signed-in user's mobile number and drives it from
 * code request to reply. The user record read at load time fixes whether requests say "check" or
 * "change". The code button asks for an SMS code, and the submit button sends number, code and
 * that type. The reply either ends the screen or, for a number held by another account, opens an
 * alert whose confirmation submits the form once more with the continue flag set.
 */
#include "view/user/UserEditMobileController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenClosing.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AccountFormViews.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

#include <utility>

namespace {

ui::Nib::Objects buildUserEditMobileController(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  const double y = accountform::kFormTop, h = accountform::kRowHeight;
  std::shared_ptr<ui::TextField> mobile, code, password;
  auto mobileRow = accountform::row(y, width, "手机号", "请输入手机号", mobile);
  auto codeRow = accountform::row(y + h, width, "验证码", "请输入验证码", code);
  auto codeBtn = accountform::codeButton(width);
  codeRow->addSubview(codeBtn);
  // The code button sits in the same row, so the field gives up 106 of its width: a field 200 wide
  // becomes 94.
  code->setFrame(ui::Rect(code->frame().x(), 0, code->frame().width() - 106, h));
  auto passwordRow = accountform::row(y + 2 * h, width, "密码", "请输入登录密码", password, true);
  for (const auto& r : {mobileRow, codeRow, passwordRow}) root->addSubview(r);
  // The loop runs for 1 and 2 only, putting lines between the three rows at y + h and y + 2h and
  // none below the last.
  for (int i = 1; i < 3; ++i) root->addSubview(accountform::line(y + i * h, 20, width));
  auto submit = accountform::actionButton(ui::Rect(20, y + 3 * h + 30, width - 40, 44),
                                          UserEditMobileController::kSubmitButtonTitle);
  root->addSubview(submit);
  // With an owner of another type the views are still returned, but no outlet is filled and
  // neither button has a target.
  if (auto* page = dynamic_cast<UserEditMobileController*>(owner)) {
    page->mobileField = mobile;
    page->codeField = code;
    page->passwordField = password;
    page->submitBtn = submit;
    page->codeBtn = codeBtn;
    submit->addTarget(page, &UserEditMobileController::didTouchSubmitBtn, ui::ControlEventTouchUpInside);
    codeBtn->addTarget(page, &UserEditMobileController::didTouchCodeBtn, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

UserEditMobileController::UserEditMobileController() : BaseViewController(kInterfaceFile) {}

UserEditMobileController::~UserEditMobileController() = default;

void UserEditMobileController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  addCloseKeyBoardGes();
  accountform::keepFieldTaps(*view());
  alertView_ = AlertModalView::loadFromNib();
  // The aliasing shared_ptr points at the delegate base while sharing ownership with the
  // controller. shared_from_this needs a controller already held by a shared_ptr, so this can't
  // move into the constructor.
  alertView_->setDelegate(std::shared_ptr<AlertModalViewDelegate>(shared_from_this(), this));
  auto user = UserService::sharedInstance().userInfo();
  // Fixed for the life of the screen, even if the record changes meanwhile.
  if (user && user->mobile_checked) {
    setTitle("修改手机号");
    typeString_ = "change";
  } else {
    setTitle("认证手机号");
    typeString_ = "check";
  }
  // The outlets are used unchecked from here on, so the interface must have been built with this
  // controller as its owner.
  countdown_.attach(codeBtn);
  for (auto* button : {submitBtn.get(), codeBtn.get()}) {
    button->layer().cornerRadius = 4;
    button->setClipsToBounds(true);
  }
}

void UserEditMobileController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void UserEditMobileController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void UserEditMobileController::didTouchCodeBtn(ui::Control*) {
  if (mobileField->text().empty()) {
    showErrorHUD("请输入手机号");
    return;
  }
  // This screen always asks with the continue flag: the check for a number of another account
  // comes with the verification itself.
  const std::string mobile = mobileField->text();
  // The countdown supplies the two callbacks, and the service reports the outcome through them.
  // The lambda borrows the local number by reference, so it must be called before this method
  // returns and not be stored for later.
  countdown_.requestCode([&](auto ok, auto fail) {
    UserService::sharedInstance().getRegCode(mobile, true, typeString_, std::move(ok), std::move(fail));
  });
}

void UserEditMobileController::didTouchSubmitBtn(ui::Control*) {
  // The password must be typed, but the request proves the account with the stored credential.
  if (passwordField->text().empty()) {
    showErrorHUD("请输入密码");
    return;
  }
  if (mobileField->text().empty()) {
    showErrorHUD("请输入手机号");
    return;
  }
  if (codeField->text().empty()) {
    showErrorHUD("请输入验证码");
    return;
  }
  showHUD(std::string());
  // The callbacks hold the controller strongly, so it lives until the service lets go of them and
  // the reply can be handled without a null check.
  auto self = sharedAs<UserEditMobileController>();
  UserService::sharedInstance().certifyMobile(
      mobileField->text(), isContinue_, codeField->text(), typeString_,
      [self](const ResponseModel& response) { self->handleCertifyReply(response); },
      [self](const std::string& error) {
        AlertTool::showMessage(error);
        self->dismissHUD();
      });
}

void UserEditMobileController::handleCertifyReply(const ResponseModel& response) {
  // Going back may drop the last owner; the completion is run after it.
  auto keep = shared_from_this();
  // No refusal closes the screen here: the fields keep what was typed, and the user can correct it
  // and submit again.
  if (response.code() != 0) {
    dismissHUD();
    // A session taken over elsewhere has had its own alert from the request layer.
    if (SingleUserService::isPushedOff(response.code())) return;
    if (response.code() == kMobileOfAnotherAccount)
      alertView_->show(AlertTool::kAlertTitle, response.refusalText(), "继续认证", std::string("取消认证"));
    else
      AlertTool::showMessage(response.refusalText());
    return;
  }
  // From here the order matters: the profile screen reloads its table on the notification, and the
  // completion is moved out of its member as the screen closes, so it can't be run a second time
  // from there.
  showSuccessHUD(response.message().value_or(""));
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  // Back once (a second close would shut the screen below as well).
  closeScreenThenRun(*this, std::exchange(editSuccessBlock_, nullptr));
}

void UserEditMobileController::onDidTouchSubmit() {
  // The flag must be set before the resubmission, which reads it for the request. The field checks
  // run again too, so an emptied field still stops it.
  isContinue_ = true;
  didTouchSubmitBtn(nullptr);
}

void UserEditMobileController::onDidTouchCancel() {}

TVAPP_INTERFACE_REGISTRATIONS(UserEditMobileController) {
  ui::Nib::registerBuilder(UserEditMobileController::kInterfaceFile, buildUserEditMobileController);
  // Besides the menu gate, the profile screen (still to come) opens it; until then the shell's
  // `open` does too.
  registerScreen<UserEditMobileController>();
  OpenableScreens::addWithoutInputs<UserEditMobileController>(UserEditMobileController::kInterfaceFile,
                                                              "UserEditMobileController");
}
