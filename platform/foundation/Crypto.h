#pragma once

#include <optional>
#include <string>
#include <string_view>

// Digests and codecs: MD5 and Base64 of our own (no library to load), AES through OpenSSL.
namespace foundation {

// Lower-case hexadecimal MD5 of the bytes (32 characters).
std::string md5Hex(std::string_view bytes);
// Standard Base64 (RFC 4648) with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
// Strict standard Base64: absent on any character outside the alphabet, a wrong padding or a
// length that is not a multiple of four.
std::optional<std::string> base64Decode(std::string_view text);

// AES-128 in ECB mode without padding of its own, over whole 16-byte blocks. The key must be
// exactly 16 bytes. Absent when the input is not a whole number of blocks, the key has another
// length or the cipher reports an error.
std::optional<std::string> aes128EcbEncrypt(std::string_view bytes, std::string_view key);
std::optional<std::string> aes128EcbDecrypt(std::string_view bytes, std::string_view key);

}  // namespace foundation
