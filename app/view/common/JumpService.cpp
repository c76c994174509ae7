/*
 * Signs web addresses for the signed-in user, escapes and unescapes them, and reads the parameters
 * carried by application-jump links. authUrl adds the session parameters, stamped with
 * serverNowDate, or only escapes the address when its conditions are not met. For links, isUrlJump
 * tests for the configured marker, and urlJumpParse cuts out the payload, unescapes it, decrypts
 * it and sorts its pairs into a UrlJumpContent.
 */
#include "view/common/JumpService.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MD5AdditionTolve.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "view/common/AES128Tool.h"

#include <algorithm>
#include <climits>

namespace {
// The server-corrected time in whole seconds: the device clock moved by the offset measured when
// the system configuration arrived; the device clock alone while that gives nothing positive.
int64_t serverNowDate() {
  auto now = static_cast<int64_t>(foundation::now());
  auto& defaults = foundation::UserDefaults::standard();
  int64_t local = defaults.integerForKey("localNowTime");
  int64_t server = defaults.integerForKey("serverNowTime");
  int64_t corrected = 0;
  // With now 1000, local 900 and server 5000 the result is 5000 + 100 = 5100. The subtraction has
  // to come first, as the addition reuses its result, and an overflow in either falls back to the
  // device clock.
  if (__builtin_sub_overflow(now, local, &corrected) || __builtin_add_overflow(server, corrected, &corrected))
    return now;
  return corrected > 0 ? corrected : now;
}
}  // namespace

JumpService& JumpService::sharedInstance() {
  static JumpService instance;
  return instance;
}

std::string JumpService::authUrl(const std::string& address) const {
  auto& users = UserService::sharedInstance();
  auto user = users.userInfo();
  // The token goes only to the station's own pages: any other page could hand it on.
  if (!users.isLogin() || !user || !TrustedHosts::isTrustedUrl(address)) return urlEncodeValue(address);

  auto& config = ConfigService::sharedInstance();
  std::string token = users.auth().value_or("");
  std::string userid = user->userid.value_or("");
  // The time is read once, so the digest and the time parameter sent beside it agree; the web key
  // goes into the digest and not into the address.
  std::string time = std::to_string(serverNowDate());
  std::string digest = stringFromMD5(userid + time + config.getWebkey().value_or("")).value_or("");

  std::string signedAddress = address;
  signedAddress += address.find('?') != std::string::npos ? "&" : "?";
  signedAddress += "auth=" + token + "&authcode=" + token + "&system=0&userid=" + userid + "&time=" + time +
                   "&k=" + digest + "&ua=" + config.getUserAgent().value_or("");
  return urlEncodeValue(signedAddress);
}

std::string JumpService::urlEncodeValue(std::string_view text) const {
  return foundation::percentEscapeAddress(text);
}

std::optional<std::string> JumpService::urlDecodeValue(std::string_view text) const {
  // UTF-8, not ASCII: a web page writes a Chinese title as UTF-8 escapes.
  return foundation::percentUnescape(text);
}

bool JumpService::isUrlJump(std::string_view address) const {
  auto marker = ConfigService::sharedInstance().getUrlJumpMatchString();
  // An empty marker would be found in every address, so it counts as none.
  return marker && !marker->empty() && address.find(*marker) != std::string_view::npos;
}

std::optional<UrlJumpContent> JumpService::urlJumpParse(std::string_view address) const {
  auto& config = ConfigService::sharedInstance();
  auto marker = config.getUrlJumpMatchString();
  if (!marker || marker->empty()) return std::nullopt;

  std::string_view payload = address;
  // With the marker "MARK", "x?MARK123" gives "123"; an address without the marker is taken whole
  // as the payload.
  if (size_t at = address.rfind(*marker); at != std::string_view::npos) payload = address.substr(at + marker->size());
  // Unescaping comes before decryption because base64 characters such as "+" may arrive escaped,
  // as "%2B".
  auto base64 = urlDecodeValue(payload);
  if (!base64) return std::nullopt;
  auto plain = AES128Tool::AES128Decrypt(*base64, config.getUrlParamAES128Key().value_or(""));
  if (!plain) return std::nullopt;

  UrlJumpContent item;
  // The text is split before its values are unescaped, so an escaped "&" or "=" inside a value
  // does not cut it. A name that occurs twice keeps its last value, and unknown names are ignored.
  for (const std::string& pair : foundation::split(*plain, "&")) {
    std::vector<std::string> parts = foundation::split(pair, "=");
    const std::string& name = parts.front();
    const std::string& value = parts.back();
    // A ct of 3000000000 is clamped to 2147483647 instead of wrapping in the cast.
    if (name == "ct")
      item.contenttype = static_cast<int32_t>(std::clamp<int64_t>(foundation::integerValue(urlDecodeValue(value).value_or("")),
                                                                  INT32_MIN, INT32_MAX));
    else if (name == "t")
      item.switch_type = urlDecodeValue(value);
    else if (name == "v")
      item.switch_value_iphone = urlDecodeValue(value);
    else if (name == "callback")
      item.callback = urlDecodeValue(value);
  }
  if (item.contenttype == 0) item.contenttype = 1;
  return item;
}
