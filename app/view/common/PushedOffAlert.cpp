/*
 * Shows the two session alerts and acts on their answers, which travel by different routes. The
 * kicked-off alert reports its button to SingleUserService, and pushedOffSignedOut later shows the
 * outcome; the offer to sign in again opens the login screen directly. Both alerts are held
 * weakly, so these pointers do not keep them alive.
 */
#include "view/common/PushedOffAlert.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"
#include "view/common/AlertTool.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ScreenNames.h"
#include "view/common/ViewTool.h"

void PushedOffAlert::askPushedOff() {
  // A second kicked-off reply while the alert is up is the same news: one alert, one logout.
  if (auto up = alert_.lock(); up && up->isVisible()) return;
  // shared_from_this needs this object to be owned by a shared_ptr already.
  auto alert = ui::AlertView::make(AlertTool::kAlertTitle, kMessage, shared_from_this(), "退出", {"重新登录"});
  alert_ = alert;
  alert->show();
}

void PushedOffAlert::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int64_t buttonIndex) {
  // Cleared before the service is told, so a new alert asked for during that call is not held back
  // by this one.
  if (alert_.lock().get() == &alertView) alert_.reset();
  SingleUserService::sharedInstance().pushedOffAnswered(buttonIndex);
}

void PushedOffAlert::pushedOffSignedOut(bool logInAgain) {
  if (logInAgain)
    openLoginScreen();
  else
    AlertTool::showSuccessHUD(kSignedOutText);
}

void PushedOffAlert::offerLoginAgain() {
  if (auto up = offer_.lock(); up && up->isVisible()) return;
  // A delegate of its own keeps this answer from reaching the service as a kicked-off answer.
  auto alert = ui::AlertView::make(AlertTool::kAlertTitle, kForgottenMessage, offerDelegate_, "取消", {"重新登录"});
  offer_ = alert;
  alert->show();
}

void PushedOffAlert::LoginOffer::alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t buttonIndex) {
  if (buttonIndex == 1) openLoginScreen();
}

void PushedOffAlert::openLoginScreen() {
  auto login = ui::Nib::instantiateController(screen_names::kLogin);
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
