/*
 * Builds the device's tag set from the session, hands it to the push client and logs the answer,
 * clears the badge, and turns a push payload into a jump. Setting and clearing the tags share one
 * sending path. The badge setter and the jump handler are installed from outside, and each is
 * checked before it is called.
 */
#include "lib/DataCenter/PushHandleService.h"

#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Text.h"
#include "platform/services/PushClient.h"

#include <vector>

std::set<std::string> PushHandleService::jPushTags() const {
  std::set<std::string> tags;
  auto& users = *users_;
  // A session that reports a login but yields no user counts as signed out here, so it gets
  // login_0.
  auto user = users.isLogin() ? users.userInfo() : nullptr;
  if (user) {
    tags.insert("userid_" + user->userid.value_or(""));
    tags.insert(std::string("mobile_checked_") + (user->mobile_checked ? "1" : "0"));
    tags.insert("login_1");
  } else {
    tags.insert("login_0");
  }
  std::string deviceTag = "deveiceid_" + device::Device::current().vendorIdentifier();
  // The prefix takes 10 of the 40 characters, so a 36-character identifier keeps only its first
  // 30.
  if (deviceTag.size() > kMaxDeviceTagLength) deviceTag.resize(kMaxDeviceTagLength);
  tags.insert(deviceTag);
  return tags;
}

void PushHandleService::setJPushTags() { sendTags(jPushTags()); }

void PushHandleService::clearJPushTags() { sendTags({}); }

void PushHandleService::sendTags(std::set<std::string> tags) {
  // The push service's answer reaches this service while the application object that asked
  // stands, and nothing after: not the service of a later one.
  services::PushClient::shared().setTags(
      std::move(tags), [this, tie = foundation::ServiceHost::tie()](int code, const std::set<std::string>& answered,
                                                                    const std::optional<std::string>& alias) {
        if (tie.holds()) tagsAliasCallback(code, answered, alias);
      });
}

void PushHandleService::tagsAliasCallback(int32_t resultCode, const std::set<std::string>& tags,
                                          const std::optional<std::string>& alias) {
  std::string list = "(";
  // The opening bracket already makes the size 1, so the first tag gets no separator: tags a and b
  // read "(a, b)", an empty set "()".
  for (const auto& tag : tags) list += (list.size() > 1 ? ", " : "") + tag;
  list += ")";
  foundation::log::console("极光设置tags响应--rescode: " + std::to_string(resultCode) + ", \ntags: " + list +
                           ", \nalias: " + alias.value_or("(null)") + "\n");
}

void PushHandleService::clearAllBadge() {
  if (!badgeSetter_) return;
  badgeSetter_(1);
  badgeSetter_(0);
}

void PushHandleService::handRemoteNotification(const Json& payload) {
  auto entry = [&](const char* key) -> std::optional<std::string> {
    if (!payload.is_object()) return std::nullopt;
    auto it = payload.find(key);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  PushJump jump;
  // A payload that is not an object, or a field that is not a text, gives "" here, and the jump
  // still goes on to the handler. A value "a;;b" gives the parts a and b.
  jump.type = entry("type").value_or("");
  jump.value = entry("value").value_or("");
  jump.parts = foundation::split(jump.value, ";;");
  if (!jumpHandler_) {
    foundation::log::error("push: no jump handler for the type \"" + jump.type + "\"");
    return;
  }
  jumpHandler_(jump);
}
