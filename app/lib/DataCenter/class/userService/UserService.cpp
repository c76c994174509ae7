/*
 * Keeps the signed-in user's record in the keychain, holds a model built from it in memory, and
 * sends the account requests that change it. An action goes through send() to the network layer;
 * on code 0 its hook updates the record first, then the caller's block hears the reply. What
 * counts as signed in rests on four members together: userInfo_ is the model, unsavedRecord_ a
 * record the keychain refused, signedOutUnsaved_ a removal it refused, and damagedRecord_ limits
 * the handling of an unreadable record to once a run. The record, session and sending methods
 * check for the main thread.
 */
#include "lib/DataCenter/class/userService/UserService.h"

#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/models/user/AddressModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieJar.h"
#include "platform/store/Keychain.h"

// The order matters: a pending sign-out is finished first, then the record is loaded, then the
// first-start check may drop it again. If the pending removal fails once more, forgetRecord() sets
// signedOutUnsaved_ and the load below finds nobody.
UserService::UserService(foundation::LazyService<ConfigService> config, RequestContext& requests)
    : config_(std::move(config)), netService_(requests) {
  // A sign-out the disk did not take last time is finished before the kept record could sign the
  // user in again.
  if (foundation::UserDefaults::standard().boolForKey(kUnsavedSignOutKey)) {
    if (forgetRecord()) foundation::log::info("the sign-out of the last run is finished now");
  }
  // Called for its effect: isLogin() looks at userInfo_ without loading anything, so a kept
  // session would otherwise count as signed out until something asked for the user.
  userInfo();
  // The first start of an installation drops a record an earlier installation left in the keychain.
  // Settings that had to start empty because their file was damaged are no first start: the session
  // in the keychain stays.
  auto& defaults = foundation::UserDefaults::standard();
  // A mark of another type than yes or no is a damaged file too (kept aside, said in the log), not
  // the first start of an installation.
  const bool soundMark = defaults.checkFlag("isInstall");
  // With no mark set the stored user is removed, unless the settings began from a damaged file.
  // Either way the mark is set afterwards, so a later start that reads it back leaves the session
  // alone.
  if (!soundMark || !defaults.boolForKey("isInstall")) {
    if (defaults.startedFromDamagedFile())
      foundation::log::error("the settings file was damaged; keeping the signed-in user");
    else if (!removeUserInfo())
      foundation::log::error("the session an earlier installation left could not be removed; it is not used");
    defaults.setBool("isInstall", true);
    defaults.synchronize();
  }
}

std::string UserService::recordAccount() {
  return foundation::Bundle::main().infoString("CFBundleIdentifier").value_or("");
}

// Returns the held model, or loads it from the record on first need. The result is null while
// there is no record, and a later call then looks again.
std::shared_ptr<UserInfo> UserService::userInfo() {
  MAIN_THREAD_ONLY();
  if (userInfo_) return userInfo_;
  // After a refused removal the old record is still in the keychain, and reading it would sign the
  // user back in. A login made since then, held in unsavedRecord_, is let through.
  if (signedOutUnsaved_ && !unsavedRecord_) return nullptr;
  Json record = userInfoDic();
  if (!record.empty()) userInfo_ = UserInfo::fromDictionary(record);
  return userInfo_;
}

// Tells whether a model is held, not whether it has a token: a record without `auth` gives true
// here and none from auth().
bool UserService::isLogin() {
  MAIN_THREAD_ONLY();
  return userInfo_ != nullptr;
}

std::optional<std::string> UserService::auth() {
  MAIN_THREAD_ONLY();
  auto user = userInfo();
  return user ? user->auth : std::nullopt;
}

