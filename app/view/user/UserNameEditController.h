#pragma once

#include "view/common/AlertModalView.h"
#include "view/common/AlertModalViewDelegate.h"
#include "view/common/BaseViewController.h"

#include "platform/ui/TextInput.h"

#include <memory>

// Sets a new user name, which the server allows only once; the user confirms the name in a dialog
// titled with it before anything is sent.
class UserNameEditController : public BaseViewController, public AlertModalViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "UserNameEditController";
  static constexpr const char* kTitle = "修改用户名";
  static constexpr const char* kFinishTitle = "完成";
  static constexpr const char* kConfirmContent = "你确定使用这个用户名?\n用户名只能设置一次";
  // Lengths in UTF-16 units, as the phone counts characters.
  static constexpr size_t kMinLength = 4;
  static constexpr size_t kMaxLength = 20;

  UserNameEditController();
  ~UserNameEditController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void didTouchFinishBtn();
  void onDidTouchSubmit() override;
  void onDidTouchCancel() override;

  const std::shared_ptr<AlertModalView>& alertView() const { return alertView_; }
  const std::shared_ptr<ui::Button>& finishBtn() const { return finishBtn_; }

  std::shared_ptr<ui::TextField> userNameField;
  std::shared_ptr<ui::TextField> passwordField;

 private:
  void setupNav();

  std::shared_ptr<AlertModalView> alertView_;
  std::shared_ptr<ui::Button> finishBtn_;
};
