#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Percent-escapes a whole address as UTF-8: blanks, control characters, non-ASCII bytes and
// " < > \ ^ ` { } | are escaped; everything else (reserved characters, "%" and "#" included) stays,
// so an address that is already escaped is not escaped twice.
std::string percentEscapeAddress(std::string_view address);
// Percent-escapes every byte except ASCII letters, digits and the characters in `keep`.
std::string percentEscape(std::string_view text, std::string_view keep = "-._~");
// Decodes %XX escapes as UTF-8 ("+" stays "+"); absent when an escape is malformed or the result
// is not valid UTF-8.
std::optional<std::string> percentUnescape(std::string_view text);

// The parts of an address, as far as the application looks at them.
struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case
  int port = 0;        // 0 when none is given
  std::string path;
  std::string query;  // without "?"
  std::string fragment;
};
std::optional<UrlParts> parseUrl(std::string_view address);

}  // namespace foundation
