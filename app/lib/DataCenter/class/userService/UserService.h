#pragma once

#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/LazyService.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

class ConfigService;

// The application's session store: the signed-in user, kept as a JSON record in the keychain from
// which the next start restores the session; the last login name; the push device token. The
// account actions send through the store's own request-layer instance on the user host.
//
// Main thread only (asserted in debug builds): the request layer asks for the token on the thread
// that sends, which for the blocking requests too is the main thread, so nothing here is locked.
class UserService {
 public:
  // The application object's session store, read from what is stored when it is first asked for.
  static UserService& sharedInstance();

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
  // Writes the record (null values removed). The held user is not changed. False when the keychain
  // could not take it (a full or read-only disk): the record is held for this run all the same
  // (userInfoDic() answers it), and the keychain keeps what it had.
  bool saveUserInfo(const Json& dictionary);
  // Whether the record of this run is one the keychain did not take (the next start will not find it).
  bool isRecordUnsaved() const { return unsavedRecord_.has_value(); }
  // Signs out locally: the held user, the record and every cookie go. False when the keychain could
  // not take the removal (a full or read-only disk): the session is over for this run all the same
  // (the kept record is not read back), and the next start removes the record.
  bool removeUserInfo();
  // Said when a sign-out could not be saved.
  static constexpr const char* kSignOutNotSavedText =
      "存储空间不足或无法写入，注销登录未能保存；本次已退出登录，下次启动时将完成注销。";
  // Said instead of the success of a sign-in whose session could not be saved.
  static constexpr const char* kSignInNotSavedText =
      "登录成功，但存储空间不足或无法写入，登录信息未能保存；本次已登录，下次启动时需要重新登录。";
  // The user defaults key that marks a sign-out the keychain did not take.
  static constexpr const char* kUnsavedSignOutKey = "signOutNotSaved";

  // Whether this run found the session record unreadable (text that is no JSON object): it was
  // kept aside beside the keychain and removed, and nobody is signed in.
  bool startedFromDamagedRecord() const { return damagedRecord_; }

  void savePlaintextUsername(const std::string& username);
  std::optional<std::string> getPlaintextUsername();

  const std::string& deviceToken() const { return deviceToken_; }
  void setDeviceToken(const std::string& token) { deviceToken_ = token; }

  // The account actions. Each answers once, on the main run loop: the success completion with the
  // reply envelope whatever its code (the screens show `message` when it is not 0), the error
  // completion with the text of a transport failure. Credentials travel only scrambled.
  using ResponseBlock = NetService::ResponseBlock;
  using ErrorBlock = NetService::ErrorBlock;

  void getRegisterLicense(ResponseBlock success, ErrorBlock errorBlock);
  void getRegCode(const std::string& mobile, bool isContinue, const std::string& typeState, ResponseBlock success,
                  ErrorBlock errorBlock);
  void userRegister(const std::string& mobile, const std::string& code, const std::string& password,
                    const std::string& referrer, bool isContinue, ResponseBlock success, ErrorBlock errorBlock);
  // On code 0 with a user dictionary: stores it and loads the user.
  void login(const std::string& username, const std::string& password, const std::string& code, ResponseBlock success,
             ErrorBlock errorBlock);
  // The picture code for a login; the user name is one path segment, escaped.
  void getLoginCode(const std::string& username, ResponseBlock success, ErrorBlock errorBlock);
  void forgetPassword(const std::string& mobile, const std::string& password, const std::string& code,
                      ResponseBlock success, ErrorBlock errorBlock);
  void forgetPasswordCode(const std::string& mobile, ResponseBlock success, ErrorBlock errorBlock);
  // Replaces the record and the held user by the server's; loads the held user first, and answers
  // with an error when no user is signed in.
  void profile(ResponseBlock success, ErrorBlock errorBlock);
  // Uploads the picture, then refreshes the profile so the stored user gets the new avatar; a
  // failed refresh is reported as the outcome.
  void uploadAvatar(const std::string& jpegData, ResponseBlock success, ErrorBlock errorBlock);
  void deleteAvatar(ResponseBlock success, ErrorBlock errorBlock);
  void profileEdit(const std::string& nickname, const std::string& realname, ResponseBlock success,
                   ErrorBlock errorBlock);
  void certifyMobile(const std::string& mobile, bool isContinue, const std::string& code, const std::string& typeState,
                     ResponseBlock success, ErrorBlock errorBlock);
  void certifyEmailCode(const std::string& email, bool isContinue, ResponseBlock success, ErrorBlock errorBlock);
  void certifyEmail(const std::string& email, bool isContinue, const std::string& code, ResponseBlock success,
                    ErrorBlock errorBlock);
  void changeUsername(const std::string& username, const std::string& password, ResponseBlock success,
                      ErrorBlock errorBlock);
  void changePassword(const std::string& password, const std::string& oldPassword, ResponseBlock success,
                      ErrorBlock errorBlock);
  void addAddress(const std::string& name, const std::string& districtid, const std::string& address,
                  const std::string& postcode, const std::string& mobile, bool is_default, ResponseBlock success,
                  ErrorBlock errorBlock);
  void editAddress(const std::string& id, const std::string& name, const std::string& districtid,
                   const std::string& address, const std::string& postcode, bool is_default, ResponseBlock success,
                   ErrorBlock errorBlock);
  void setDefaultAddress(const std::string& id, ResponseBlock success, ErrorBlock errorBlock);
  void getAllAddress(ResponseBlock success, ErrorBlock errorBlock);
  void deleteAddress(const std::string& id, ResponseBlock success, ErrorBlock errorBlock);

  // The login scramble of texts joined by tabs, with the configuration's login key.
  std::string scramble(std::initializer_list<std::string> texts) const;

 private:
  friend class DataServices;
  // The configuration names the login key.
  UserService(foundation::LazyService<ConfigService> config, RequestContext& requests);
  static std::string recordAccount();
  enum class Reader { Plain, Model, ModelArray };
  struct LogLines {
    const char* start;
    const char* received;
    const char* failed;
  };
  // Sends one action: logs, sends through the own request layer, logs the end, applies `onCode0`
  // to a code-0 reply, then answers.
  void send(const LogLines& lines, const Json& parameters, const std::string& action, const char* method, Reader reader,
            ModelClass modelClass, std::function<void(const ResponseModel&)> onCode0, ResponseBlock success,
            ErrorBlock errorBlock);
  // Whether a session with a login token exists; replies that change the record apply only then.
  // `what` names the change in the log line when there is none.
  bool hasSessionToken(const char* what);
  // Reads the record, copies the present, non-null keys of `from` into it and writes it back; does
  // nothing once the session has ended.
  void updateRecord(const Json& from, std::initializer_list<const char*> keys, bool rebuildHeldUser,
                    bool onlyNonEmptyTexts = false);
  void rebuildHeldUser(const Json& record);
  // Removes the record from the keychain; on failure the sign-out stands for this run and is
  // marked for the next start.
  bool forgetRecord();

  foundation::LazyService<ConfigService> config_;
  std::shared_ptr<UserInfo> userInfo_;
  // A sign-out whose removal the keychain did not take: the record still there belongs to nobody.
  bool signedOutUnsaved_ = false;
  // The record of this run where the keychain did not take it.
  std::optional<Json> unsavedRecord_;
  bool damagedRecord_ = false;
  NetService netService_;
  std::string deviceToken_;
};
