#pragma once

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The signed-in user's record. Fields carry the server's key names.
// (Least form: the request layer's model mapping replaces the construction.)
class UserInfo {
 public:
  static std::shared_ptr<UserInfo> fromDictionary(const Json& dictionary);

  std::optional<std::string> userid;
  std::optional<std::string> nickname;
  std::optional<std::string> auth;
  std::optional<std::string> mobile;
  std::optional<std::string> avatar;
  std::optional<std::string> username;
  bool mobile_checked = false;
};
