#pragma once

#include "lib/DataCenter/class/netService/RequestSession.h"

#include "platform/foundation/LazyService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class UserNotice;
class UserService;

// The screen side of a kicked-off session, installed by the composition root.
class SingleUserServiceDelegate {
 public:
  virtual ~SingleUserServiceDelegate() = default;
  // Asks the user about the session that was signed in elsewhere, unless the question is up
  // already (replies that arrive meanwhile are the same news); the answer comes back through
  // SingleUserService::pushedOffAnswered().
  virtual void askPushedOff() = 0;
  // The local session has ended: the login screen opens (logInAgain) or the sign-out is confirmed.
  virtual void pushedOffSignedOut(bool logInAgain) = 0;
  // The local session has ended because the servers forgot it: offer to sign in again; the login
  // screen opens only when the user takes the offer.
  virtual void offerLoginAgain() {}
};

// The kicked-off session handler: the servers answer 20004 or 10003 when the account has meanwhile
// signed in on another device; the request layer tells its session, which the composition root wires
// to handPushedOff(). The handler has the user asked (its delegate shows the
// logged-in-elsewhere alert) and, on the answer, resends the push tags, ends the local session,
// sends the push tags of the signed-out device, has the login screen opened on request and tells
// the screens that the session changed.
class SingleUserService {
 public:
  static SingleUserService& sharedInstance();

  // True exactly for the two reserved codes (the request layer's rule).
  static bool isPushedOff(int64_t code) { return RequestSession::isEndedElsewhere(code); }
  // Has the user asked (see the delegate) and returns at once.
  void handPushedOff();
  // The user's answer, by the alert's button: the logout steps; button 1 signs in again, button 0
  // only signs out.
  void pushedOffAnswered(int64_t buttonIndex);
  // The servers answered "请先登录" to the session's own token: they no longer know it. Unlike a
  // session taken over elsewhere there is nothing to ask first (every request of it is refused
  // already), so the local session ends at once as on logout (the push tags, the sign-out, the
  // notifications) and the delegate offers the login. Ending it at once makes it happen once: the
  // replies still on their way find nobody signed in. Nothing happens while nobody is.
  void sessionForgotten();

  const std::shared_ptr<SingleUserServiceDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<SingleUserServiceDelegate> delegate) { delegate_ = std::move(delegate); }

  // Re-sends the push tags built from the session; installed by the push service, which the
  // handler must not depend on. Nothing is sent while none is installed.
  void setResendPushTags(std::function<void()> action) { resendPushTags_ = std::move(action); }
  bool resendsPushTags() const { return bool(resendPushTags_); }
  // Replaces the whole handling (the request-layer tests observe the call with it); none by default.
  void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  friend class DataServices;
  // The session store it ends a session in, and where it tells the user a sign-out was not saved.
  SingleUserService(foundation::LazyService<UserService> users, const UserNotice& notices)
      : users_(std::move(users)), notices_(notices) {}

  foundation::LazyService<UserService> users_;
  const UserNotice& notices_;

  std::shared_ptr<SingleUserServiceDelegate> delegate_;
  std::function<void()> resendPushTags_;
  std::function<void()> handler_;
};
