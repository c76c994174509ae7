#include "lib/DataCenter/PushHandleService.h"

#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/services/PushClient.h"
#include "platform/ui/Application.h"

#include <cstdio>

namespace {

// The push service refuses longer tags.
constexpr size_t kMaxTagLength = 40;

PushHandleService::Router& router() {
  static PushHandleService::Router r;
  return r;
}

}  // namespace

PushHandleService& PushHandleService::sharedInstance() {
  static PushHandleService* instance = new PushHandleService();  // lives for the process
  return *instance;
}

std::set<std::string> PushHandleService::currentTags() {
  std::set<std::string> tags;
  auto& users = UserService::sharedInstance();
  auto info = users.isLogin() ? users.userInfo() : nullptr;
  if (info) {
    tags.insert(std::string("userid_") + info->userid.value_or(""));
    tags.insert(std::string("mobile_checked_") + (info->mobile_checked ? "1" : "0"));
    tags.insert("login_1");
  } else {
    tags.insert("login_0");
  }
  std::string device = "deveiceid_" + device::Device::current().vendorIdentifier();
  if (foundation::utf16Length(device) > kMaxTagLength) device = foundation::utf16Substring(device, 0, kMaxTagLength);
  tags.insert(device);
  return tags;
}

void PushHandleService::setJPushTags() {
  services::PushClient::shared().setTags(currentTags(), [](int code, const std::set<std::string>& tags,
                                                           const std::optional<std::string>& alias) {
    PushHandleService::sharedInstance().tagsAliasCallback(code, tags, alias);
  });
}

void PushHandleService::clearJPushTags() {
  services::PushClient::shared().setTags({}, [](int code, const std::set<std::string>& tags,
                                                const std::optional<std::string>& alias) {
    PushHandleService::sharedInstance().tagsAliasCallback(code, tags, alias);
  });
}

void PushHandleService::tagsAliasCallback(int32_t rescode, const std::set<std::string>& tags,
                                          const std::optional<std::string>& alias) {
  std::string list;
  for (const auto& tag : tags) list += (list.empty() ? "" : ", ") + tag;
  char code[16];
  std::snprintf(code, sizeof code, "%d", rescode);
  foundation::log::console(std::string("极光设置tags响应--rescode: ") + code + ", \ntags: {(" + list +
                           ")}, \nalias: " + alias.value_or("(null)") + "\n");
}

void PushHandleService::clearAllBadge() {
  auto& app = ui::Application::sharedApplication();
  app.setApplicationIconBadgeNumber(1);
  app.setApplicationIconBadgeNumber(0);
}

void PushHandleService::handRemoteNotification(const Json& payload) {
  if (router()) {
    router()(payload);
    return;
  }
  foundation::log::info(std::string("push not routed (no router installed): ") + foundation::toCompactJson(payload));
}

void PushHandleService::setRouter(Router r) { router() = std::move(r); }
