/*
 * Checks a new password and the form around it on the device, returning the text of the first
 * failure or nothing when all checks pass.
 */
#include "view/user/AccountPasswordRules.h"

#include "platform/foundation/Text.h"

namespace accountpassword {

std::optional<std::string> refusal(const std::string& password, const std::string& confirmation) {
  if (password.empty()) return std::string(kEmpty);
  // Characters as the phone counts them (UTF-16 units).
  if (foundation::utf16Length(password) <= 5) return std::string(kTooShort);
  // Compared exactly and after the length check, so a short password is reported as short even
  // when the two differ.
  if (password != confirmation) return std::string(kMismatch);
  return std::nullopt;
}

std::optional<std::string> codeFormRefusal(const std::string& mobile, const std::string& code,
                                           const std::string& password, const std::string& confirmation) {
  if (mobile.empty()) return std::string("请输入手机号");
  if (code.empty()) return std::string("请输入验证码");
  return refusal(password, confirmation);
}

}  // namespace accountpassword
