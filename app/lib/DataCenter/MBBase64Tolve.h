#pragma once

#include <optional>
#include <string>

// Base64 of a byte buffer (standard alphabet, "=" padding, no line breaks); "" for no bytes.
std::string base64EncodingTolve(const std::string& bytes);
// Lenient decoding: white space and "=" are skipped wherever they stand; absent for a character
// outside the alphabet, any non-ASCII character, or a final group of a single symbol.
std::optional<std::string> dataWithBase64EncodedStringTolve(const std::string& text);
