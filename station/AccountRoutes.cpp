// The user host's account actions, the uploads and the FTP account, with users and their sessions
// kept in memory and written through to the station's kept state: a registration, a login and a
// profile request work end to end, and survive a restart. The sample user comes from
// data/users.json; pictures from data/pictures/.
#include "station/AreaRegions.h"
#include "station/StateStore.h"
#include "station/Station.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <openssl/sha.h>
#include <stb/stb_image_write.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>

namespace station {

namespace {

// Refusal codes as the user host gives them.
constexpr int64_t kNotSignedIn = 20001;
// The answer to a token that is still on record but is no longer its user's current one; the older
// session entry is kept so that this case can be told from an unknown token.
constexpr int64_t kSignedInElsewhere = 20004;
constexpr int64_t kBadCredentials = 20203;
// Goes with a fresh picture in the reply's data, so the application can show it without a further
// request.
constexpr int64_t kNeedPictureCode = 20207;
constexpr int64_t kBadCode = 20301;
// Despite its name, this answers a change of username: the wanted name is already the username or
// the mobile of an account.
constexpr int64_t kMobileTaken = 20101;
constexpr int64_t kMobileRegistered = 20303;
constexpr int64_t kMobileRegisteredMeanwhile = 20304;
constexpr int64_t kMobileOfAnotherAccount = 20902;
constexpr int64_t kBadRequest = 20400;
constexpr int64_t kNoChangesLeft = 20601;
constexpr int64_t kNoSuchAddress = 20701;

// The verification code the station "sends" by text message.
constexpr const char* kSmsCode = "123456";
// Failed logins of one name after which a picture code is asked.
constexpr int kFailuresBeforePictureCode = 3;

// Undoes the application's login scramble: every other character is the Base64 text, read
// alternately from its front and its back. The interleaved key characters are not checked.
std::optional<std::vector<std::string>> unscramble(const std::string& text) {
  // Each Base64 character is followed by one key character, so a text of odd length cannot be a
  // scrambled one.
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  const size_t length = text.size() / 2;
  std::string a(length, ' ');
  for (size_t i = 0; i < length; ++i) {
    const char c = text[2 * i];
    // Even turns fill from the front, odd turns from the back, and they meet in the middle, so
    // each place is written once. With length 4 the places are 0, 3, 1, 2: the kept characters Q,
    // D, U, J give "QUJD", which decodes to "ABC".
    if (i % 2 == 0)
      a[i / 2] = c;
    else
      a[length - 1 - (i - 1) / 2] = c;
  }
  auto plain = foundation::base64Decode(a);
  if (!plain) return std::nullopt;
  // The number of fields depends on the action (two for a login, three for a registration), so
  // each caller checks the size before it indexes.
  return foundation::split(*plain, "\t");
}

// Gives two hex digits for each byte: 16 bytes make a token of 32 characters, 3 bytes an "encrypt"
// value of 6. The engine is shared by all calls and is not thread-safe itself, hence the lock of
// its own.
std::string randomHex(size_t bytes) {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard lock(mutex);
  std::string raw;
  for (size_t i = 0; i < bytes; ++i) raw += static_cast<char>(engine() & 0xff);
  return foundation::toHex(raw);
}

std::string text(const Json& params, const char* key) { return foundation::jsonString(params, key); }

// What the station keeps of a session token: its SHA-256, so that neither memory nor the kept
// state holds a token that could be replayed.
std::string tokenKey(const std::string& token) {
  // The digest is raw bytes and may contain zeros, so the string is built with an explicit size
  // and not as a C string. The key comes out as 64 hex digits.
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  return foundation::toHex(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
}

// The picture of a login code: the digits in a 5 × 7 dot font, drawn three times as large, dark on
// light grey, as a PNG. Characters other than digits are left blank.
std::string pictureCodePng(const std::string& code) {
  // Indexed by digit, then row from the top; a '1' in a row's text is a dark dot.
  static const char* const kDigits[10][7] = {{"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
                                             {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
                                             {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
                                             {"11111", "00010", "00100", "00010", "00001", "10001", "01110"},
                                             {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
                                             {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
                                             {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
                                             {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
                                             {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
                                             {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}};
  // A digit is 5 × 3 = 15 pixels wide and 7 × 3 = 21 high, in a cell of 22 by 34. A code of four
  // digits makes a picture 8 × 2 + 4 × 22 = 104 pixels wide.
  constexpr int kScale = 3, kAdvance = 22, kMargin = 8, kHeight = 34;
  const int width = kMargin * 2 + static_cast<int>(code.size()) * kAdvance;
  // Four bytes a pixel: red, green, blue, alpha. The background is painted fully opaque first; the
  // digits then change the colours and leave alpha alone.
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * kHeight * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = pixels[i + 1] = pixels[i + 2] = 232;
    pixels[i + 3] = 255;
  }
  for (size_t n = 0; n < code.size(); ++n) {
    if (code[n] < '0' || code[n] > '9') continue;
    const auto& glyph = kDigits[code[n] - '0'];
    // The 3 extra pixels put the 15-wide digit near the middle of its 22-wide cell, and top is (34
    // - 21) / 2 = 6. The first digit starts at x = 11, the second at x = 33.
    const int left = kMargin + static_cast<int>(n) * kAdvance + 3, top = (kHeight - 7 * kScale) / 2;
    for (int gy = 0; gy < 7; ++gy)
      for (int gx = 0; gx < 5; ++gx) {
        if (glyph[gy][gx] != '1') continue;
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx) {
            // Row times width plus column, times four bytes. In a picture 104 wide, the first
            // digit's top left pixel (x 11, y 6) is at (6 × 104 + 11) × 4 = 2540.
            const size_t at = (static_cast<size_t>(top + gy * kScale + dy) * width + left + gx * kScale + dx) * 4;
            pixels[at] = 30;
            pixels[at + 1] = 60;
            pixels[at + 2] = 140;
          }
      }
  }
  std::string png;
  // The encoder hands its bytes to the callback, with the string as context; the lambda captures
  // nothing, as a plain C function pointer is needed. The last argument is the length of a row in
  // bytes.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
      },
      &png, width, kHeight, 4, pixels.data(), width * 4);
  return png;
}

// Addresses are held beside the record, not in it, so replies that send the record do not carry
// them.
struct User {
  Json record;  // what the server shows of the user (no token, no plain password)
  Json addresses = Json::array();
};

// The methods take no lock themselves: whoever calls them holds the mutex. Pointers to a User
// point into the vector, so they end with the lock and must not be used after a user is added.
struct Accounts {
  std::mutex mutex;
  std::vector<User> users;
  // A new login leaves the user's older entries here; comparing with `current` is what makes them
  // stale.
  std::map<std::string, std::string> sessions;      // token's key (tokenKey) → userid
  std::map<std::string, std::string> current;       // userid → the key of its one valid token
  std::map<std::string, int> failures;              // login name → failed attempts
  std::map<std::string, std::string> pictures;      // uploaded picture name → bytes
  std::map<std::string, std::string> pictureCodes;  // login name → picture code asked
  // The three counters are part of the kept state, so ids and picture names given before a restart
  // are not given again.
  int64_t nextUserId = 2001;
  int64_t nextAddressId = 900;
  int64_t nextPicture = 1;
  // Set by AccountRoutes::load on the first use, whether or not there was anything to read.
  bool loaded = false;

  // Usernames and mobiles share one space of names, since either can be typed at login. The first
  // match wins, so code that gives out a name or a number has to look here first.
  User* byName(const std::string& name) {
    for (auto& u : users)
      if (foundation::jsonString(u.record, "username") == name || foundation::jsonString(u.record, "mobile") == name)
        return &u;
    return nullptr;
  }
  User* byId(const std::string& id) {
    for (auto& u : users)
      if (foundation::jsonString(u.record, "userid") == id) return &u;
    return nullptr;
  }
  // The stored password value the user record carries (the certification actions send it back).
  static std::string passwordValue(const std::string& plain, const Json& record) {
    // The record's "encrypt" is the salt. It must be in the record before a password is set, and
    // changing it later would make the stored value match no password.
    return foundation::md5Hex(plain + foundation::jsonString(record, "encrypt"));
  }
  void setPassword(User& u, const std::string& plain) { u.record["password"] = passwordValue(plain, u.record); }
  static bool hasPassword(const User& u, const std::string& plain) {
    return passwordValue(plain, u.record) == foundation::jsonString(u.record, "password");
  }
  // The token itself leaves only through the return value; both maps hold its key. Used after a
  // login and after a password reset, so each of these signs the user's other devices out.
  std::string startSession(User& u) {
    const std::string id = foundation::jsonString(u.record, "userid");
    std::string token = randomHex(16);
    sessions[tokenKey(token)] = id;
    current[id] = tokenKey(token);  // an earlier device's token now reads as signed in elsewhere
    return token;
  }

  // Everything but the pictures, which are kept one by one.
  Json kept() const {
    // The member names here are the ones restore() reads; a name changed in one place only would
    // quietly fall back to its default after a restart.
    Json out = {{"sessions", sessions},         {"current", current},       {"failures", failures},
                {"pictureCodes", pictureCodes}, {"nextUserId", nextUserId}, {"nextAddressId", nextAddressId},
                {"nextPicture", nextPicture},   {"users", Json::array()}};
    for (const auto& u : users) out["users"].push_back({{"record", u.record}, {"addresses", u.addresses}});
    return out;
  }
  // False when the kept value is not an accounts state (the sample users are read instead).
  bool restore(const Json& kept) {
    // The checks come in this order because reading a missing member of a constant JSON object is
    // not allowed: the member must be known to exist before it is indexed.
    if (!kept.is_object() || !kept.contains("users") || !kept["users"].is_array()) return false;
    try {
      // Entries without a record object are skipped, and missing addresses become an empty list,
      // so one odd entry does not cost the whole state.
      for (const auto& u : kept["users"])
        if (u.is_object() && u.contains("record") && u["record"].is_object())
          users.push_back(
              {u["record"], u.contains("addresses") && u["addresses"].is_array() ? u["addresses"] : Json::array()});
      // A member that is absent takes the default, so a state kept without it still loads; a
      // member of the wrong type throws, and the catch below gives the state up.
      sessions = kept.value("sessions", std::map<std::string, std::string>{});
      current = kept.value("current", std::map<std::string, std::string>{});
      failures = kept.value("failures", std::map<std::string, int>{});
      pictureCodes = kept.value("pictureCodes", std::map<std::string, std::string>{});
      nextUserId = kept.value("nextUserId", nextUserId);
      nextAddressId = kept.value("nextAddressId", nextAddressId);
      nextPicture = kept.value("nextPicture", nextPicture);
    } catch (const nlohmann::json::exception&) {
      // Users already read are dropped, because load() goes on to append the sample users to this
      // same list.
      users.clear();
      sessions.clear();
      current.clear();
      return false;
    }
    return true;
  }
  // The token is put into a copy. Written into the record itself, it would be stored with the
  // accounts and sent with every later profile.
  Json withToken(const User& u, const std::string& token) {
    Json out = u.record;
    out["auth"] = token;
    return out;
  }
};

// The signed-in user of a request, or the refusal to answer with.
struct Session {
  // Exactly one of the two is set, so a handler returns the refusal first and may then use the
  // user without a null check. The pointer is good while the accounts' lock is held.
  User* user = nullptr;
  std::optional<Reply> refusal;
};

// Goes from token to key, from key to userid, then to the user. Handlers that need a signed-in
// user call this before they read or change anything else.
Session sessionOf(Accounts& accounts, const Json& params) {
  Session s;
  const std::string token = text(params, "auth");
  auto it = token.empty() ? accounts.sessions.end() : accounts.sessions.find(tokenKey(token));
  if (it == accounts.sessions.end()) {
    s.refusal = Reply::failure(kNotSignedIn, "请先登录");
    return s;
  }
  // After a login on one device (key K1) and then on another (K2), both keys are in sessions but
  // `current` holds K2, so the first device is refused here. A user without a current entry gets
  // an empty one, which does not match either.
  if (accounts.current[it->second] != it->first) {
    s.refusal = Reply::failure(kSignedInElsewhere, "你的账号已在其他设备上登录");
    return s;
  }
  s.user = accounts.byId(it->second);
  // A session may name a user who is not in the list; this is answered like a missing login, so
  // that no handler meets a null user.
  if (!s.user) s.refusal = Reply::failure(kNotSignedIn, "请先登录");
  return s;
}

// A delivery address of the user by its id; null when the user has none such.
Json* addressOf(User& user, const std::string& id) {
  // The pointer goes into the user's address array and is no longer valid once an address is added
  // or removed.
  for (auto& ad : user.addresses)
    if (foundation::jsonString(ad, "id") == id) return &ad;
  return nullptr;
}

// The user has one default address: the one named.
void makeDefault(User& user, Json& address) {
  // The named address is one of the list and is cleared by the loop too, so its own mark has to be
  // set afterwards.
  for (auto& ad : user.addresses) ad["default"] = 0;
  address["default"] = 1;
}

// The account routes' state: the accounts, loaded once, and the handlers, each run under the
// accounts' lock (runLocked) unless it says otherwise.
struct AccountRoutes {
  // Held by reference: the station has to outlive the handlers that share this object.
  Station& station;
  std::string areasPath;  // the application's region file, which names a district's regions
  std::string dataDir;
  Accounts accounts;

  // The sample users are read on first use, so a test's data folder is the one that counts; a
  // station that kept its accounts at an earlier run takes those instead. Under the lock.
  void load() {
    if (accounts.loaded) return;
    // Set before the reading, so data that cannot be read leaves the accounts empty and is not
    // tried again at each request.
    accounts.loaded = true;
    // Pictures come from the store on their own, since the kept accounts leave them out; they are
    // there even when the sample users are used.
    accounts.pictures = station.stateStore().pictures();
    if (auto kept = station.keptState("accounts"); kept && accounts.restore(*kept)) return;
    Json sample = station.data("users");
    // Indexing a missing member of this non-constant object adds a null, which is not an array, so
    // a file without users ends here as well.
    if (!sample.is_object() || !sample["users"].is_array()) return;
    for (const auto& u : sample["users"]) {
      if (!u.is_object()) continue;
      User user;
      user.record = u;
      // Erased from the copy only: the plain password is still read from the sample entry below,
      // to compute the stored value once "encrypt" is in the record.
      user.record.erase("password_plain");
      user.addresses = u.contains("address") && u["address"].is_array() ? u["address"] : Json::array();
      user.record.erase("address");
      // Sample avatars are paths relative to the content host; the record holds the full address,
      // as it does after an upload.
      if (user.record.contains("avatar")) user.record["avatar"] = station.hostUrl("mob") + text(user.record, "avatar");
      accounts.setPassword(user, text(u, "password_plain"));
      accounts.users.push_back(std::move(user));
    }
  }
  // Runs a handler with the accounts locked and loaded, and keeps what it changed.
  using LockedHandler = Reply (AccountRoutes::*)(Accounts&, const Request&);
  // The mutex is not recursive, so a handler run from here must not lock it again or call
  // changeSignedInUser or isSignedIn. The reply is a value and can be used after the lock is gone.
  Reply runLocked(LockedHandler handler, const Request& request) {
    std::lock_guard lock(accounts.mutex);
    load();
    Reply reply = (this->*handler)(accounts, request);
    // Kept after refusals too, because a refused login changes the failure count and perhaps the
    // picture code. Without an open store the accounts live in memory only.
    if (station.stateStore().isOpen()) station.keepState("accounts", accounts.kept());
    return reply;
  }
  // Station::withSignedInUser: `change` on the record of the request's signed-in user, kept afterwards.
  Reply changeSignedInUser(const Json& params, const Station::AccountChange& change) {
    // `change` runs while the lock is held, so it must not ask the station for the signed-in user
    // again: that would wait for this same lock. It gets the record itself, and what it alters is
    // stored before the return.
    std::lock_guard lock(accounts.mutex);
    load();
    auto s = sessionOf(accounts, params);
    if (s.refusal) return *s.refusal;
    Reply reply = change(s.user->record);
    if (station.stateStore().isOpen()) station.keepState("accounts", accounts.kept());
    return reply;
  }
  bool isSignedIn(const Json& params) {
    std::lock_guard lock(accounts.mutex);
    load();
    return !sessionOf(accounts, params).refusal;
  }

  Reply license(Accounts&, const Request&) {
    Json sample = station.data("users");
    return Reply::ok({{"content", sample.is_object() ? text(sample, "license") : ""}});
  }
  // The number is checked by length alone, 11 bytes. Whether it is free matters only for a
  // registration ("reg"); registerUser checks that again, as the number may be taken between the
  // two requests.
  Reply registrationCode(Accounts& a, const Request& r) {
    const std::string mobile = text(r.params, "mobile");
    if (mobile.size() != 11) return Reply::failure(kBadRequest, "手机号码格式不正确");
    if (text(r.params, "typeState") == "reg" && a.byName(mobile))
      return Reply::failure(kMobileRegistered, "该手机号已注册，请直接登录");
    return Reply::ok({{"message", "验证码已发送"}}, "验证码已发送");
  }
  // The scrambled fields are the mobile, the password and the password repeated. The mobile also
  // comes in clear, and the two must agree.
  Reply registerUser(Accounts& a, const Request& r) {
    auto parts = unscramble(text(r.params, "auth"));
    if (!parts || parts->size() != 3 || (*parts)[1] != (*parts)[2])
      return Reply::failure(kBadRequest, "注册信息不完整");
    const std::string mobile = text(r.params, "mobile");
    if ((*parts)[0] != mobile) return Reply::failure(kBadRequest, "注册信息不完整");
    if (text(r.params, "code") != kSmsCode) return Reply::failure(kBadCode, "验证码错误");
    // Asked for a code while free, registered by someone else before this request.
    if (a.byName(mobile)) return Reply::failure(kMobileRegisteredMeanwhile, "该手机号已注册，请直接登录");
    User user;
    // The counter moves on here, so "phpssouid" below is computed from the next value: the first
    // new user gets userid 2001 and phpssouid 80000 + 2002 = 82002.
    const std::string id = std::to_string(a.nextUserId++);
    user.record = {
        {"userid", id},
        {"phpssouid", std::to_string(80000 + a.nextUserId)},
        {"username", "tv" + mobile},
        {"nickname", "用户" + mobile.substr(7)},
        {"mobile", mobile},
        {"mobile_checked", 1},
        {"email_checked", 0},
        {"regdate", std::to_string(std::time(nullptr))},
        {"encrypt", randomHex(3)},
        {"stats", "1"},
        {"username_change_times", 1},
        {"mymoney", Json::array({{{"fum_id", "1"}, {"fum_gold", "0"}, {"fum_type", "1"}, {"fum_name", "积分"}}})}};
    user.record["mymoney"][0]["fum_gold_total"] = "0";
    if (auto referrer = text(r.params, "referrerMobile"); !referrer.empty()) user.record["referral"] = referrer;
    // Has to follow the filling of the record, whose "encrypt" goes into the stored value.
    a.setPassword(user, (*parts)[1]);
    // Adding may move the whole vector, which ends earlier User pointers. The reply uses the
    // separate id, as `user` has been moved from.
    a.users.push_back(std::move(user));
    return Reply::ok({{"userid", id}}, "注册成功");
  }
  Reply login(Accounts& a, const Request& r) {
    auto parts = unscramble(text(r.params, "auth"));
    if (!parts || parts->size() != 2) return Reply::failure(kBadCredentials, "用户名或密码错误");
    const std::string& name = (*parts)[0];
    auto asked = a.pictureCodes.find(name);
    // A name that owes a picture code is stopped before its password is looked at. A wrong or
    // missing code brings a new picture and does not count as a failed login.
    if (asked != a.pictureCodes.end() && text(r.params, "code") != asked->second) {
      // The remainder is 0 to 8999, so the code is 1000 to 9999: four digits with no leading zero.
      asked->second = std::to_string(1000 + std::random_device{}() % 9000);
      Reply reply;
      reply.body = {{"code", kNeedPictureCode},
                    {"state", false},
                    {"message", "请输入图片验证码"},
                    {"data", {{"imageCode", foundation::base64Encode(pictureCodePng(asked->second))}}}};
      return reply;
    }
    User* user = a.byName(name);
    // An unknown name and a wrong password get the same answer, and both count as failures of that
    // name.
    if (!user || !Accounts::hasPassword(*user, (*parts)[1])) {
      // The third failure in a row sets the code but is still answered as bad credentials; the
      // fourth attempt is the first to be asked for it. Each further failure replaces the code.
      if (++a.failures[name] >= kFailuresBeforePictureCode)
        a.pictureCodes[name] = std::to_string(1000 + std::random_device{}() % 9000);
      return Reply::failure(kBadCredentials, "用户名或密码错误");
    }
    // A successful login starts the name afresh: three more failures are needed before a picture
    // code is asked again.
    a.failures.erase(name);
    a.pictureCodes.erase(name);
    const std::string token = a.startSession(*user);
    return Reply::ok(a.withToken(*user, token), "登录成功");
  }
  // The name is the escaped rest of the action. Asking for a picture also sets the code for that
  // name, so its next login has to carry it, whatever the number of failures; an earlier picture
  // stops counting.
  Reply pictureCode(Accounts& a, const Request& r) {
    auto name = foundation::percentUnescape(r.action.substr(std::string("login/getcode/").size()));
    if (!name || name->empty()) return Reply::failure(kBadRequest, "用户名不能为空");
    auto& code = a.pictureCodes[*name];
    code = std::to_string(1000 + std::random_device{}() % 9000);
    return Reply::ok({{"imageCode", foundation::base64Encode(pictureCodePng(code))}});
  }
  Reply resetCode(Accounts& a, const Request& r) {
    if (!a.byName(text(r.params, "username"))) return Reply::failure(kBadRequest, "该手机号未注册");
    return Reply::ok({{"message", "验证码已发送"}}, "验证码已发送");
  }
  // The fields are the login name, the new password and its repetition. Success also signs the
  // user in, so the reply carries a token as a login's does, and tokens of other devices turn
  // stale.
  Reply resetPassword(Accounts& a, const Request& r) {
    auto parts = unscramble(text(r.params, "change"));
    if (!parts || parts->size() != 3 || (*parts)[1] != (*parts)[2]) return Reply::failure(kBadRequest, "信息不完整");
    if (text(r.params, "code") != kSmsCode) return Reply::failure(kBadCode, "验证码错误");
    User* user = a.byName((*parts)[0]);
    if (!user) return Reply::failure(kBadRequest, "该手机号未注册");
    a.setPassword(*user, (*parts)[1]);
    const std::string token = a.startSession(*user);
    return Reply::ok(a.withToken(*user, token), "密码已重置");
  }
  Reply profile(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    // Relies on the route's pattern: substr throws when the action is shorter than the prefix.
    const std::string id = r.action.substr(std::string("profile/index/").size());
    // The id in the action must be the signed-in user's own; other users' records are not shown.
    if (id != text(s.user->record, "userid")) return Reply::failure(kBadRequest, "无权查看该用户");
    return Reply::ok(s.user->record);
  }
  Reply editProfile(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    // Only these two members can be changed here, and an empty value means unchanged, so a name
    // cannot be cleared this way.
    for (const char* key : {"nickname", "realname"})
      if (auto v = text(r.params, key); !v.empty()) s.user->record[key] = v;
    return Reply::ok(s.user->record, "修改成功");
  }
  Reply certifyMobile(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    auto parts = unscramble(text(r.params, "certify"));
    // The second field is the stored password value that the record carries, compared as it is;
    // changeUsername and changePassword take the plain password and hash it first.
    if (!parts || parts->size() != 2 || (*parts)[1] != text(s.user->record, "password"))
      return Reply::failure(kBadRequest, "认证信息不正确");
    if (text(r.params, "code") != kSmsCode) return Reply::failure(kBadCode, "验证码错误");
    const std::string mobile = (*parts)[0];
    // The user's own record is passed over, so certifying the same number again does not count as
    // a conflict.
    User* holder = nullptr;
    for (auto& u : a.users)
      if (&u != s.user && foundation::jsonString(u.record, "mobile") == mobile) holder = &u;
    if (holder) {
      // The conflict takes two requests: the first is refused with a question, and the application
      // repeats it with isContinue when the person agrees. Until then neither record changes.
      if (!foundation::jsonBool(r.params, "isContinue"))
        return Reply::failure(kMobileOfAnotherAccount, "该手机号已被其他账号认证，是否继续认证？");
      // Confirmed: the number moves to this account.
      holder->record["mobile"] = "";
      holder->record["mobile_checked"] = 0;
    }
    s.user->record["mobile"] = mobile;
    s.user->record["mobile_checked"] = 1;
    return Reply::ok(s.user->record, "认证成功");
  }
  // Asks no more of the address than an "@". certifyEmail writes the address again, from the
  // scrambled text, and sets the checked mark.
  Reply emailCode(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    if (text(r.params, "email").find('@') == std::string::npos) return Reply::failure(kBadRequest, "邮箱格式不正确");
    s.user->record["email"] = text(r.params, "email");
    return Reply::ok({{"message", "验证码已发送到邮箱"}}, "验证码已发送到邮箱");
  }
  // Follows certifyMobile: the new address with the stored password value, then the code. There is
  // no search for another account with the same address.
  Reply certifyEmail(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    auto parts = unscramble(text(r.params, "certify"));
    if (!parts || parts->size() != 2 || (*parts)[1] != text(s.user->record, "password"))
      return Reply::failure(kBadRequest, "认证信息不正确");
    if (text(r.params, "code") != kSmsCode) return Reply::failure(kBadCode, "验证码错误");
    s.user->record["email"] = (*parts)[0];
    s.user->record["email_checked"] = 1;
    return Reply::ok(s.user->record, "认证成功");
  }
  Reply changeUsername(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    auto parts = unscramble(text(r.params, "p_u_str"));
    // The fields are the new username and the plain password.
    if (!parts || parts->size() != 2 || !Accounts::hasPassword(*s.user, (*parts)[1]))
      return Reply::failure(kBadCredentials, "密码错误");
    if (foundation::jsonInt(s.user->record, "username_change_times") < 1)
      return Reply::failure(kNoChangesLeft, "用户名修改次数已用完");
    // Mobiles count as taken names too, and so does the user's present username. A refusal here
    // does not use up a change.
    if (a.byName((*parts)[0])) return Reply::failure(kMobileTaken, "该用户名已被使用");
    s.user->record["username"] = (*parts)[0];
    // A new account starts with one change, so its second attempt is refused by the check above.
    s.user->record["username_change_times"] = foundation::jsonInt(s.user->record, "username_change_times") - 1;
    return Reply::ok(s.user->record, "修改成功");
  }
  Reply changePassword(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    // The fields are the old password, the new one and its repetition. No new session is started,
    // so the present token goes on working, unlike after resetPassword. The reply's record holds
    // the new stored value, which the certification actions have to send from now on.
    auto parts = unscramble(text(r.params, "password"));
    if (!parts || parts->size() != 3 || (*parts)[1] != (*parts)[2]) return Reply::failure(kBadRequest, "信息不完整");
    if (!Accounts::hasPassword(*s.user, (*parts)[0])) return Reply::failure(kBadCredentials, "原密码错误");
    a.setPassword(*s.user, (*parts)[1]);
    return Reply::ok(s.user->record, "修改成功");
  }

  // The upload carries no signature; the file is kept and served from the content host.
  Reply uploadAvatar(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    // Points into the request's files. The loop does not stop at a match, so the last file named
    // "avatar" is taken.
    const UploadedFile* file = nullptr;
    for (const auto& f : r.files)
      if (f.name == "avatar") file = &f;
    if (!file || file->content.empty()) return Reply::failure(kBadRequest, "没有收到头像文件");
    // The counter, shared with the forum's pictures, gives each upload a new name, such as
    // avatar_2001_1.jpg, so a new avatar has a new address and does not replace the earlier bytes.
    const std::string name =
        "avatar_" + text(s.user->record, "userid") + "_" + std::to_string(a.nextPicture++) + ".jpg";
    a.pictures[name] = file->content;
    // Saved here because the accounts' kept state has no pictures in it; the raised counter and
    // the new address are kept by runLocked after the handler returns.
    station.stateStore().savePicture(name, file->content);
    const std::string url = station.hostUrl("mob") + "pictures/" + name;
    s.user->record["avatar"] = url;
    Reply reply;
    reply.body = {{"code", 0}, {"state", true}, {"message", "上传成功"}, {"avatar_url", url}};
    return reply;
  }
  Reply deleteAvatar(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    // Only the record's address changes, to the default picture; the uploaded bytes stay and can
    // still be fetched by name.
    s.user->record["avatar"] = station.hostUrl("mob") + "pictures/avatar_default.png";
    return Reply::ok(Json::object(), "头像已删除");
  }
  // An uploaded picture, else a sample one; the lock is held only while the uploaded ones are looked at.
  Reply picture(const Request& r) {
    std::string name = r.action.substr(std::string("pictures/").size());
    // Whatever follows a question mark is not part of the file's name.
    if (auto q = name.find('?'); q != std::string::npos) name.resize(q);
    Reply reply;
    // Decided by the name alone; uploads are all named .jpg and so go out as JPEG.
    reply.contentType = foundation::endsWith(name, ".png") ? "image/png" : "image/jpeg";
    // The name is joined to a folder's path below, so one that fails this check reaches neither
    // the uploads nor the disk and gets the 404.
    if (isPlainFileName(name)) {
      {
        std::lock_guard lock(accounts.mutex);
        load();
        if (auto it = accounts.pictures.find(name); it != accounts.pictures.end()) {
          // Copied while the lock is held, as other requests may change the map afterwards.
          reply.raw = it->second;
          return reply;
        }
      }
      std::string bytes;
      if (foundation::paths::readFile(foundation::paths::join(foundation::paths::join(dataDir, "pictures"), name),
                                      bytes)) {
        reply.raw = std::move(bytes);
        return reply;
      }
    }
    Reply missing = Reply::failure(404, "图片不存在");
    // The failure's code is in the body; the reply's own status is set separately.
    missing.status = 404;
    return missing;
  }

  // Delivery addresses of the signed-in user.
  Reply addresses(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    return Reply::ok(s.user->addresses);
  }
  Reply addAddress(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    if (text(r.params, "name").empty() || text(r.params, "address").empty())
      return Reply::failure(kBadRequest, "请填写收货人和地址");
    auto region = regionOfDistrict(areasPath, text(r.params, "districtid"));
    if (!region) return Reply::failure(kBadRequest, "所在区域不存在");
    // An address is the default only when the request says so, even the user's first; the old
    // default is cleared before the new one is added.
    const bool isDefault = foundation::jsonBool(r.params, "is_default");
    if (isDefault)
      for (auto& ad : s.user->addresses) ad["default"] = 0;
    Json address = {{"id", std::to_string(a.nextAddressId++)}, {"userid", text(s.user->record, "userid")},
                    {"name", text(r.params, "name")},          {"districtid", text(r.params, "districtid")},
                    {"address", text(r.params, "address")},    {"postcode", text(r.params, "postcode")},
                    {"mobile", text(r.params, "mobile")},      {"default", isDefault ? 1 : 0}};
    // Comes after the request's members, so where both have a member of the same name the region
    // file's value stands.
    address.update(*region);
    s.user->addresses.push_back(address);
    return Reply::ok(address, "添加成功");
  }
  Reply editAddress(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    Json* address = addressOf(*s.user, text(r.params, "id"));
    if (!address) return Reply::failure(kNoSuchAddress, "地址不存在");
    // A parameter that is present overwrites even when empty, unlike in editProfile; an absent one
    // leaves the member alone.
    for (const char* key : {"name", "districtid", "address", "postcode"})
      if (r.params.contains(key)) (*address)[key] = text(r.params, key);
    // This can make the address the default but not take the mark away: a false or missing
    // is_default changes nothing.
    if (foundation::jsonBool(r.params, "is_default")) makeDefault(*s.user, *address);
    return Reply::ok(*address, "修改成功");
  }
  Reply setDefaultAddress(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    Json* address = addressOf(*s.user, text(r.params, "id"));
    if (!address) return Reply::failure(kNoSuchAddress, "地址不存在");
    makeDefault(*s.user, *address);
    return Reply::ok(*address, "设置成功");
  }
  Reply deleteAddress(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    auto& list = s.user->addresses;
    const std::string id = text(r.params, "id");
    // The ids are unique, so the search ends at the erased entry and the shifted list is not
    // walked further. Deleting the default address does not choose another.
    for (size_t i = 0; i < list.size(); ++i)
      if (foundation::jsonString(list[i], "id") == id) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return Reply::ok(Json::object(), "删除成功");
      }
    return Reply::failure(kNoSuchAddress, "地址不存在");
  }

  // The station's FTP server for the reader submissions.
  Reply ftpAccount(Accounts& a, const Request& r) {
    auto s = sessionOf(a, r.params);
    if (s.refusal) return *s.refusal;
    Json sample = station.data("users");
    // A missing "ftp" member reads as null here and becomes an empty object, so the lookups below
    // have an object to read.
    Json ftp = sample.is_object() && sample["ftp"].is_object() ? sample["ftp"] : Json::object();
    // The id replaces "%@" in the sample's user name and goes with "encrypt" into the password,
    // the first 12 of the hash's 32 hex digits. Nothing is stored: the same record gives the same
    // password each time. The account expires 86400 seconds (a day) from the station's time unless
    // the data says otherwise.
    const std::string id = text(s.user->record, "userid");
    // The station's FTP server (vsftpd) takes anonymous logins only; the password is still
    // per user, as the real service hands it out.
    return Reply::ok({{"ftp_username", foundation::replaceAll(text(ftp, "ftp_username"), "%@", id)},
                      {"ftp_password", foundation::md5Hex(id + text(s.user->record, "encrypt")).substr(0, 12)},
                      {"ftp_server", text(ftp, "ftp_server")},
                      {"ftp_port", station.ftpPort()},
                      {"ftp_expire", station.nowTime() + foundation::jsonInt(ftp, "ftp_valid_seconds", 86400)}});
  }

  // The forum page reads a `status`, 0 for success and 1 for failure, so the replies are built by
  // hand and not with Reply::ok and Reply::failure.
  Reply forumPicture(Accounts& a, const Request& r) {
    Reply reply;
    const UploadedFile* file = nullptr;
    for (const auto& f : r.files)
      if (f.name == "userfile") file = &f;
    if (!file || file->content.empty()) {
      reply.body = {{"status", 1}, {"message", "没有收到图片"}};
      return reply;
    }
    // Takes its number from the same counter as the avatars; the prefix tells the two kinds apart.
    const std::string name = "bbs_" + std::to_string(a.nextPicture++) + ".jpg";
    a.pictures[name] = file->content;
    station.stateStore().savePicture(name, file->content);
    const std::string url = station.hostUrl("mob") + "pictures/" + name;
    // The forum page puts the thumbnail in its editor and links the full picture.
    reply.body = {{"status", 0}, {"message", "上传成功"}, {"url", url}, {"data", {{"thumb", url}, {"big", url}}}};
    return reply;
  }
};

}  // namespace

// All handlers share one AccountRoutes, and so one set of accounts and one mutex; the captured
// pointers keep it alive. Its members are filled in the order they are declared. The region file
// is found beside the editions folder: "a/editions" gives "a/areas.json", while a trailing slash
// would make it "a/editions/areas.json".
void Station::installAccountRoutes() {
  // The region names come from the application's own region file, by the district id.
  auto routes = std::make_shared<AccountRoutes>(
      *this, (std::filesystem::path(options_.editionsDir).parent_path() / "areas.json").string(), options_.dataDir);
  // Turns a member function into a route's handler that locks, loads, runs and keeps. A new
  // account action belongs in here unless it takes the lock itself.
  auto locked = [routes](AccountRoutes::LockedHandler handler) -> Handler {
    return [routes, handler](const Request& request) { return routes->runLocked(handler, request); };
  };
  // These two give the station's other code access to the signed-in user without showing it the
  // accounts or their lock.
  accountAccess_ = [routes](const Json& params, const AccountChange& change) {
    return routes->changeSignedInUser(params, change);
  };
  isSignedIn_ = [routes](const Json& params) { return routes->isSignedIn(params); };

  addRoutes({
      {"user", "register/license", locked(&AccountRoutes::license)},
      {"user", "register/getcode", locked(&AccountRoutes::registrationCode)},
      {"user", "register", locked(&AccountRoutes::registerUser)},
      {"user", "login", locked(&AccountRoutes::login)},
      {"user", "login/getcode/*", locked(&AccountRoutes::pictureCode)},
      {"user", "forgetpassword/getcode", locked(&AccountRoutes::resetCode)},
      {"user", "forgetpassword", locked(&AccountRoutes::resetPassword)},
      {"user", "profile/index/*", locked(&AccountRoutes::profile)},
      {"user", "profile/edit", locked(&AccountRoutes::editProfile)},
      {"user", "certify/mobile", locked(&AccountRoutes::certifyMobile)},
      {"user", "certify/emailCode", locked(&AccountRoutes::emailCode)},
      {"user", "certify/email", locked(&AccountRoutes::certifyEmail)},
      {"user", "profile/changeUsername", locked(&AccountRoutes::changeUsername)},
      {"user", "profile/changePassword", locked(&AccountRoutes::changePassword)},
      // Avatars: the upload carries no signature; the file is kept and served from the content host.
      {"user", "avatar/upload", locked(&AccountRoutes::uploadAvatar), Signing::None},
      {"user", "avatar/delete", locked(&AccountRoutes::deleteAvatar)},
      {"mob", "pictures/*", on(routes, &AccountRoutes::picture), Signing::None},
      // Delivery addresses of the signed-in user.
      {"user", "address/ls", locked(&AccountRoutes::addresses)},
      {"user", "address/add", locked(&AccountRoutes::addAddress)},
      {"user", "address/edit", locked(&AccountRoutes::editAddress)},
      {"user", "address/setDefault", locked(&AccountRoutes::setDefaultAddress)},
      {"user", "address/delete", locked(&AccountRoutes::deleteAddress)},
      // The FTP account of the reader submissions.
      {"pai", "api/common/ftpaccount", locked(&AccountRoutes::ftpAccount)},
      // The forum's picture upload: unsigned, the session rides in the address.
      {"bbs", "upload*", locked(&AccountRoutes::forumPicture), Signing::None},
  });
}

}  // namespace station

namespace station {

Reply Station::withSignedInUser(const Json& params, const AccountChange& change) const {
  // Until installAccountRoutes has run there are no accounts to ask, so each request counts as not
  // signed in.
  if (!accountAccess_) return Reply::failure(kNotSignedIn, "请先登录");
  return accountAccess_(params, change);
}

}  // namespace station