// Looks in order at the record held for this run, the refused sign-out and the keychain. An empty
// object means no user, whatever the cause, so callers need not tell a missing record from an
// unreadable one.
Json UserService::userInfoDic() {
  MAIN_THREAD_ONLY();
  if (unsavedRecord_) return *unsavedRecord_;
  if (signedOutUnsaved_) return Json::object();
  auto text = store::Keychain::shared().password(kKeychainService, recordAccount());
  if (!text || text->empty()) return Json::object();
  auto parsed = foundation::parseJson(*text);
  if (!parsed || !parsed->is_object()) {
    // Kept for a person to recover from, as a damaged keychain file is; the record goes, so the
    // next start neither reads it again nor says it again. Once a run: a disk that refuses the
    // removal leaves one copy aside, not one per look.
    if (damagedRecord_) return Json::object();
    damagedRecord_ = true;
    const bool kept = store::Keychain::shared().keepItemAside(kKeychainService, recordAccount());
    foundation::log::error(kept ? "the stored user record is not a JSON object; it is kept aside, no user is loaded"
                                : "the stored user record is not a JSON object and could not be kept aside; no user "
                                  "is loaded");
    return Json::object();
  }
  return *parsed;
}

// Writes the whole record, leaving out null values at the top level: {"nickname": null, "mobile":
// "1"} is stored as {"mobile": "1"}. Anything but an object is stored as an empty one, which reads
// back as no user. userInfo_ is not touched, so a caller that wants the model to follow must
// rebuild or reset it.
bool UserService::saveUserInfo(const Json& dictionary) {
  MAIN_THREAD_ONLY();
  Json copy = Json::object();
  if (dictionary.is_object())
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
      if (!it.value().is_null()) copy[it.key()] = it.value();
  if (!store::Keychain::shared().setPassword(kKeychainService, recordAccount(), foundation::toPrettyJson(copy))) {
    // Held for this run, as a sign-out the disk refused is: what the screens show is this record.
    foundation::log::error("the user record could not be saved in the keychain; it is held for this run only");
    unsavedRecord_ = std::move(copy);
    return false;
  }
  // userInfoDic() prefers the held record to the keychain, so an earlier one left here would hide
  // the record just written.
  unsavedRecord_.reset();
  // A new record replaces the one a sign-out could not remove.
  if (signedOutUnsaved_) {
    // The pending sign-out is cancelled in memory and in the settings. If the stored mark stayed,
    // the next start would finish that old sign-out by deleting this new record.
    signedOutUnsaved_ = false;
    auto& defaults = foundation::UserDefaults::standard();
    defaults.removeObjectForKey(kUnsavedSignOutKey);
    defaults.synchronize();
  }
  return true;
}

// Memory is emptied before the keychain is tried, so this run is signed out even when the removal
// is refused. False means just that the stored record is still there; the cookies are cleared in
// both cases.
bool UserService::removeUserInfo() {
  MAIN_THREAD_ONLY();
  userInfo_.reset();
  unsavedRecord_.reset();
  const bool removed = forgetRecord();
  net::CookieJar::shared().clear();
  return removed;
}

// Removes the stored record and leaves userInfo_ and unsavedRecord_ alone. The sign-in hooks rely
// on this: after a failed save they drop the previous account's record while the new one stays
// held for this run.
bool UserService::forgetRecord() {
  auto& defaults = foundation::UserDefaults::standard();
  if (!store::Keychain::shared().remove(kKeychainService, recordAccount())) {
    foundation::log::error("the sign-out could not be saved in the keychain; it is finished at the next start");
    // This flag covers the rest of the run, the settings mark below the next start: the
    // constructor reads it and tries the removal again.
    signedOutUnsaved_ = true;
    // The same disk may refuse this too; the settings are written again at exit.
    defaults.setBool(kUnsavedSignOutKey, true);
    defaults.synchronize();
    return false;
  }
  signedOutUnsaved_ = false;
  // The settings are written just when a mark is there to take away, so an ordinary sign-out costs
  // no extra write.
  if (defaults.hasKey(kUnsavedSignOutKey)) {
    defaults.removeObjectForKey(kUnsavedSignOutKey);
    defaults.synchronize();
  }
  return true;
}

