#pragma once

#include "view/common/BaseViewController.h"
#include "view/common/LoginSuccessTarget.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ResponseModel;

// The sign-in screen, pushed onto a navigation stack or presented as the root of its own navigation
// controller. When the server demands a picture code (20207) the form grows a code row for the
// rest of the screen's life. On success it sets the push tags, remembers the user name, fetches the
// upload account, tells the application the user changed, leaves and then runs the opener's
// completion; a failed or abandoned login never runs it.
class LoginController : public BaseViewController, public LoginSuccessTarget {
 public:
  static constexpr const char* kInterfaceFile = "LoginController";
  static constexpr const char* kTitle = "登录";
  static constexpr const char* kLoginButtonTitle = "立即登录";
  static constexpr const char* kForgetButtonTitle = "忘记密码";
  static constexpr const char* kRegButtonTitle = "没有账号？注册";
  // The server's answer that asks for a picture code.
  static constexpr int64_t kNeedPictureCode = 20207;
  // The space between the last form row and the login button, without and with the code row.
  static constexpr double kBottomGap = 34;
  static constexpr double kBottomGapWithCode = 78;

  LoginController();
  ~LoginController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setLoginSuccessBlock(std::function<void()> block) override { loginSuccessBlock_ = std::move(block); }
  const std::function<void()>& loginSuccessBlock() const { return loginSuccessBlock_; }

  // Actions of the interface file.
  void didTouchLoginBtn(ui::Control* sender);
  void didTouchRegBtn(ui::Control* sender);
  void didTouchForgetBtn(ui::Control* sender);
  void refreshLoginCode();

  // The answer to a login request: a refusal, a demanded picture code, or the success steps.
  void handleLoginReply(const ResponseModel& response);
  // The steps after the server accepted the login (the session is already stored).
  void loginSucceeded();

  bool isInputCode() const { return isInputCode_; }

  // Outlets, set by the interface file.
  std::shared_ptr<ui::TextField> usernameField;
  std::shared_ptr<ui::TextField> passwordField;
  std::shared_ptr<ui::TextField> codeField;
  std::shared_ptr<ui::ImageView> codeImageView;
  std::shared_ptr<ui::View> codeView;
  std::shared_ptr<ui::View> passwordView;
  std::shared_ptr<ui::Label> sepLine;
  std::shared_ptr<ui::View> bottomView;
  std::shared_ptr<ui::Button> loginBtn;
  std::shared_ptr<ui::Button> regBtn;
  std::shared_ptr<ui::Button> forgetBtn;

 private:
  void setup();
  void showCodeView();
  void showCodeImage(const ResponseModel& response);

  std::function<void()> loginSuccessBlock_;
  bool isInputCode_ = false;
  int64_t intoTime_ = 0;
};
