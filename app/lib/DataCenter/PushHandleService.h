#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/LazyService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class UserService;

// What a push payload asks the screens for: its type with the value's parts, or, for a type this
// version cannot open or a value with too few parts, only that.
struct PushJump {
  std::string type;
  std::string value;
  // The value split at ";;" (one empty part for an empty value).
  std::vector<std::string> parts;
};

// The application's push service: gives the push service the device's tag set (by which the
// station's back end addresses signed-in users, verified numbers, anonymous users or one device),
// clears the badge, and reads a push payload ({"type", "value"}). What the payload asks for goes
// to the jump handler, the screen side's one jump dispatcher, which the composition root installs.
// Main thread only.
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
  // The badge is the application's, on the screen side, which installs the setter (the composition
  // root); without one the badge is left alone.
  using BadgeSetter = std::function<void(int64_t number)>;
  void setBadgeSetter(BadgeSetter setter) { badgeSetter_ = std::move(setter); }
  bool setsBadge() const { return bool(badgeSetter_); }
  // Reads a push payload (its type and value, each a text or nothing) and hands the jump to the
  // jump handler, which knows what each type opens and what it needs (the jump dispatcher's link
  // table): unknown types, and too few parameters where the type needs them, tell the user this
  // version cannot open it; a type whose value is missing where it needs one asks for nothing.
  void handRemoteNotification(const Json& payload);

  using JumpHandler = std::function<void(const PushJump& jump)>;
  // The screen side's dispatcher; none removes it (a jump then is only logged).
  void setJumpHandler(JumpHandler handler) { jumpHandler_ = std::move(handler); }
  bool handsJumps() const { return bool(jumpHandler_); }

 private:
  friend class DataServices;
  // The session store whose user the tags name.
  explicit PushHandleService(foundation::LazyService<UserService> users) : users_(std::move(users)) {}
  void sendTags(std::set<std::string> tags);

  foundation::LazyService<UserService> users_;
  JumpHandler jumpHandler_;
  BadgeSetter badgeSetter_;
};
