#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/TextInput.h"

#include <memory>

// Changes the signed-in user's password; the current one must be typed. On success the application
// hears that the user changed before the screen goes back, so the profile below redraws.
class UserEditPasswordController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "UserEditPasswordController";
  static constexpr const char* kTitle = "修改密码";
  static constexpr const char* kSubmitButtonTitle = "确认修改";

  UserEditPasswordController();
  ~UserEditPasswordController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void didTouchSubmitBtn(ui::Control* sender);

  std::shared_ptr<ui::TextField> oldPwdField;
  std::shared_ptr<ui::TextField> passwordField;
  std::shared_ptr<ui::TextField> pwdCheckField;
  std::shared_ptr<ui::Button> submitBtn;
};