// The name has an account entry of its own, with a suffix after the record's. forgetRecord() names
// the entry without the suffix, so signing out does not ask for this one to be removed.
void UserService::savePlaintextUsername(const std::string& username) {
  (void)store::Keychain::shared().setPassword(kKeychainService, recordAccount() + "_storePlaintextUsername", username);
}

std::optional<std::string> UserService::getPlaintextUsername() {
  return store::Keychain::shared().password(kKeychainService, recordAccount() + "_storePlaintextUsername");
}

// ---- Account actions -----------------------------------------------------------------------------

namespace {

constexpr const char* kPost = "POST";
constexpr const char* kGet = "GET";

// Answers an action that cannot be sent, once, on the main run loop, like a transport failure.
void answerWithError(UserService::ErrorBlock errorBlock, std::string text) {
  foundation::log::error(text);
  // Posted instead of called directly, so the caller's block does not run inside the very method
  // that was asked to send. The block and the text move into the task, which outlives this call.
  foundation::RunLoop::main().post([errorBlock = std::move(errorBlock), text = std::move(text)] {
    if (errorBlock) errorBlock(text);
  });
}

constexpr const char* kNoUserText = "没有登录的用户";

}  // namespace

// Joins the texts with tabs and has the result encrypted: {"u", "p"} becomes "u", a tab, "p". The
// position of a text is its sole label, so the order at each call is part of what the server
// reads.
std::string UserService::scramble(std::initializer_list<std::string> texts) const {
  return DataEncrypt::String2EncryptLogin(foundation::join(std::vector<std::string>(texts), "\t"), *config_);
}

// Common path of the actions below, apart from the avatar upload. `success` hears any reply that
// arrives, refusals included, so callers must look at the code; `errorBlock` hears what the
// network layer reports as failed. Either block may be empty.
void UserService::send(const LogLines& lines, const Json& parameters, const std::string& action, const char* method,
                       Reader reader, ModelClass modelClass, std::function<void(const ResponseModel&)> onCode0,
                       ResponseBlock success, ErrorBlock errorBlock) {
  MAIN_THREAD_ONLY();
  foundation::log::info(lines.start);
  auto received = [received = lines.received, onCode0 = std::move(onCode0),
                   success = std::move(success)](const ResponseModel& response) {
    foundation::log::info(received);
    // The hook comes before the caller's block, so a screen that reads userInfo() in its success
    // block finds the record as updated by this reply.
    if (response.code() == 0 && onCode0) onCode0(response);
    if (success) success(response);
  };
  auto failed = [failed = lines.failed, errorBlock = std::move(errorBlock)](const std::string& text) {
    foundation::log::info(failed);
    if (errorBlock) errorBlock(text);
  };
  // The reader decides how the network layer turns the data into models. `modelClass` counts for
  // the two model readers; plain requests pass null for it.
  switch (reader) {
    case Reader::Plain:
      netService_.requestWithInfo(parameters, action, method, std::move(received), std::move(failed));
      break;
    case Reader::Model:
      netService_.modelRequestWithInfo(parameters, action, method, modelClass, std::move(received), std::move(failed));
      break;
    case Reader::ModelArray:
      netService_.modelArrayRequestWithInfo(parameters, action, method, modelClass, std::move(received),
                                            std::move(failed));
      break;
  }
}

// Makes a new model instead of changing the held one, so whoever still holds the old shared
// pointer keeps its old values and must ask userInfo() again. An empty record leaves nobody held.
void UserService::rebuildHeldUser(const Json& record) {
  userInfo_.reset();
  if (!record.empty()) userInfo_ = UserInfo::fromDictionary(record);
}

