/*
 * Both directions share keyBuffer(), so a key text gives the same 16 bytes on either side;
 * encryption zero-fills, enciphers and then encodes, and decryption undoes those steps in reverse.
 */
#include "view/common/AES128Tool.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace {
constexpr size_t kKeySize = 16;
constexpr size_t kBlockSize = 16;

std::string keyBuffer(std::string_view key) {
  std::string buffer(kKeySize, '\0');
  // Replaces as many bytes as it copies, so the length stays 16: a 5-byte key keeps 11 zero bytes
  // after it.
  buffer.replace(0, std::min(key.size(), kKeySize), key.substr(0, kKeySize));
  return buffer;
}
}  // namespace

std::optional<std::string> AES128Tool::AES128Decrypt(std::string_view base64Text, std::string_view key) {
  auto cipher = foundation::base64Decode(base64Text);
  if (!cipher || cipher->size() % kBlockSize != 0) return std::nullopt;
  auto plain = foundation::aes128EcbDecrypt(*cipher, keyBuffer(key));
  if (!plain || !foundation::isValidUtf8(*plain)) return std::nullopt;
  auto text = processDecodedString(*plain);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> AES128Tool::AES128Encrypt(std::string_view plainText, std::string_view key) {
  std::string bytes(plainText);
  // Always at least one zero byte, so the decrypting side finds the end of the text.
  size_t diff = kBlockSize - bytes.size() % kBlockSize;
  // A 5-byte text gives 11; a 16-byte text gives 16, a whole extra block.
  foundation::log::console("diff is " + std::to_string(diff));
  bytes.append(diff, '\0');
  auto cipher = foundation::aes128EcbEncrypt(bytes, keyBuffer(key));
  if (!cipher) return std::nullopt;
  return foundation::base64Encode(*cipher);
}

std::optional<std::string> AES128Tool::processDecodedString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Without a NUL, find gives npos and substr keeps the whole text.
  return std::string(text.substr(0, text.find('\0')));
}
