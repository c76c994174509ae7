#pragma once

#include "view/common/BaseViewController.h"

// The base of the side-menu centre pages that show the signed-in user's avatar in the navigation
// bar; the avatar opens the user centre.
class BaseCenterController : public BaseViewController {
 public:
  static constexpr const char* kUserCenterInterfaceFile = "UserCenterController";

  using BaseViewController::BaseViewController;
  ~BaseCenterController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override { BaseViewController::didReceiveMemoryWarning(); }
  void setupUserAvatar();
  void onDidiTouchAvatar();

  // The avatar button of the last appearance.
  const std::shared_ptr<ui::Button>& avatarButton() const { return avatar_; }

 private:
  std::shared_ptr<ui::Button> avatar_;
};