// Reply hooks ask this before they write to the record. An empty token counts as none, and `what`
// serves the log line alone.
bool UserService::hasSessionToken(const char* what) {
  auto token = auth();
  if (token && !token->empty()) return true;
  // The user signed out (or was signed out) while the reply was on its way: writing it would make
  // a signed-in user without a token out of the empty record.
  foundation::log::info(std::string(what) + ": no signed-in session any more; the reply is not applied to it");
  return false;
}

// Merges the named fields of a reply into the stored record and leaves its other fields as they
// were. Without `rebuild` just the record changes, and the held model keeps its earlier values
// until it is next built.
void UserService::updateRecord(const Json& from, std::initializer_list<const char*> keys, bool rebuild,
                               bool onlyNonEmptyTexts) {
  if (!hasSessionToken("user record update")) return;
  Json record = userInfoDic();
  bool changed = false;
  for (const char* key : keys) {
    // A field the reply lacks keeps its stored value.
    auto it = from.is_object() ? from.find(key) : from.end();
    if (!from.is_object() || it == from.end() || it->is_null()) continue;
    // Guards fields that an empty reply must not wipe: with {"nickname": "A", "realname": "B"}
    // stored, a reply of {"nickname": "C", "realname": ""} leaves "C" and "B".
    if (onlyNonEmptyTexts && foundation::jsonText(*it).empty()) continue;
    record[key] = *it;
    changed = true;
  }
  if (changed) saveUserInfo(record);
  // Built from the merged copy at hand, so the model shows the change even when the keychain
  // refused it. This also happens when no field changed.
  if (rebuild) rebuildHeldUser(record);
}

void UserService::getRegisterLicense(ResponseBlock success, ErrorBlock errorBlock) {
  send({"----获取注册协议内容 开始-----", "----获取注册协议内容 结束 通道成功-----",
        "----获取注册协议内容 结束 失败-----"},
       Json::object(), "register/license", kGet, Reader::Plain, nullptr, nullptr, std::move(success),
       std::move(errorBlock));
}

void UserService::getRegCode(const std::string& mobile, bool isContinue, const std::string& typeState,
                             ResponseBlock success, ErrorBlock errorBlock) {
  Json parameters = {{"mobile", mobile}, {"typeState", typeState}, {"isContinue", isContinue}};
  send({"----获取注册时的验证码 开始-----", "----获取注册时的验证码 结束 通道成功-----",
        "----获取注册时的验证码 结束 失败-----"},
       parameters, "register/getcode", kPost, Reader::Plain, nullptr, nullptr, std::move(success),
       std::move(errorBlock));
}

// The password goes into the scrambled text twice, after the number; `code` and the number also
// travel as plain parameters. An empty referrer is left out of the request altogether.
void UserService::userRegister(const std::string& mobile, const std::string& code, const std::string& password,
                               const std::string& referrer, bool isContinue, ResponseBlock success,
                               ErrorBlock errorBlock) {
  Json parameters = {
      {"mobile", mobile}, {"code", code}, {"isContinue", isContinue}, {"auth", scramble({mobile, password, password})}};
  if (!referrer.empty()) parameters["referrerMobile"] = referrer;
  send({"----用户注册 开始-----", "----用户注册结束 通道成功-----", "----用户注册结束 失败-----"}, parameters,
       "register", kPost, Reader::Plain, nullptr, nullptr, std::move(success), std::move(errorBlock));
}

