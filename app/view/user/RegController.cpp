/*
 * Builds the registration form in code and handles its buttons. buildRegController() creates the
 * views and, for a RegController owner, hands over the fields and buttons as outlets that setup()
 * then relies on. A code request and a registration both go through UserService; either can come
 * back with the answer that the number is registered already, and both then meet in
 * showLoginOffer(). The alert's reply returns through the onDidTouch methods, where accepting
 * leaves the screen just as the back button does.
 */
#include "view/user/RegController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AlertTool.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/SingleWebController.h"
#include "view/user/AccountFormViews.h"
#include "view/user/AccountPasswordRules.h"

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "view/common/PageRefusal.h"

namespace {

ui::Nib::Objects buildRegController(ui::Responder* owner) {
  auto root = accountform::root();
  const double width = root->bounds().width();
  // For an owner of another type the cast gives null: the views are still built and returned, but
  // no outlet is set and no button is connected.
  auto* page = dynamic_cast<RegController*>(owner);
  std::shared_ptr<ui::TextField> mobile, code, password, check, referrer;
  double y = accountform::kFormTop;
  const double h = accountform::kRowHeight;
  auto mobileRow = accountform::row(y, width, "手机号", "请输入手机号", mobile);
  auto codeRow = accountform::row(y + h, width, "验证码", "请输入验证码", code);
  auto codeBtn = accountform::codeButton(width);
  codeRow->addSubview(codeBtn);
  // The field gives up 106 points on its right to the code button in the same row: a field 250
  // wide becomes 144.
  code->setFrame(ui::Rect(code->frame().x(), 0, code->frame().width() - 106, h));
  auto passwordRow = accountform::row(y + 2 * h, width, "密码", "6-16位字符", password, true);
  auto checkRow = accountform::row(y + 3 * h, width, "确认密码", "请再次输入密码", check, true);
  auto referrerRow = accountform::row(y + 4 * h, width, "推荐人", "推荐人手机号（选填）", referrer);
  for (const auto& r : {mobileRow, codeRow, passwordRow, checkRow, referrerRow}) root->addSubview(r);
  std::shared_ptr<ui::Label> firstLine;
  // Five rows need four separators, at y + h to y + 4 * h; the first becomes the line outlet,
  // which setup() makes thinner.
  for (int i = 1; i < 5; ++i) {
    auto l = accountform::line(y + i * h, 20, width);
    if (!firstLine) firstLine = l;
    root->addSubview(l);
  }
  const double below = y + 5 * h + 12;
  auto protocol = std::make_shared<ui::Button>(ui::Rect(20, below, 110, 30));
  protocol->setImage(ui::Image::named("uc_address_select"), ui::ControlStateNormal);
  protocol->setTitle(std::string("我已阅读并同意"), ui::ControlStateNormal);
  protocol->setTitleColor(ui::Color::rgb255(113, 113, 113), ui::ControlStateNormal);
  protocol->titleLabel().setFont(ui::Font::systemFont(13));
  auto content = accountform::linkButton(ui::Rect(130, below, 120, 30), RegController::kProtocolContentTitle);
  content->setTitleColor(accountform::kActionColor, ui::ControlStateNormal);
  // Starting 46 points down clears the 30 point agreement row with a gap of 16; width - 40 keeps
  // 20 points free on both sides.
  auto reg = accountform::actionButton(ui::Rect(20, below + 46, width - 40, 44), RegController::kRegButtonTitle);
  root->addSubview(protocol);
  root->addSubview(content);
  root->addSubview(reg);
  if (page) {
    page->userNameField = mobile;
    page->codeField = code;
    page->passwordField = password;
    page->pwdCheckField = check;
    page->referrerField = referrer;
    page->regBtn = reg;
    page->codeBtn = codeBtn;
    page->protocolBtn = protocol;
    page->protocolContentBtn = content;
    page->line = firstLine;
    reg->addTarget(page, &RegController::didTouchRegBtn, ui::ControlEventTouchUpInside);
    codeBtn->addTarget(page, &RegController::didTouchCodeBtn, ui::ControlEventTouchUpInside);
    protocol->addTarget(page, &RegController::didTouchProtocolBtn, ui::ControlEventTouchUpInside);
    content->addTarget(page, &RegController::didTouchProtocolCententBtn, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

RegController::RegController() : BaseViewController(kInterfaceFile) {}

RegController::~RegController() = default;

void RegController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setup();
}

void RegController::setup() {
  addCloseKeyBoardGes();
  accountform::keepFieldTaps(*view());
  setTitle(kTitle);
  // Matches the ticked image the builder puts on the agreement button; didTouchProtocolBtn() flips
  // both together.
  isAgree_ = true;
  countdown_.attach(codeBtn);
  for (auto* button : {regBtn.get(), codeBtn.get()}) {
    button->layer().cornerRadius = 4;
    button->setClipsToBounds(true);
  }
  alertView_ = AlertModalView::loadFromNib();
  // The aliasing constructor shares the controller's existing reference count and points at its
  // delegate base. shared_from_this() needs a shared_ptr to own the controller already, so this
  // cannot move into the constructor.
  alertView_->setDelegate(std::shared_ptr<AlertModalViewDelegate>(shared_from_this(), this));
  ui::Rect hairline = line->frame();
  line->setFrame(ui::Rect(hairline.x(), hairline.y(), hairline.width(), 0.5));
}

void RegController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  setNagWhite();
}

void RegController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  resetNag();
}

void RegController::didTouchCodeBtn(ui::Control*) {
  closeKeyBoard();
  if (userNameField->text().empty()) {
    showErrorHUD("请输入手机号");
    return;
  }
  const std::string mobile = userNameField->text();
  std::weak_ptr<RegController> weak = sharedAs<RegController>();
  // The first callback holds mobile by reference, so it must run before this method returns. The
  // second holds the controller weakly: countdown_ is its member, and a strong capture stored
  // there would be an ownership cycle.
  countdown_.requestCode(
      [&mobile](auto ok, auto fail) {
        UserService::sharedInstance().getRegCode(mobile, false, "reg", std::move(ok), std::move(fail));
      },
      [weak](const ResponseModel& response) {
        // Returning true claims the refusal, even if the screen has gone by then; codes other than
        // these two are left to the countdown.
        if (response.code() != kMobileRegistered && response.code() != kMobileRegisteredMeanwhile) return false;
        if (auto self = weak.lock()) self->showLoginOffer(response);
        return true;
      });
}

void RegController::didTouchRegBtn(ui::Control*) {
  if (auto refusal = accountpassword::codeFormRefusal(userNameField->text(), codeField->text(), passwordField->text(),
                                                      pwdCheckField->text())) {
    showErrorHUD(*refusal);
    return;
  }
  // The agreement box takes no part: registering is not blocked by an unticked box.
  showHUD(std::string());
  // Held strongly, unlike in didTouchCodeBtn(), so the controller still exists when the answer
  // comes, even if the user has left the screen.
  auto self = sharedAs<RegController>();
  UserService::sharedInstance().userRegister(
      userNameField->text(), codeField->text(), passwordField->text(), referrerField->text(), false,
      [self](const ResponseModel& response) {
        if (response.code() == 0) {
          self->showSuccessHUD("注册成功");
          // Calling a copy keeps the callable alive even if the block replaces
          // registerSuccessBlock_. The navigation controller is looked up afterwards, since the
          // block may have changed the navigation.
          auto block = self->registerSuccessBlock_;
          if (block) block();
          if (auto* nav = self->navigationController()) nav->popViewController(true);
        } else if (response.code() == kMobileRegistered || response.code() == kMobileRegisteredMeanwhile) {
          self->dismissHUD();
          self->showLoginOffer(response);
        } else {
          sayRefusal(response);
        }
      },
      [self](const std::string& error) {
        AlertTool::showMessage(error);
        self->dismissHUD();
      });
}

void RegController::showLoginOffer(const ResponseModel& response) {
  alertView_->show(AlertTool::kAlertTitle, response.refusalText(), "去登陆", std::string("取消"));
}

void RegController::onDidTouchSubmit() { backBtnPre(nullptr); }

void RegController::onDidTouchCancel() {}

void RegController::didTouchProtocolBtn(ui::Control*) {
  const bool wasAgreed = isAgree_;
  isAgree_ = !isAgree_;
  protocolBtn->setImage(ui::Image::named(wasAgreed ? "uc_address_normal" : "uc_address_select"),
                        ui::ControlStateNormal);
}

// Editions 2, 3, 5 and 6 share one page, so 5 gives "43", while 8 gives nullopt and the caller
// leaves the id unset.
std::optional<std::string> RegController::protocolSingleId(int32_t appType) {
  switch (appType) {
    case 1: return "47";
    case 4: return "228";
    case 7: return "219";
    case 2:
    case 3:
    case 5:
    case 6: return "43";
    default: return std::nullopt;
  }
}

void RegController::didTouchProtocolCententBtn(ui::Control*) {
  auto page = std::make_shared<SingleWebController>();
  page->setCatid(kProtocolCatid);
  if (auto id = protocolSingleId(ConfigService::sharedInstance().getAppType())) page->setSingleId(*id);
  if (auto* nav = navigationController()) nav->pushViewController(page, true);
}

TVAPP_INTERFACE_REGISTRATIONS(RegController) {
  // The name must equal the one the constructor passes to BaseViewController, so both use
  // kInterfaceFile.
  ui::Nib::registerBuilder(RegController::kInterfaceFile, buildRegController);
  registerScreen<RegController>();
}
