#pragma once

#include <string>

// Standard Base64 (RFC 4648 alphabet, "=" padding) between texts and bytes; the login screen
// decodes its picture code with it. Text that is not Base64 decodes to nothing (empty bytes), so a
// broken picture code leaves the picture empty rather than showing garbage.
class Base64Util {
 public:
  // Base64 text → bytes; empty when the text does not decode.
  static std::string decodeBase64ToData(const std::string& text);
  // Base64 text → UTF-8 text; empty when the text does not decode or the bytes are not UTF-8.
  static std::string decodeBase64(const std::string& text);
  // UTF-8 text → Base64 text.
  static std::string encodeBase64(const std::string& text);
};
