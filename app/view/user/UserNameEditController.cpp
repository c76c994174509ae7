/*
 * Builds the user name form in code and takes a new name from entry to the server. The finish
 * button checks the fields and opens a dialog; only the dialog's submit callback sends the
 * request, so the two steps share the text fields and alertView_. A successful reply closes the
 * page and posts a notification, while a refusal or a failed request only shows a message.
 */
#include "view/user/UserNameEditController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/OpenableScreens.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AccountFormViews.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Nib.h"
#include "view/common/PageRefusal.h"

namespace {

ui::Nib::Objects buildUserNameEditController(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  const double y = accountform::kFormTop, h = accountform::kRowHeight;
  std::shared_ptr<ui::TextField> name, password;
  auto nameRow = accountform::row(y, width, "用户名", "4-20个字符", name);
  // The row hands its text field back through the fifth argument, which is how both fields reach
  // the page below.
  auto passwordRow = accountform::row(y + h, width, "密码", "请输入当前密码", password, true);
  root->addSubview(nameRow);
  root->addSubview(passwordRow);
  root->addSubview(accountform::line(y + h, 20, width));
  auto note = std::make_shared<ui::Label>(ui::Rect(20, y + 2 * h + 8, width - 40, 20));
  note->setText("用户名只能设置一次");
  note->setFont(ui::Font::systemFont(13));
  note->setTextColor(ui::Color::rgb255(143, 143, 143));
  root->addSubview(note);
  // The fields are connected only when the owner is this page; with another owner, or none, the
  // views are still built and returned.
  if (auto* page = dynamic_cast<UserNameEditController*>(owner)) {
    page->userNameField = name;
    page->passwordField = password;
  }
  return {root};
}

}  // namespace

UserNameEditController::UserNameEditController() : BaseViewController(kInterfaceFile) {}

UserNameEditController::~UserNameEditController() = default;

void UserNameEditController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setupNav();
  addCloseKeyBoardGes();
  accountform::keepFieldTaps(*view());
  alertView_ = AlertModalView::loadFromNib();
  // Shares ownership with the controller while pointing at its delegate base. shared_from_this()
  // needs the controller to be held by a shared_ptr already, so this cannot move into the
  // constructor.
  alertView_->setDelegate(std::shared_ptr<AlertModalViewDelegate>(shared_from_this(), this));
}

void UserNameEditController::setupNav() {
  finishBtn_ = std::make_shared<ui::Button>(ui::Rect(0, 0, 65, 44));
  finishBtn_->setTitle(std::string(kFinishTitle), ui::ControlStateNormal);
  finishBtn_->titleLabel().setFont(ui::Font::systemFont(17));
  finishBtn_->setTitleColor(ui::Color::rgb255(0, 48, 159), ui::ControlStateNormal);
  // Has to follow the title and the font, since the size is fitted to them; it replaces the
  // initial 65 by 44.
  finishBtn_->sizeToFit();
  finishBtn_->addTarget(this, &UserNameEditController::didTouchFinishBtn, ui::ControlEventTouchUpInside);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(finishBtn_));
}

void UserNameEditController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void UserNameEditController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void UserNameEditController::didTouchFinishBtn() {
  // The password is checked first, so with both fields empty only the password message appears.
  // Each failed check returns before the dialog opens.
  if (passwordField->text().empty()) {
    showErrorHUD("请输入密码！");
    return;
  }
  const std::string& name = userNameField->text();
  if (name.empty()) {
    showErrorHUD("请输入用户名！");
    return;
  }
  // Counts UTF-16 units, not bytes: four Chinese characters make 4 and pass, though they take 12
  // bytes in UTF-8, while three are refused. Both limits are inclusive, so 20 passes and 21 does
  // not.
  const size_t length = foundation::utf16Length(name);
  if (length < kMinLength || length > kMaxLength) {
    showErrorHUD("用户名为4-20个字符！");
    return;
  }
  closeKeyBoard();
  alertView_->show(name, kConfirmContent, "确定", std::string("取消"));
}

// Reads the fields again and does not repeat the checks, so it relies on didTouchFinishBtn having
// opened the dialog.
void UserNameEditController::onDidTouchSubmit() {
  showHUD(std::string());
  // The reply may come after the page is gone. A weak pointer lets the callback find that out
  // without the request keeping the page alive.
  std::weak_ptr<UserNameEditController> weak = sharedAs<UserNameEditController>();
  UserService::sharedInstance().changeUsername(
      userNameField->text(), passwordField->text(),
      [weak](const ResponseModel& response) {
        if (response.code() == 0) {
          AlertTool::showSuccessHUD(response.message().value_or(""));
          if (auto self = weak.lock()) self->backBtnPre(nullptr);
          // Posted outside the lock check, so observers hear of the new name even if the page no
          // longer exists.
          foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
          return;
        }
        // The server answered with a non-zero code; the page stays open.
        sayRefusal(response);
      },
      [](const std::string& error) {
        AlertTool::dismissHUD();
        AlertTool::showMessage(error);
      });
}

// Nothing has been sent at this point and the fields keep their text, so the user can correct the
// name and finish again.
void UserNameEditController::onDidTouchCancel() {}

TVAPP_INTERFACE_REGISTRATIONS(UserNameEditController) {
  ui::Nib::registerBuilder(UserNameEditController::kInterfaceFile, buildUserNameEditController);
  // The profile screen that opens it is still to come; until then the shell's `open` does.
  registerScreen<UserNameEditController>();
  // The page can be opened by name alone because its constructor takes no arguments.
  OpenableScreens::addWithoutInputs<UserNameEditController>(UserNameEditController::kInterfaceFile,
                                                            "UserNameEditController");
}
