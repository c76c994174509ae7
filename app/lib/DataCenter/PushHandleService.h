#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

// The process-wide service behind push notifications: it gives the push service the device's tag
// set (by which the back end addresses signed-in users, verified mobile numbers, anonymous users or
// one device), clears the application badge, and hands payloads to the push router.
class PushHandleService {
 public:
  using Router = std::function<void(const Json& payload)>;

  static PushHandleService& sharedInstance();

  // The whole tag set from the session at this moment replaces the previous one.
  void setJPushTags();
  void clearJPushTags();
  // The push service's answer to a tag set: logged, nothing else.
  void tagsAliasCallback(int32_t rescode, const std::set<std::string>& tags, const std::optional<std::string>& alias);
  // Badge 1, then 0: setting 0 alone would not clear the notifications of the notification centre.
  void clearAllBadge();
  // Opens the screen a payload points at. The router that turns payloads into screens installs
  // itself with setRouter(); until it does, a payload is logged and dropped.
  void handRemoteNotification(const Json& payload);
  static void setRouter(Router router);

  // The tag set of the session at this moment.
  static std::set<std::string> currentTags();

 private:
  PushHandleService() = default;
};
