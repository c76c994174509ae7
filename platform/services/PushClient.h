#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/WeakRef.h"

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace services {

// The push service (a stand-in): it keeps what the application registers and hands it, and lets
// tests and the shell play the service's side (the answer to a tag set). Main thread only.
class PushClient {
 public:
  // Notification types, combined as a bit set (badge | sound | alert = 7).
  enum Type : int { Badge = 1, Sound = 2, Alert = 4 };
  // Result code of a tag set that the service applied.
  static constexpr int kTagsApplied = 0;

  using TagsCallback =
      std::function<void(int resultCode, const std::set<std::string>& tags, const std::optional<std::string>& alias)>;

  static PushClient& shared();

  // Registration for the notification types (no categories).
  void registerForRemoteNotificationTypes(int types) { registeredTypes_ = types; }
  void setup(Json launchOptions, std::string appKey, std::string channel, bool production);
  // The device token the platform delivered, as raw bytes.
  void registerDeviceToken(std::string token) { deviceToken_ = std::move(token); }
  // A remote notification the application received. Only the last few payloads are kept.
  void handleRemoteNotification(Json payload);
  // Replaces the device's whole tag set. The callback gets the service's answer once, at a later
  // turn of the main run loop; a refused set leaves the previous one in place.
  void setTags(std::set<std::string> tags, TagsCallback callback);

  // What the service was given.
  std::optional<int> registeredTypesForTesting() const { return registeredTypes_; }
  bool isSetUpForTesting() const { return setUp_; }
  const Json& launchOptions() const { return launchOptions_; }
  const std::string& appKey() const { return appKey_; }
  const std::string& channel() const { return channel_; }
  bool isProductionForTesting() const { return production_; }
  const std::optional<std::string>& deviceToken() const { return deviceToken_; }
  // The last kReceivedKept payloads received, oldest first, and how many arrived in all.
  static constexpr size_t kReceivedKept = 8;
  const std::deque<Json>& receivedNotificationsForTesting() const { return received_; }
  size_t receivedCountForTesting() const { return receivedCount_; }
  // The tag set the service holds (the last one it applied), and every set asked for, in order.
  const std::set<std::string>& tags() const { return tags_; }
  const std::vector<std::set<std::string>>& tagRequestsForTesting() const { return tagRequests_; }

  // The service's side: the result code of the tag sets that follow (kTagsApplied by default).
  void setTagsResultCodeForTesting(int code) { tagsResultCode_ = code; }

 private:
  PushClient() = default;

  std::optional<int> registeredTypes_;
  bool setUp_ = false;
  Json launchOptions_;
  std::string appKey_, channel_;
  bool production_ = false;
  std::optional<std::string> deviceToken_;
  // A stand-in has no use for every payload of a long run; the recent ones serve the shell and tests.
  std::deque<Json> received_;
  size_t receivedCount_ = 0;
  std::set<std::string> tags_;
  std::vector<std::set<std::string>> tagRequests_;
  int tagsResultCode_ = kTagsApplied;
  // Tag answers on their way hold it weakly: one that comes after the end is dropped.
  foundation::AliveToken<PushClient> alive_{this};
};

}  // namespace services
