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
  std::weak_ptr<BaseCenterController> weak = sharedAs<BaseCenterController>();
  foundation::NotificationCenter::defaultCenter().addObserver(
      notifications::kPushedOffNotification,
      [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->setupUserAvatar();
      },
      this);
}

void BaseCenterController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (isFromCounty()) return;
  setBackBtnHidden(true);
  setupUserAvatar();
}

void BaseCenterController::setupUserAvatar() {
  avatar_ = installNavigationAvatar(*this);
  avatar_->addTarget(this, &BaseCenterController::onDidiTouchAvatar, ui::ControlEventTouchUpInside);
}

void BaseCenterController::onDidiTouchAvatar() { pushUserCenter(navigationController()); }
