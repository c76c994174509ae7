/*
 * Installs the avatar button at each appearance, except when isFromCounty() holds, and has
 * setupUserAvatar as its handler for the observation started in viewDidLoad.
 */
#include "view/common/BaseCenterController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "view/common/UserAvatar.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

BaseCenterController::~BaseCenterController() {
  foundation::NotificationCenter::defaultCenter().removeObserver(this, notifications::kPushedOffNotification);
}

void BaseCenterController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  observePushedOffForAvatar(*this, &BaseCenterController::setupUserAvatar);
}

void BaseCenterController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Leaves before the back button is hidden, so such a page keeps its way back and gets no avatar
  // here.
  if (isFromCounty()) return;
  setBackBtnHidden(true);
  setupUserAvatar();
}

void BaseCenterController::setupUserAvatar() {
  avatar_ = installNavigationAvatar(*this, &BaseCenterController::onDidiTouchAvatar);
}

void BaseCenterController::onDidiTouchAvatar() { pushUserCenter(navigationController()); }
