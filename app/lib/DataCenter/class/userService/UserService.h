#pragma once

#include "lib/DataCenter/class/userService/UserInfo.h"
#include "platform/foundation/Json.h"

#include <memory>
#include <optional>
#include <string>

// The process-wide session store. (Least form: the keychain-backed store and the account actions
// replace it.)
class UserService {
 public:
  static UserService& sharedInstance();

  std::shared_ptr<UserInfo> userInfo();
  bool isLogin();
  std::optional<std::string> auth();
  void saveUserInfo(const Json& dictionary);
  void removeUserInfo();
  const std::string& deviceToken() const { return deviceToken_; }
  void setDeviceToken(const std::string& token) { deviceToken_ = token; }

 private:
  std::shared_ptr<UserInfo> userInfo_;
  std::string deviceToken_;
};
