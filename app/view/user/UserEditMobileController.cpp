#include "view/user/UserEditMobileController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

#include <vector>
#include "view/common/AlertTool.h"

namespace {

const bool kRegistered = [] {
  ui::Nib::registerController(UserEditMobileController::kInterfaceFile,
                              [] { return std::make_shared<UserEditMobileController>(); });
  return true;
}();

}  // namespace

UserEditMobileController::UserEditMobileController() : StandInController(kInterfaceFile, "绑定手机") {}

UserEditMobileController::~UserEditMobileController() = default;

void UserEditMobileController::viewDidLoad() {
  StandInController::viewDidLoad();
  submitBtn_ = std::make_shared<ui::Button>(ui::Rect(20, 200, view()->bounds().size.width - 40, 44));
  submitBtn_->setTitle(kSubmitButtonTitle, ui::ControlStateNormal);
  submitBtn_->addTarget(this, &UserEditMobileController::submitBtnPre, ui::ControlEventTouchUpInside);
  view()->addSubview(submitBtn_);
}

void UserEditMobileController::setEditSuccessBlock(std::function<void()> block) {
  editSuccessBlock_ = std::move(block);
  recordInput("editSuccessBlock", static_cast<bool>(editSuccessBlock_));
}

void UserEditMobileController::submitBtnPre(ui::Control*) {
  // The number form and its request come with the account screens; until then the button accepts
  // a number the account service already holds as verified.
  auto user = UserService::sharedInstance().userInfo();
  if (user && user->mobile_checked) editSucceeded("验证成功");
}

void UserEditMobileController::editSucceeded(const std::string& message) {
  auto self = shared_from_this();
  AlertTool::showSuccessHUD(message);
  foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
  auto* nav = navigationController();
  const auto& stack = nav ? nav->viewControllers() : std::vector<ui::ViewControllerRef>{};
  if (stack.size() >= 2 && stack.back().get() == this)
    // Off the stack at once (the slide follows), so that the completion opens its screen on top of
    // the one this page came from.
    nav->popToViewController(stack[stack.size() - 2].get(), true);
  else
    dismissViewController(false);
  auto block = std::move(editSuccessBlock_);
  editSuccessBlock_ = nullptr;
  if (block) block();
}
