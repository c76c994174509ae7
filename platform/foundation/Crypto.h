#pragma once

#include <optional>
#include <string>
#include <string_view>

// Digests and codecs over OpenSSL.
namespace foundation {

// Lower-case hexadecimal MD5 of the bytes (32 characters).
std::string md5Hex(std::string_view bytes);
// Standard Base64 (RFC 4648) with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
// Strict standard Base64: absent on any character outside the alphabet, a wrong padding or a
// length that is not a multiple of four.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace foundation
