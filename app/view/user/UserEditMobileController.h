#pragma once

#include "view/common/StandInController.h"

#include <functional>
#include <memory>
#include <string>

// The mobile-number verification screen. After a successful verification it shows the server's
// message, tells the application the user changed, goes back and runs the opener's completion.
class UserEditMobileController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "UserEditMobileController";
  static constexpr const char* kSubmitButtonTitle = "提交";

  UserEditMobileController();
  ~UserEditMobileController() override;
  void viewDidLoad() override;

  void setEditSuccessBlock(std::function<void()> block);
  const std::function<void()>& editSuccessBlock() const { return editSuccessBlock_; }

  // The submit button: completes the verification when the signed-in user's number is verified.
  void submitBtnPre(ui::Control* sender);
  // The steps after a successful verification, with the server's message.
  void editSucceeded(const std::string& message);

 private:
  std::function<void()> editSuccessBlock_;
  std::shared_ptr<ui::Button> submitBtn_;
};
