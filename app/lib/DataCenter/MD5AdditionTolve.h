#pragma once

#include <optional>
#include <string>

// MD5 text of a text's UTF-8 bytes (32 lower-case hexadecimal characters); absent for "".
std::optional<std::string> stringFromMD5Tolve(const std::string& text);
// The same result, under the name the signed web addresses and the recorder use.
std::optional<std::string> stringFromMD5(const std::string& text);
