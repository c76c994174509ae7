#include "lib/DataCenter/class/userService/UserService.h"

UserService& UserService::sharedInstance() {
  static UserService instance;
  return instance;
}

std::shared_ptr<UserInfo> UserService::userInfo() { return userInfo_; }
bool UserService::isLogin() { return userInfo_ != nullptr; }
std::optional<std::string> UserService::auth() { return userInfo_ ? userInfo_->auth : std::nullopt; }
void UserService::saveUserInfo(const Json& dictionary) { userInfo_ = UserInfo::fromDictionary(dictionary); }
void UserService::removeUserInfo() { userInfo_.reset(); }
