#pragma once

#include <optional>
#include <string>
#include <string_view>

// AES-128 in ECB mode for the encrypted parameters of application-jump links. The key is the key
// text's UTF-8 bytes zero-filled to 16 (a longer key is cut to 16 bytes); the plain text is framed
// with zero bytes, so a decrypted text ends at its first NUL.
class AES128Tool {
 public:
  // Base64 text (standard alphabet) → plain text; nothing when the text is not Base64, not a whole
  // number of 16-byte blocks, not UTF-8 once decrypted, or empty once cut.
  static std::optional<std::string> AES128Decrypt(std::string_view base64Text, std::string_view key);
  // Plain text → Base64 of the cipher bytes; the text gets 1 to 16 zero bytes to fill its last
  // block. Nothing when the cipher reports an error.
  static std::optional<std::string> AES128Encrypt(std::string_view plainText, std::string_view key);
  // The text up to its first NUL; nothing for an empty text.
  static std::optional<std::string> processDecodedString(std::string_view text);
};
