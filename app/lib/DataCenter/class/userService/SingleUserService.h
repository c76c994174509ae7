#pragma once

#include "platform/ui/Alert.h"

#include <cstdint>
#include <functional>
#include <memory>

// The kicked-off session handler: the servers answer 20004 or 10003 when the account has meanwhile
// signed in on another device. The handler tells the user with the logged-in-elsewhere alert and,
// when the alert goes, resends the push tags, ends the local session, sends the push tags of the
// signed-out device, opens the login screen on request and tells the screens that the session
// changed.
//
// One alert at a time: replies that arrive while it is up add nothing, so the session is ended
// once and at most one login screen opens.
class SingleUserService : public ui::AlertViewDelegate {
 public:
  static constexpr const char* kLoginInterfaceFile = "LoginController";

  static SingleUserService& sharedInstance();

  // True exactly for the two reserved codes.
  static bool isPushedOff(int64_t code) { return code == 20004 || code == 10003; }
  // Puts up the logged-in-elsewhere alert (unless one is up already) and returns at once.
  void handPushedOff();
  // The alert's dismissal: the logout steps.
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int64_t buttonIndex) override;

  // The alert on screen, if any.
  std::shared_ptr<ui::AlertView> currentAlert() const { return alert_.lock(); }

  // Re-sends the push tags built from the session; installed by the push service, which the
  // handler must not depend on. Nothing is sent while none is installed.
  void setResendPushTags(std::function<void()> action) { resendPushTags_ = std::move(action); }
  // Replaces the whole handling (the request-layer tests observe the call with it); none by default.
  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  SingleUserService();
  void openLoginScreen();

  std::shared_ptr<ui::AlertViewDelegate> self_;  // the alert holds its delegate weakly
  std::weak_ptr<ui::AlertView> alert_;
  std::function<void()> resendPushTags_;
  std::function<void()> handler_;
};
