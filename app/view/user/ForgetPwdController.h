#pragma once

#include "view/common/BaseViewController.h"
#include "view/user/SmsCodeCountdown.h"

#include "platform/ui/TextInput.h"

#include <memory>

// Resets a forgotten password with the account's mobile number and an SMS code, then goes back
// (to the login screen) showing the server's own words.
class ForgetPwdController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "ForgetPwdController";
  static constexpr const char* kTitle = "找回密码";
  static constexpr const char* kSubmitButtonTitle = "提交";
  // Said after the server's own words of a reset whose session the disk did not take.
  static constexpr const char* kSessionNotSavedText =
      "但存储空间不足或无法写入，登录信息未能保存；本次已登录，下次启动时需要重新登录。";

  ForgetPwdController();
  ~ForgetPwdController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void didTouchCodeBtn(ui::Control* sender);
  void didTouchRegBtn(ui::Control* sender);

  std::shared_ptr<ui::TextField> userNameField;
  std::shared_ptr<ui::TextField> codeField;
  std::shared_ptr<ui::TextField> passwordField;
  std::shared_ptr<ui::TextField> pwdCheckField;
  std::shared_ptr<ui::Button> regBtn;
  std::shared_ptr<ui::Button> codeBtn;

 private:
  SmsCodeCountdown countdown_;
};