// A reply passes two checks with the same test for a token. The hook stores the session if there
// is one; `checked` then decides what the login screen hears. Sharing `usable` keeps the two from
// disagreeing, which would report a success with nobody signed in.
void UserService::login(const std::string& username, const std::string& password, const std::string& code,
                        ResponseBlock success, ErrorBlock errorBlock) {
  Json parameters = {{"auth", scramble({username, password})}};
  if (!code.empty()) parameters["code"] = code;
  // A success without a session token signs nobody in: kept, it would be a signed-in user whose
  // every request is refused. The login screen hears of it as an unreadable reply.
  auto usable = [](const ResponseModel& response) {
    const Json& data = response.data();
    auto token = data.is_object() ? data.find("auth") : data.end();
    return data.is_object() && token != data.end() && token->is_string() && !token->get<std::string>().empty();
  };
  auto checked = [usable, success = std::move(success)](const ResponseModel& response) {
    // Refusals pass unchanged with the server's own code and message; the rewriting below is for
    // code 0 without a usable token.
    if (response.code() != 0 || usable(response)) {
      if (success) success(response);
      return;
    }
    // The reply is const, so a copy is altered. Its code becomes 1, and a caller testing for 0
    // takes it as a failure.
    ResponseModel unusable = response;
    unusable.setCode(1);
    unusable.setMessage(std::string(ResponseModel::kUnreadableText));
    if (success) success(unusable);
  };
  send(
      {"----登录 开始-----", "----用户登录结束 通道成功-----", "----用户登录结束 失败-----"}, parameters, "login",
      kPost, Reader::Plain, nullptr,
      [this, usable](const ResponseModel& response) {
        if (!usable(response)) return;
        // A session the disk did not take holds for this run alone: the next start finds nobody
        // signed in, not the session kept from before this sign-in.
        if (!saveUserInfo(response.data())) (void)forgetRecord();
        // A login over a held session makes the new account the one held.
        userInfo_.reset();
        // Loads the new account at once, since isLogin() does not. If both the save and the
        // removal failed, signedOutUnsaved_ is set, but the record in unsavedRecord_ is looked at
        // first and still signs the user in for this run.
        userInfo();
      },
      std::move(checked), std::move(errorBlock));
}

void UserService::getLoginCode(const std::string& username, ResponseBlock success, ErrorBlock errorBlock) {
  // One path segment whatever the user typed: "/", "?", "#" and the like are escaped.
  send({"---获取登录验证码 开始-----", "---获取登录验证码 结束 通道成功-----", "---获取登录验证码 结束 失败-----"},
       Json::object(), "login/getcode/" + foundation::percentEscape(username), kGet, Reader::Plain, nullptr, nullptr,
       std::move(success), std::move(errorBlock));
}

// Sends the number and the new password twice in one scrambled text, as registration does, but
// under `change`. What happens to the held user depends on whether the reply brings a token.
void UserService::forgetPassword(const std::string& mobile, const std::string& password, const std::string& code,
                                 ResponseBlock success, ErrorBlock errorBlock) {
  Json parameters = {{"change", scramble({mobile, password, password})}};
  if (!code.empty()) parameters["code"] = code;
  send(
      {"----忘记密码 开始-----", "----忘记密码结束 通道成功-----", "----忘记密码结束 失败-----"}, parameters,
      "forgetpassword", kPost, Reader::Plain, nullptr,
      [this](const ResponseModel& response) {
        if (!response.data().is_object()) return;
        const auto token = response.data().find("auth");
        const bool session =
            token != response.data().end() && token->is_string() && !token->get_ref<const std::string&>().empty();
        if (!session) {
          saveUserInfo(response.data());
          return;
        }
        // The reset hands out a session: the reader is signed in with it now, as the next start
        // finds them (a record the disk did not take holds for this run alone, as a sign-in's).
        if (!saveUserInfo(response.data())) (void)forgetRecord();
        // The old model has to go first: userInfo() returns a held one as it is and would never
        // look at the record just written.
        userInfo_.reset();
        userInfo();
      },
      std::move(success), std::move(errorBlock));
}

void UserService::forgetPasswordCode(const std::string& mobile, ResponseBlock success, ErrorBlock errorBlock) {
  send({"----获取忘记密码的验证码 开始-----", "----获取忘记密码的验证码 结束 通道成功-----",
        "----获取忘记密码的验证码 结束 失败-----"},
       {{"username", mobile}}, "forgetpassword/getcode", kPost, Reader::Plain, nullptr, nullptr, std::move(success),
       std::move(errorBlock));
}

