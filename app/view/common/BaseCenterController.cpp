#include "view/common/BaseCenterController.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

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
  avatar_ = std::make_shared<ui::Button>(ui::Rect(0, -1, 29, 29));
  avatar_->layer().cornerRadius = avatar_->frame().width() / 2;
  avatar_->setClipsToBounds(true);
  avatar_->addTarget(this, &BaseCenterController::onDidiTouchAvatar, ui::ControlEventTouchUpInside);
  auto placeholder = ui::Image::named("uc_default_head");
  auto& users = UserService::sharedInstance();
  auto info = users.isLogin() ? users.userInfo() : nullptr;
  if (info) {
    avatar_->setBackgroundImageWithUrl(info->avatar.value_or(""), ui::ControlStateNormal, placeholder);
  } else {
    avatar_->layer().borderColor = ui::Color::clear();
    avatar_->layer().borderWidth = 0.5;
    avatar_->setBackgroundImage(placeholder, ui::ControlStateNormal);
  }
  navigationItem().setRightBarButtonItems(
      {ui::BarButtonItem::fixedSpace(-6), ui::BarButtonItem::withCustomView(avatar_)});
}

void BaseCenterController::onDidiTouchAvatar() {
  auto userCenter = ui::Nib::instantiateController(kUserCenterInterfaceFile);
  auto* nav = navigationController();
  if (userCenter && nav) nav->pushViewController(userCenter, true);
}
