#include "lib/DataCenter/class/userService/SingleUserService.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"
#include "view/common/AlertTool.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ViewTool.h"

SingleUserService& SingleUserService::sharedInstance() {
  static SingleUserService* instance = new SingleUserService();
  return *instance;
}

SingleUserService::SingleUserService() : self_(this, [](ui::AlertViewDelegate*) {}) {}

void SingleUserService::handPushedOff() {
  if (handler_) {
    handler_();
    return;
  }
  // A second kicked-off reply while the alert is up is the same news: one alert, one logout.
  if (auto up = alert_.lock(); up && up->isVisible()) return;
  auto alert = ui::AlertView::make(AlertTool::kAlertTitle, "你的账号已在其他设备上登录", self_, "退出", {"重新登录"});
  alert_ = alert;
  alert->show();
}

void SingleUserService::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int64_t buttonIndex) {
  if (alert_.lock().get() == &alertView) alert_.reset();
  // The tags are built from the session, which is still the signed-in one here.
  if (resendPushTags_) resendPushTags_();
  UserService::sharedInstance().removeUserInfo();
  // Built before the logout, that set still addressed the device as signed in; the push service
  // keeps the last set it was given, so the signed-out set follows at once.
  if (resendPushTags_) resendPushTags_();
  if (buttonIndex == 1) {
    openLoginScreen();
  } else if (buttonIndex == 0) {
    AlertTool::showSuccessHUD("退出登录成功");
  }
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.post(notifications::kUserInfoChangeNotification);
  center.post(notifications::kPushedOffNotification);
}

void SingleUserService::openLoginScreen() {
  auto login = ui::Nib::instantiateController(kLoginInterfaceFile);
  if (!login) {
    foundation::log::error("the login screen is not available; the user is signed out without it");
    return;
  }
  ui::ViewController* top = ViewTool::getCurrentViewController();
  if (!top) {
    foundation::log::error("no screen is on top to open the login screen from");
    return;
  }
  if (auto* navigation = top->navigationController()) {
    navigation->pushViewController(login, false);
    return;
  }
  auto host = std::make_shared<PzNavigationController>(login);
  top->presentViewController(host, false);
}