// Fetches the user's own profile, whose path needs the user id. Without a user, or with a missing
// or empty id, no request is sent and the error block is answered later from the run loop.
void UserService::profile(ResponseBlock success, ErrorBlock errorBlock) {
  static constexpr LogLines kLines{"---查看用户档案 开始-----", "---查看用户档案 结束 通道成功-----",
                                   "---查看用户档案查看用户档案 结束 失败-----"};
  auto user = userInfo();
  if (!user || !user->userid || user->userid->empty()) {
    foundation::log::info(kLines.start);
    answerWithError(std::move(errorBlock), kNoUserText);
    return;
  }
  send(
      kLines, Json::object(), "profile/index/" + foundation::percentEscape(*user->userid), kPost, Reader::Plain,
      nullptr,
      [this](const ResponseModel& response) {
        if (!response.data().is_object()) return;
        // Must stay ahead of the `*auth()` below, which dereferences an optional: a sign-out while
        // the request was under way would leave it empty.
        if (!hasSessionToken("profile")) return;
        // The reply replaces the record as a whole; it is not merged. With token "T", a reply of
        // {"userid": "7"} is stored as {"userid": "7", "auth": "T"}, and other fields held before
        // are gone.
        Json record = response.data();
        // The profile carries no token: the session's own stays.
        record["auth"] = *auth();
        saveUserInfo(record);
        // Read back through userInfoDic() instead of using the local copy, so the model is built
        // from what was really kept: without null fields, and from the held record if the keychain
        // refused.
        rebuildHeldUser(userInfoDic());
      },
      std::move(success), std::move(errorBlock));
}

// Two requests in a row: the upload, then a profile fetch that brings the new avatar into the
// record. The blocks are captured by copy because several callbacks need them, and one of them
// answers in the end.
void UserService::uploadAvatar(const std::string& jpegData, ResponseBlock success, ErrorBlock errorBlock) {
  foundation::log::info("---上传头像 开始-----");
  netService_.uploadFile(
      jpegData, "image", Json::object(), "avatar/upload", "avatar", "POST",
      [this, success, errorBlock](const ResponseModel& upload) {
        foundation::log::info("---上传头像 结束 通道成功-----");
        if (upload.code() != 0) {
          if (success) success(upload);
          return;
        }
        // The stored user gets the new avatar from the profile; the upload only counts once that
        // has worked, or the screens would show an avatar the session does not hold.
        profile(
            [upload, success](const ResponseModel& refreshed) {
              // With both codes 0 the caller gets the upload's reply; if the profile was refused,
              // it gets that refusal instead, although the upload itself went through.
              if (success) success(refreshed.code() == 0 ? upload : refreshed);
            },
            [errorBlock](const std::string& text) {
              if (errorBlock) errorBlock(text);
            });
      },
      [errorBlock](const std::string& text) {
        foundation::log::info("---上传头像 结束 失败-----");
        if (errorBlock) errorBlock(text);
      });
}

void UserService::deleteAvatar(ResponseBlock success, ErrorBlock errorBlock) {
  send({"----删除头像 开始-----", "----删除头像 结束 通道成功-----", "----删除头像 结束 失败-----"}, Json::object(),
       "avatar/delete", kPost, Reader::Plain, nullptr, nullptr, std::move(success), std::move(errorBlock));
}

// An empty name means "leave it": it is not sent, and an empty text in the reply does not
// overwrite the stored one either.
void UserService::profileEdit(const std::string& nickname, const std::string& realname, ResponseBlock success,
                              ErrorBlock errorBlock) {
  Json parameters = Json::object();
  if (!nickname.empty()) parameters["nickname"] = nickname;
  if (!realname.empty()) parameters["realname"] = realname;
  send(
      {"---修改用户信息 开始-----", "---修改用户信息 结束 通道成功-----", "---修改用户信息 结束 失败-----"}, parameters,
      "profile/edit", kPost, Reader::Model, modelClass<UserInfo>(),
      [this](const ResponseModel& response) {
        updateRecord(response.data(), {"nickname", "realname"}, false, true);
      },
      std::move(success), std::move(errorBlock));
}

