#pragma once

#include "view/common/StandInController.h"

#include <functional>
#include <memory>

// The login screen, pushed onto a navigation stack or presented as the root of its own pan-back
// navigation controller. Once the account service holds the new session, the screen sets the push
// tags, tells the application the user changed, leaves and runs the opener's completion. A failed
// or abandoned login keeps the screen and never runs it.
class LoginController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "LoginController";
  static constexpr const char* kLoginButtonTitle = "立即登录";

  LoginController();
  ~LoginController() override;
  void viewDidLoad() override;

  void setLoginSuccessBlock(std::function<void()> block);
  const std::function<void()>& loginSuccessBlock() const { return loginSuccessBlock_; }

  // The login button: completes the login when the account service holds a session.
  void loginBtnPre(ui::Control* sender);
  // The steps after a successful login.
  void loginSucceeded();

 private:
  std::function<void()> loginSuccessBlock_;
  std::shared_ptr<ui::Button> loginBtn_;
};
