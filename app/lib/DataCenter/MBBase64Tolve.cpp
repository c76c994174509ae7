#include "lib/DataCenter/MBBase64Tolve.h"

#include "platform/foundation/Crypto.h"

std::string base64EncodingTolve(const std::string& bytes) { return foundation::base64Encode(bytes); }

std::optional<std::string> dataWithBase64EncodedStringTolve(const std::string& text) {
  // What the lenient reading skips is taken out, and the padding put back where the strict
  // decoder wants it; the decoder judges the rest.
  std::string symbols;
  symbols.reserve(text.size() + 2);
  for (unsigned char c : text) {
    if (c >= 0x80) return std::nullopt;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '=') continue;
    symbols += static_cast<char>(c);
  }
  if (symbols.size() % 4 == 1) return std::nullopt;
  symbols.append((4 - symbols.size() % 4) % 4, '=');
  return foundation::base64Decode(symbols);
}