// The scrambled text pairs the number with the password from the user's record, or "" if the
// record has none. That is why a held user is needed before anything is sent.
void UserService::certifyMobile(const std::string& mobile, bool isContinue, const std::string& code,
                                const std::string& typeState, ResponseBlock success, ErrorBlock errorBlock) {
  static constexpr LogLines kLines{"---手机号码认证 开始-----", "---手机号码认证 结束 通道成功-----",
                                   "---手机号码认证 结束 失败-----"};
  auto user = userInfo();
  if (!user) {
    foundation::log::info(kLines.start);
    answerWithError(std::move(errorBlock), kNoUserText);
    return;
  }
  Json parameters = {{"typeState", typeState},
                     {"code", code},
                     {"certify", scramble({mobile, user->password.value_or("")})},
                     {"isContinue", isContinue}};
  send(
      kLines, parameters, "certify/mobile", kPost, Reader::Model, modelClass<UserInfo>(),
      // The verified flag comes with the number, or the verified-number gate would ask again.
      [this](const ResponseModel& response) {
        updateRecord(response.data(), {"mobile", "mobile_checked"}, true);
      },
      std::move(success), std::move(errorBlock));
}

void UserService::certifyEmailCode(const std::string& email, bool isContinue, ResponseBlock success,
                                   ErrorBlock errorBlock) {
  Json parameters = {{"email", email}, {"typeState", "check"}, {"isContinue", isContinue}};
  send(
      {"---邮箱认证获取验证码 开始-----", "---邮箱认证获取验证码 结束 通道成功-----",
       "---邮箱认证获取验证码 结束 失败-----"},
      parameters, "certify/emailCode", kPost, Reader::Plain, nullptr,
      [this, email](const ResponseModel&) {
        // The address comes from the request, not from the reply, and is stored as soon as the
        // code request is accepted, before certifyEmail() is called.
        updateRecord(Json{{"email", email}}, {"email"}, true);
      },
      std::move(success), std::move(errorBlock));
}

void UserService::certifyEmail(const std::string& email, bool isContinue, const std::string& code,
                               ResponseBlock success, ErrorBlock errorBlock) {
  static constexpr LogLines kLines{"---邮箱认证 开始-----", "---邮箱认证 结束 通道成功-----",
                                   "---邮箱认证 结束 失败-----"};
  auto user = userInfo();
  if (!user) {
    foundation::log::info(kLines.start);
    answerWithError(std::move(errorBlock), kNoUserText);
    return;
  }
  Json parameters = {{"typeState", "check"},
                     {"code", code},
                     {"certify", scramble({email, user->password.value_or("")})},
                     {"isContinue", isContinue}};
  // No hook is passed, so this reply leaves the record alone; certifyEmailCode() has already
  // stored the address.
  send(kLines, parameters, "certify/email", kPost, Reader::Model, modelClass<UserInfo>(), nullptr, std::move(success),
       std::move(errorBlock));
}

void UserService::changeUsername(const std::string& username, const std::string& password, ResponseBlock success,
                                 ErrorBlock errorBlock) {
  send(
      {"---修改用户名 开始-----", "---修改用户名 结束 通道成功-----", "---修改用户名 结束 失败-----"},
      {{"p_u_str", scramble({username, password})}}, "profile/changeUsername", kPost, Reader::Model,
      modelClass<UserInfo>(),
      [this](const ResponseModel& response) {
        // The changes are gathered apart because the two fields come from different places: the
        // name from the raw data, the count from the parsed model. A count sent as the text "3" is
        // thus stored as the number 3. A null name is copied here but skipped by updateRecord().
        Json changes = Json::object();
        const Json& data = response.data();
        if (data.is_object()) {
          if (data.contains("username")) changes["username"] = data["username"];
          // Stored as a JSON integer whatever form the reply used.
          if (auto user = response.model<UserInfo>();
              user && data.contains("username_change_times") && !data["username_change_times"].is_null())
            changes["username_change_times"] = user->username_change_times;
        }
        updateRecord(changes, {"username", "username_change_times"}, true);
      },
      std::move(success), std::move(errorBlock));
}

