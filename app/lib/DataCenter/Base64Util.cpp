#include "lib/DataCenter/Base64Util.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Text.h"

namespace {

// Our texts are UTF-8 already; bytes that are not (a broken reply) cannot be converted and are
// dropped, as a UTF-8 conversion that may lose characters would.
std::string base64util_utf8Bytes(const std::string& text) {
  if (foundation::isValidUtf8(text)) return text;
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x80) out += c;
  return out;
}

}  // namespace

std::string Base64Util::decodeBase64ToData(const std::string& text) {
  return foundation::base64Decode(base64util_utf8Bytes(text)).value_or(std::string());
}

std::string Base64Util::decodeBase64(const std::string& text) {
  std::string bytes = decodeBase64ToData(text);
  return foundation::isValidUtf8(bytes) ? bytes : std::string();
}

std::string Base64Util::encodeBase64(const std::string& text) { return foundation::base64Encode(text); }
