#pragma once

#include "view/common/AlertModalView.h"
#include "view/common/AlertModalViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/common/RegisterSuccessTarget.h"
#include "view/user/SmsCodeCountdown.h"

#include "platform/ui/TextInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ResponseModel;

// The registration screen: a mobile number with its SMS code, a password typed twice and an
// optional referrer. A registration does not sign the user in; the screen goes back to where it
// was opened from (the login screen or a web page). A number that is already registered offers the
// way to the login screen.
class RegController : public BaseViewController, public RegisterSuccessTarget, public AlertModalViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "RegController";
  static constexpr const char* kTitle = "注册";
  static constexpr const char* kRegButtonTitle = "注册";
  static constexpr const char* kProtocolContentTitle = "《用户注册协议》";
  // The server's answers for a number that is registered already (asked for a code, or registered
  // meanwhile).
  static constexpr int64_t kMobileRegistered = 20303;
  static constexpr int64_t kMobileRegisteredMeanwhile = 20304;
  static constexpr const char* kProtocolCatid = "915";

  RegController();
  ~RegController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setRegisterSuccessBlock(std::function<void()> block) override { registerSuccessBlock_ = std::move(block); }
  const std::function<void()>& registerSuccessBlock() const { return registerSuccessBlock_; }

  // Actions of the interface file.
  void didTouchRegBtn(ui::Control* sender);
  void didTouchCodeBtn(ui::Control* sender);
  void didTouchProtocolBtn(ui::Control* sender);
  void didTouchProtocolCententBtn(ui::Control* sender);
  void onDidTouchSubmit() override;
  void onDidTouchCancel() override;

  // The agreement page of an edition; none for an edition outside 1 to 7.
  static std::optional<std::string> protocolSingleId(int32_t appType);

  bool isAgree() const { return isAgree_; }
  const std::shared_ptr<AlertModalView>& alertView() const { return alertView_; }

  // Outlets, set by the interface file.
  std::shared_ptr<ui::TextField> userNameField;
  std::shared_ptr<ui::TextField> codeField;
  std::shared_ptr<ui::TextField> passwordField;
  std::shared_ptr<ui::TextField> pwdCheckField;
  std::shared_ptr<ui::TextField> referrerField;
  std::shared_ptr<ui::Button> regBtn;
  std::shared_ptr<ui::Button> codeBtn;
  std::shared_ptr<ui::Button> protocolBtn;
  std::shared_ptr<ui::Button> protocolContentBtn;
  std::shared_ptr<ui::Label> line;

 private:
  void setup();
  void showLoginOffer(const ResponseModel& response);

  std::function<void()> registerSuccessBlock_;
  std::shared_ptr<AlertModalView> alertView_;
  SmsCodeCountdown countdown_;
  bool isAgree_ = true;
};