// The old password comes first in the scrambled text, then the new one twice, although the
// parameters of this method are the other way round. From the reply, `username` alone is taken
// into the record.
void UserService::changePassword(const std::string& password, const std::string& oldPassword, ResponseBlock success,
                                 ErrorBlock errorBlock) {
  send(
      {"---修改密码 开始-----", "---修改密码 结束 通道成功-----", "---修改密码 结束 失败-----"},
      {{"password", scramble({oldPassword, password, password})}}, "profile/changePassword", kPost, Reader::Model,
      modelClass<UserInfo>(),
      [this](const ResponseModel& response) { updateRecord(response.data(), {"username"}, false); }, std::move(success),
      std::move(errorBlock));
}

void UserService::addAddress(const std::string& name, const std::string& districtid, const std::string& address,
                             const std::string& postcode, const std::string& mobile, bool is_default,
                             ResponseBlock success, ErrorBlock errorBlock) {
  Json parameters = {{"name", name},         {"districtid", districtid}, {"address", address},
                     {"postcode", postcode}, {"mobile", mobile},         {"is_default", is_default}};
  send({"---添加地址 开始-----", "---添加地址 结束 通道成功-----", "---添加地址 结束 失败-----"}, parameters,
       "address/add", kPost, Reader::Model, modelClass<AddressModel>(), nullptr, std::move(success),
       std::move(errorBlock));
}

// The address is named by `id`. Unlike addAddress(), this request carries no `mobile`, so a
// changed number cannot be sent this way.
void UserService::editAddress(const std::string& id, const std::string& name, const std::string& districtid,
                              const std::string& address, const std::string& postcode, bool is_default,
                              ResponseBlock success, ErrorBlock errorBlock) {
  Json parameters = {{"id", id},           {"name", name},         {"districtid", districtid},
                     {"address", address}, {"postcode", postcode}, {"is_default", is_default}};
  send({"---修改地址 开始-----", "---修改地址 结束 通道成功-----", "---修改地址 结束 失败-----"}, parameters,
       "address/edit", kPost, Reader::Model, modelClass<AddressModel>(), nullptr, std::move(success),
       std::move(errorBlock));
}

void UserService::setDefaultAddress(const std::string& id, ResponseBlock success, ErrorBlock errorBlock) {
  send(
      {"---设置用户默认地址 开始-----", "---设置用户默认地址 结束 通道成功-----", "---设置用户默认地址 结束 失败-----"},
      {{"id", id}}, "address/setDefault", kPost, Reader::Model, modelClass<AddressModel>(), nullptr, std::move(success),
      std::move(errorBlock));
}

// The one action here that expects a list, hence the array reader: each address becomes an
// AddressModel for the caller. The addresses are not written to the user record.
void UserService::getAllAddress(ResponseBlock success, ErrorBlock errorBlock) {
  send({"---获取地址 开始-----", "---获取地址 结束 通道成功-----", "---获取地址 结束 失败-----"}, Json::object(),
       "address/ls", kPost, Reader::ModelArray, modelClass<AddressModel>(), nullptr, std::move(success),
       std::move(errorBlock));
}

void UserService::deleteAddress(const std::string& id, ResponseBlock success, ErrorBlock errorBlock) {
  send({"---删除地址 开始-----", "---删除地址 结束 通道成功-----", "---删除地址 结束 失败-----"}, {{"id", id}},
       "address/delete", kPost, Reader::Plain, nullptr, nullptr, std::move(success), std::move(errorBlock));
}
