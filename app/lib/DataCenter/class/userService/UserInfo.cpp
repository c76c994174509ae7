#include "lib/DataCenter/class/userService/UserInfo.h"

std::shared_ptr<UserInfo> UserInfo::fromDictionary(const Json& d) {
  auto info = std::make_shared<UserInfo>();
  auto text = [&](const char* key) -> std::optional<std::string> {
    if (!d.is_object() || !d.contains(key) || d[key].is_null()) return std::nullopt;
    return foundation::jsonText(d[key]);
  };
  info->userid = text("userid");
  info->nickname = text("nickname");
  info->auth = text("auth");
  info->mobile = text("mobile");
  info->avatar = text("avatar");
  info->username = text("username");
  info->mobile_checked = foundation::jsonBool(d, "mobile_checked");
  return info;
}
