#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieJar.h"
#include "platform/store/Keychain.h"

namespace {
std::mutex g_sharedMutex;
std::unique_ptr<UserService> g_shared;
}  // namespace

UserService& UserService::sharedInstance() {
  std::lock_guard lock(g_sharedMutex);
  if (!g_shared) g_shared.reset(new UserService());
  return *g_shared;
}

void UserService::reloadSharedInstance() {
  std::unique_ptr<UserService> fresh(new UserService());
  std::lock_guard lock(g_sharedMutex);
  g_shared = std::move(fresh);
}

UserService::UserService() {
  userInfo();
  // The first start of an installation drops a record an earlier installation left in the keychain.
  auto& defaults = foundation::UserDefaults::standard();
  if (!defaults.boolForKey("isInstall")) {
    removeUserInfo();
    defaults.setBool("isInstall", true);
    defaults.synchronize();
  }
}

std::string UserService::recordAccount() {
  return foundation::Bundle::main().infoString("CFBundleIdentifier").value_or("");
}

std::shared_ptr<UserInfo> UserService::userInfo() {
  std::lock_guard lock(mutex_);
  if (userInfo_) return userInfo_;
  Json record = userInfoDic();
  if (!record.empty()) userInfo_ = UserInfo::fromDictionary(record);
  return userInfo_;
}

bool UserService::isLogin() {
  std::lock_guard lock(mutex_);
  return userInfo_ != nullptr;
}

std::optional<std::string> UserService::auth() {
  std::lock_guard lock(mutex_);
  auto user = userInfo();
  return user ? user->auth : std::nullopt;
}

Json UserService::userInfoDic() {
  auto text = store::Keychain::shared().password(kKeychainService, recordAccount());
  if (!text || text->empty()) return Json::object();
  auto parsed = foundation::parseJson(*text);
  if (!parsed || !parsed->is_object()) {
    foundation::log::error("the stored user record is not a JSON object; no user is loaded");
    return Json::object();
  }
  return *parsed;
}

void UserService::saveUserInfo(const Json& dictionary) {
  Json copy = Json::object();
  if (dictionary.is_object())
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
      if (!it.value().is_null()) copy[it.key()] = it.value();
  (void)store::Keychain::shared().setPassword(kKeychainService, recordAccount(), foundation::toPrettyJson(copy));
}

void UserService::removeUserInfo() {
  {
    std::lock_guard lock(mutex_);
    userInfo_.reset();
  }
  (void)store::Keychain::shared().remove(kKeychainService, recordAccount());
  net::CookieJar::shared().clear();
}

void UserService::savePlaintextUsername(const std::string& username) {
  (void)store::Keychain::shared().setPassword(kKeychainService, recordAccount() + "_storePlaintextUsername", username);
}

std::optional<std::string> UserService::getPlaintextUsername() {
  return store::Keychain::shared().password(kKeychainService, recordAccount() + "_storePlaintextUsername");
}
