/*
 * Runs the sign-in form from the typed name to the opener's completion. The builder sets the
 * outlets, setup prepares them once, and didTouchLoginBtn checks the fields and sends the request.
 * handleLoginReply then sorts the answer: success goes to loginSucceeded, a demand for a picture
 * code unfolds the code row through showCodeView and showCodeImage, and other refusals are shown
 * as text. isInputCode_ records that the row is unfolded, which also makes the code a required
 * field. Registration and password reset are pushed as screens of their own.
 */
#include "view/user/LoginController.h"

#include "lib/DataCenter/Base64Util.h"
#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/StatisticsService.h"
#include "service/ftp/FTPService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenClosing.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/user/AccountFormViews.h"
#include "view/user/ForgetPwdController.h"
#include "view/user/RegController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

#include <utility>

namespace {

// The interface file: user-name and password rows, the code row kept aside until a code is
// demanded, and below them the login button with the two links.
ui::Nib::Objects buildLoginController(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  // Null when the owner is not a LoginController; the views are then built without outlets or
  // actions.
  auto* page = dynamic_cast<LoginController*>(owner);
  std::shared_ptr<ui::TextField> username, password, code;
  auto nameRow = accountform::row(accountform::kFormTop, width, "用户名", "请输入用户名/手机号", username);
  auto passwordRow =
      accountform::row(accountform::kFormTop + accountform::kRowHeight, width, "密码", "请输入密码", password, true);
  auto sep = accountform::line(accountform::kFormTop + accountform::kRowHeight, 0, width);
  // Built at y = 0 and not added to root. Only the page's codeView keeps it alive until
  // showCodeView places it.
  auto codeRow = accountform::row(0, width, "验证码", "请输入验证码", code);
  auto picture = std::make_shared<ui::ImageView>(ui::Rect(width - 20 - 90, 5, 90, 34));
  picture->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
  picture->setAccessibilityIdentifier("codeImageView");
  codeRow->addSubview(picture);
  // Narrowed to leave room for the picture at the row's right end.
  code->setFrame(ui::Rect(code->frame().x(), 0, code->frame().width() - 100, accountform::kRowHeight));

  // Measured from the password row, the last one visible at first; showCodeView repeats this sum
  // with the larger gap.
  const double bottomTop = passwordRow->frame().maxY() + LoginController::kBottomGap;
  auto bottom = std::make_shared<ui::View>(ui::Rect(0, bottomTop, width, 120));
  auto login = accountform::actionButton(ui::Rect(20, 0, width - 40, 44), LoginController::kLoginButtonTitle);
  auto forget = accountform::linkButton(ui::Rect(20, 56, 80, 30), LoginController::kForgetButtonTitle);
  auto reg = accountform::linkButton(ui::Rect(width - 20 - 130, 56, 130, 30), LoginController::kRegButtonTitle);
  bottom->addSubview(login);
  bottom->addSubview(forget);
  bottom->addSubview(reg);
  root->addSubview(nameRow);
  root->addSubview(passwordRow);
  root->addSubview(sep);
  root->addSubview(bottom);
  if (page) {
    page->usernameField = username;
    page->passwordField = password;
    page->codeField = code;
    page->codeImageView = picture;
    page->codeView = codeRow;
    page->passwordView = passwordRow;
    page->sepLine = sep;
    page->bottomView = bottom;
    page->loginBtn = login;
    page->regBtn = reg;
    page->forgetBtn = forget;
    login->addTarget(page, &LoginController::didTouchLoginBtn, ui::ControlEventTouchUpInside);
    reg->addTarget(page, &LoginController::didTouchRegBtn, ui::ControlEventTouchUpInside);
    forget->addTarget(page, &LoginController::didTouchForgetBtn, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

LoginController::LoginController() : BaseViewController(kInterfaceFile) {}

LoginController::~LoginController() = default;

void LoginController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setup();
}

void LoginController::setup() {
  // Taken once when the view loads, so repeated login attempts all report the same entry time.
  intoTime_ = static_cast<int64_t>(foundation::now());
  addCloseKeyBoardGes();
  accountform::keepFieldTaps(*view());
  setTitle(kTitle);
  // A tap on the picture fetches a new one, for a code that cannot be read.
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, &LoginController::refreshLoginCode);
  codeImageView->addGestureRecognizer(tap);
  codeImageView->setUserInteractionEnabled(true);
  loginBtn->layer().cornerRadius = 4;
  loginBtn->setClipsToBounds(true);
  // "没有账号？" in grey, "注册" in the link colour.
  ui::AttributedString title(kRegButtonTitle);
  // The ranges are start and length in characters, not bytes: 0 to 4 is the question with its
  // mark, 5 and 6 the link word. A title of another length needs new ranges.
  title.addColor(ui::Color::rgb255(113, 113, 113), 0, 5);
  title.addColor(ui::Color::rgb255(63, 92, 169), 5, 2);
  regBtn->setAttributedTitle(title, ui::ControlStateNormal);
  // Prefills the name saved by the last successful login; with none saved the field stays as
  // built.
  if (auto last = UserService::sharedInstance().getPlaintextUsername()) usernameField->setText(*last);
}

void LoginController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void LoginController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void LoginController::didTouchLoginBtn(ui::Control*) {
  // Nothing is trimmed: a name of spaces is a name.
  if (usernameField->text().empty()) {
    showErrorHUD("请输入用户名！");
    return;
  }
  if (passwordField->text().empty()) {
    showErrorHUD("请输入密码！");
    return;
  }
  // The code is required only once its row is on screen, otherwise the user would be asked for a
  // field that cannot be seen.
  if (isInputCode_ && codeField->text().empty()) {
    showErrorHUD("请输入验证码！");
    return;
  }
  showHUD(std::string());
  // The reply keeps the screen alive until it has been handled: the login has happened on the
  // server whether or not the user is still looking.
  auto self = sharedAs<LoginController>();
  // codeField exists even while its row is set aside, so a first attempt simply sends an empty
  // code.
  UserService::sharedInstance().login(
      usernameField->text(), passwordField->text(), codeField->text(),
      [self](const ResponseModel& response) { self->handleLoginReply(response); },
      [self](const std::string& error) {
        // A request that fails without a server reply ends here and leaves no login record in the
        // statistics.
        self->dismissHUD();
        AlertTool::showMessage(error);
      });
}

void LoginController::handleLoginReply(const ResponseModel& response) {
  // Closing may drop the last owner; the analytics record below still needs the screen.
  auto keep = shared_from_this();
  if (response.code() != 0) {
    dismissHUD();
    if (response.code() == kNeedPictureCode) {
      // The row is unfolded once, but the picture is replaced at each demand, so a further refusal
      // with this code shows the newly sent picture.
      if (!isInputCode_) showCodeView();
      showCodeImage(response);
    } else {
      AlertTool::showMessage(response.refusalText());
    }
  } else {
    loginSucceeded();
  }
  // Every reply is recorded, refusals included, with the server's message or an empty text.
  StatisticsService::sharedInstance().actionLogin(className(), kTitle, intoTime_,
                                                  Json(response.message().value_or("")));
}

void LoginController::loginSucceeded() {
  auto self = shared_from_this();
  // A session the disk did not take is no plain success: it holds for this run only.
  if (UserService::sharedInstance().isRecordUnsaved())
    AlertTool::showMessage(UserService::kSignInNotSavedText);
  else
    showSuccessHUD("登录成功!");
  PushHandleService::sharedInstance().setJPushTags();
  // Saved only after the server accepted the login, so a mistyped name does not come back as the
  // prefilled one.
  UserService::sharedInstance().savePlaintextUsername(usernameField ? usernameField->text() : std::string());
  FTPService::sharedInstance().ftpAccount();
  // Posted before the screen closes, so observers hear of the new user before the opener's
  // completion runs.
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  // The exchange empties the member and hands the block over as a value: it cannot run a second
  // time, and it does not depend on the screen outliving its own closing.
  closeScreenThenRun(*this, std::exchange(loginSuccessBlock_, nullptr));
}

// Must run only once per screen, since each call adds another separator; handleLoginReply sees to
// that by testing isInputCode_.
void LoginController::showCodeView() {
  isInputCode_ = true;
  const double width = view()->bounds().width();
  // The line under the name row now starts at 20 instead of 0, in step with the new line under the
  // password row.
  ui::Rect line = sepLine->frame();
  sepLine->setFrame(ui::Rect(20, line.y(), width - 20, line.height()));
  codeView->setFrame(ui::Rect(0, passwordView->frame().maxY(), width, accountform::kRowHeight));
  view()->addSubview(codeView);
  // The separator between the password and the code row.
  view()->addSubview(accountform::line(passwordView->frame().maxY(), 20, width));
  // The buttons move from 34 to 78 below the password row, 44 further down, which makes room for
  // the code row.
  ui::Rect bottom = bottomView->frame();
  bottomView->setFrame(
      ui::Rect(bottom.x(), passwordView->frame().maxY() + kBottomGapWithCode, bottom.width(), bottom.height()));
}

void LoginController::showCodeImage(const ResponseModel& response) {
  std::string text;
  // Data that is not an object leaves the text empty and ends in the missing-picture case below.
  if (response.data().is_object()) text = foundation::jsonString(response.data(), "imageCode");
  const std::string bytes = Base64Util::decodeBase64ToData(text);
  auto image = bytes.empty() ? nullptr : ui::Image::withData(bytes);
  if (!image) foundation::log::info("login: the picture code is missing or is no picture");
  // Set even when null, so a picture that no longer matches the server's code does not stay on
  // screen.
  codeImageView->setImage(image);
}

void LoginController::refreshLoginCode() {
  // Unlike a login reply, a late picture is of no use once the screen is gone, so it is dropped.
  std::weak_ptr<LoginController> weak = sharedAs<LoginController>();
  UserService::sharedInstance().getLoginCode(
      usernameField->text(),
      [weak](const ResponseModel& response) {
        auto self = weak.lock();
        if (!self) return;
        // Here the picture arrives with code 0, whereas a login reply carries it with
        // kNeedPictureCode.
        if (response.code() != 0)
          AlertTool::showMessage(response.refusalText());
        else
          self->showCodeImage(response);
      },
      [](const std::string& error) { AlertTool::showMessage(error); });
}

void LoginController::didTouchRegBtn(ui::Control*) {
  auto* nav = navigationController();
  if (!nav) return;
  auto reg = std::make_shared<RegController>();
  // A registration does not sign in: the reader comes back here to sign in with the number just
  // registered, not with the name of an earlier login, and types the new password.
  std::weak_ptr<RegController> weakReg = reg;
  std::weak_ptr<LoginController> weakSelf = sharedAs<LoginController>();
  reg->setRegisterSuccessBlock([weakReg, weakSelf] {
    auto reg = weakReg.lock();
    auto self = weakSelf.lock();
    if (!reg || !self || !reg->userNameField) return;
    self->usernameField->setText(reg->userNameField->text());
    // Whatever was typed for the earlier name does not belong to the new account, so password and
    // code are cleared.
    self->passwordField->setText("");
    if (self->codeField) self->codeField->setText("");
  });
  nav->pushViewController(reg, true);
}

void LoginController::didTouchForgetBtn(ui::Control*) {
  // Without a navigation stack there is nothing to push onto, and the tap has no effect.
  if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<ForgetPwdController>(), true);
}

TVAPP_INTERFACE_REGISTRATIONS(LoginController) {
  ui::Nib::registerBuilder(LoginController::kInterfaceFile, buildLoginController);
  registerScreen<LoginController>();
}
