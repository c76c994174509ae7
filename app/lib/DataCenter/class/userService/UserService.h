#pragma once

#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "platform/foundation/Json.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The process-wide session store: the signed-in user, kept as a JSON record in the keychain from
// which the next start restores the session; the last login name; the push device token. The
// account actions send through the store's own request-layer instance on the user host.
class UserService {
 public:
  static UserService& sharedInstance();
  // Makes the shared instance anew from what is stored, as the next start of the process would.
  static void reloadSharedInstance();

  // The keychain service both items live under.
  static constexpr const char* kKeychainService = "com.tolvekasp.tvapp.session";

  // The base address of the user host ("v2/api/" already appended by the caller).
  void setHostName(std::optional<std::string> hostName) { netService_.setHostName(std::move(hostName)); }
  NetService& netService() { return netService_; }

  // The held user, loaded from the stored record when none is held; null when there is none.
  std::shared_ptr<UserInfo> userInfo();
  // True exactly when a user is held; never reads the keychain.
  bool isLogin();
  // The held user's login token, loading the user first when none is held.
  std::optional<std::string> auth();

  // The stored record; an empty dictionary when there is none or it is not a JSON object.
  Json userInfoDic();
  // Writes the record (null values removed). The held user is not changed.
  void saveUserInfo(const Json& dictionary);
  // Signs out locally: the held user, the record and every cookie go.
  void removeUserInfo();

  void savePlaintextUsername(const std::string& username);
  std::optional<std::string> getPlaintextUsername();

  const std::string& deviceToken() const { return deviceToken_; }
  void setDeviceToken(const std::string& token) { deviceToken_ = token; }

 private:
  UserService();
  static std::string recordAccount();

  std::recursive_mutex mutex_;  // the blocking request path may ask for the token off the main thread
  std::shared_ptr<UserInfo> userInfo_;
  NetService netService_;
  std::string deviceToken_;
};
