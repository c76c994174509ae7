#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {
class Window;
}

// The process-wide push service: gives the push service the device's tag set (by which the
// station's back end addresses signed-in users, verified numbers, anonymous users or one device),
// clears the badge, and turns a push payload ({"type", "value"}) into a screen.
//
// A routed screen is shown at a later turn of the main queue, without animation: pushed onto the
// navigation controller of the screen in front, or presented from it inside a new pan-back
// navigation controller when it has none. A screen routed during start-up, before the side-menu
// shell has replaced the bare main screen and the start-up view has gone, is kept and shown then:
// shown earlier, it would go with the main screen it was shown on. Main thread only.
class PushHandleService {
 public:
  static constexpr const char* kUnsupportedText = "当前版本不支持该跳转类型，请升级到最新版本!";
  static constexpr size_t kMaxDeviceTagLength = 40;

  static PushHandleService& sharedInstance();

  // The tag set of the session at this moment: "userid_<id>", "mobile_checked_<0|1>" and "login_1"
  // when signed in, "login_0" when not, and always "deveiceid_<device identifier>" (cut to 40
  // characters).
  std::set<std::string> jPushTags() const;
  // Hands the tag set to the push service; it replaces the previous one.
  void setJPushTags();
  void clearJPushTags();
  // The push service's answer to a tag set: logged.
  void tagsAliasCallback(int32_t resultCode, const std::set<std::string>& tags,
                         const std::optional<std::string>& alias);
  // The badge goes to 1 and then to 0, which also clears the delivered notifications.
  void clearAllBadge();
  // Routes a push payload by its type; unknown types, and too few parameters where the type needs
  // them, tell the user this version cannot open it.
  void handRemoteNotification(const Json& payload);

  // Whether start-up is over for routed screens: the application's side-menu shell is the
  // window's root and the start-up view has gone (always, without the application's delegate).
  static bool isMainScreenInPlace();
  // Routed screens kept until start-up is over.
  size_t heldScreenCount() const { return held_.size(); }

 private:
  PushHandleService() = default;
  // Shows a screen the way the router does, at a later turn of the main queue.
  static void showScreen(const ui::ViewControllerRef& screen);
  void hold(const ui::ViewControllerRef& screen);
  void releaseHeld();

  std::vector<ui::ViewControllerRef> held_;
  // The window the held screens wait for; a new launch's window drops them.
  std::weak_ptr<ui::Window> heldFor_;
};
