#pragma once

#include <optional>
#include <string>

// The device's checks of a new password, shared by registration, the reset and the change: a
// password must be given, be longer than 5 characters and match its confirmation exactly (nothing
// is trimmed). Longer or unusual passwords are left to the server.
namespace accountpassword {

inline constexpr const char* kEmpty = "请输入密码";
inline constexpr const char* kTooShort = "请输入6-16位字符（由数字、字母、符号组成）";
inline constexpr const char* kMismatch = "两次密码不一致，请重新输入";

// The error text for the first failed check, in the order empty, length, confirmation.
std::optional<std::string> refusal(const std::string& password, const std::string& confirmation);

// The checks of a form that sets a password with an SMS code (registration, the reset): the mobile
// number, the code, then the password rules above; the first failure's text.
std::optional<std::string> codeFormRefusal(const std::string& mobile, const std::string& code,
                                           const std::string& password, const std::string& confirmation);

}  // namespace accountpassword
