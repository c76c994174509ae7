#include "lib/DataCenter/MBBase64Tolve.h"

#include "platform/foundation/Crypto.h"

std::string base64EncodingTolve(const std::string& bytes) { return foundation::base64Encode(bytes); }

std::optional<std::string> dataWithBase64EncodedStringTolve(const std::string& text) {
  std::string out;
  uint32_t group = 0;
  int count = 0;
  for (unsigned char c : text) {
    if (c >= 0x80) return std::nullopt;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '=') continue;
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      return std::nullopt;
    group = (group << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>((group >> 16) & 0xFF);
      out += static_cast<char>((group >> 8) & 0xFF);
      out += static_cast<char>(group & 0xFF);
      group = 0;
      count = 0;
    }
  }
  if (count == 1) return std::nullopt;
  if (count == 2) out += static_cast<char>((group >> 4) & 0xFF);
  if (count == 3) {
    out += static_cast<char>((group >> 10) & 0xFF);
    out += static_cast<char>((group >> 2) & 0xFF);
  }
  return out;
}
