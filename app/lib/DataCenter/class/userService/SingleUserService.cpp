#include "lib/DataCenter/class/userService/SingleUserService.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"

void SingleUserService::handPushedOff() {
  if (handler_) {
    handler_();
    return;
  }
  if (!delegate_) {
    foundation::log::error("the session was signed in elsewhere, with nothing to ask the user");
    return;
  }
  delegate_->askPushedOff();
}

void SingleUserService::sessionForgotten() {
  if (!users_->isLogin()) return;
  foundation::log::info("the servers no longer know the session: signed out, the login is offered");
  if (resendPushTags_) resendPushTags_();
  const bool saved = users_->removeUserInfo();
  if (resendPushTags_) resendPushTags_();
  if (!saved) notices_.message(UserService::kSignOutNotSavedText);
  if (delegate_) delegate_->offerLoginAgain();
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.post(notifications::kUserInfoChangeNotification);
  center.post(notifications::kPushedOffNotification);
}

void SingleUserService::pushedOffAnswered(int64_t buttonIndex) {
  // The tags are built from the session, which is still the signed-in one here.
  if (resendPushTags_) resendPushTags_();
  const bool saved = users_->removeUserInfo();
  // Built before the logout, that set still addressed the device as signed in; the push service
  // keeps the last set it was given, so the signed-out set follows at once.
  if (resendPushTags_) resendPushTags_();
  // A sign-out the disk did not take is said instead of its success; the login still opens on request.
  if (!saved) notices_.message(UserService::kSignOutNotSavedText);
  if ((buttonIndex == 1 || (buttonIndex == 0 && saved)) && delegate_) delegate_->pushedOffSignedOut(buttonIndex == 1);
  auto& center = foundation::NotificationCenter::defaultCenter();
  center.post(notifications::kUserInfoChangeNotification);
  center.post(notifications::kPushedOffNotification);
}
