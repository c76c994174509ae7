#include "view/user/LoginController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

#include <vector>

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(LoginController::kInterfaceFile, [] { return std::make_shared<LoginController>(); });
  return true;
}();

}  // namespace

LoginController::LoginController() : StandInController(kInterfaceFile, "登录") {}

LoginController::~LoginController() = default;

void LoginController::viewDidLoad() {
  StandInController::viewDidLoad();
  loginBtn_ = std::make_shared<ui::Button>(ui::Rect(20, 200, view()->bounds().size.width - 40, 44));
  loginBtn_->setTitle(kLoginButtonTitle, ui::ControlStateNormal);
  loginBtn_->addTarget(this, &LoginController::loginBtnPre, ui::ControlEventTouchUpInside);
  view()->addSubview(loginBtn_);
}

void LoginController::setLoginSuccessBlock(std::function<void()> block) {
  loginSuccessBlock_ = std::move(block);
  recordInput("loginSuccessBlock", static_cast<bool>(loginSuccessBlock_));
}

void LoginController::loginBtnPre(ui::Control*) {
  // The account form and its request come with the account screens; until then the button
  // accepts the session the account service already holds.
  if (UserService::sharedInstance().isLogin()) loginSucceeded();
}

void LoginController::loginSucceeded() {
  // Keep the screen (and the completion it owns) alive until the completion has run.
  auto self = shared_from_this();
  PushHandleService::sharedInstance().setJPushTags();
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  auto* nav = navigationController();
  const auto& stack = nav ? nav->viewControllers() : std::vector<ui::ViewControllerRef>{};
  if (stack.size() >= 2 && stack.back().get() == this)
    // Off the stack at once (the slide follows), so that the completion opens its screen on top of
    // the one this page came from.
    nav->popToViewController(stack[stack.size() - 2].get(), true);
  else
    dismissViewController(false);
  auto block = std::move(loginSuccessBlock_);
  loginSuccessBlock_ = nullptr;
  if (block) block();
}
