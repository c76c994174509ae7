/*
 * The foundation library does the hashing; stringFromMD5 only forwards, so both names answer
 * alike.
 */
#include "lib/DataCenter/MD5AdditionTolve.h"

#include "platform/foundation/Crypto.h"

std::optional<std::string> stringFromMD5Tolve(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return foundation::md5Hex(text);
}

std::optional<std::string> stringFromMD5(const std::string& text) { return stringFromMD5Tolve(text); }
