#pragma once

#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "platform/ui/Alert.h"

#include <cstdint>
#include <memory>

// The screen side of a kicked-off session: the logged-in-elsewhere alert, then the login screen or
// the sign-out confirmation; and the offer to sign in again after the servers forgot the session.
//
// One alert at a time: replies that arrive while it is up add nothing, so the session is ended
// once and at most one login screen opens.
class PushedOffAlert : public SingleUserServiceDelegate,
                       public ui::AlertViewDelegate,
                       public std::enable_shared_from_this<PushedOffAlert> {
 public:
  static constexpr const char* kMessage = "你的账号已在其他设备上登录";
  static constexpr const char* kSignedOutText = "退出登录成功";
  static constexpr const char* kForgottenMessage = "登录已失效，请重新登录";

  void askPushedOff() override;
  void pushedOffSignedOut(bool logInAgain) override;
  void offerLoginAgain() override;
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int64_t buttonIndex) override;

  // The alert on screen, if any.
  std::shared_ptr<ui::AlertView> currentAlert() const { return alert_.lock(); }

 private:
  // By its interface-file name, on the navigation controller of the screen in front, or presented
  // from it inside a pan-back navigation controller when it has none.
  static void openLoginScreen();

  // Answers the offer to sign in again.
  class LoginOffer : public ui::AlertViewDelegate {
   public:
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int64_t buttonIndex) override;
  };

  std::weak_ptr<ui::AlertView> alert_;
  std::weak_ptr<ui::AlertView> offer_;
  std::shared_ptr<LoginOffer> offerDelegate_ = std::make_shared<LoginOffer>();
};
