#pragma once

#include "view/common/AlertModalView.h"
#include "view/common/AlertModalViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/user/SmsCodeCountdown.h"

#include "platform/ui/TextInput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ResponseModel;

// Verifies the signed-in user's mobile number with an SMS code ("认证手机号"), or changes a
// verified one ("修改手机号"). A number that belongs to another account is taken over only after
// the user confirms. After a successful verification the screen goes back once and runs the
// opener's completion.
class UserEditMobileController : public BaseViewController, public AlertModalViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "UserEditMobileController";
  static constexpr const char* kSubmitButtonTitle = "提交";
  // The server's answer for a number verified by another account.
  static constexpr int64_t kMobileOfAnotherAccount = 20902;

  UserEditMobileController();
  ~UserEditMobileController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setEditSuccessBlock(std::function<void()> block) { editSuccessBlock_ = std::move(block); }
  const std::function<void()>& editSuccessBlock() const { return editSuccessBlock_; }

  void didTouchCodeBtn(ui::Control* sender);
  void didTouchSubmitBtn(ui::Control* sender);
  void onDidTouchSubmit() override;
  void onDidTouchCancel() override;
  // The answer to a verification request.
  void handleCertifyReply(const ResponseModel& response);

  const std::string& typeString() const { return typeString_; }
  bool isContinue() const { return isContinue_; }
  const std::shared_ptr<AlertModalView>& alertView() const { return alertView_; }

  std::shared_ptr<ui::TextField> mobileField;
  std::shared_ptr<ui::TextField> codeField;
  std::shared_ptr<ui::TextField> passwordField;
  std::shared_ptr<ui::Button> submitBtn;
  std::shared_ptr<ui::Button> codeBtn;

 private:
  std::function<void()> editSuccessBlock_;
  std::shared_ptr<AlertModalView> alertView_;
  SmsCodeCountdown countdown_;
  std::string typeString_;
  bool isContinue_ = false;
};
