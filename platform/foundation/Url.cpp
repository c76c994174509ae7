/*
 * Escapes and unescapes text byte by byte and cuts an address into parts by plain string searches.
 * parseUrl() peels the parts off in a fixed order: scheme, fragment, query, path, then what is
 * left as host and port. Each cut narrows what the next search sees, so the order matters. Path,
 * query and fragment keep their escapes as written.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/Text.h"

namespace foundation {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";
// The byte must come in unsigned: a negative char shifted right would index before the start of
// kHex.
void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string percentEscapeAddress(std::string_view address) {
  static constexpr std::string_view kEscaped = "\"<>\\^`{}| ";
  std::string out;
  out.reserve(address.size());
  for (unsigned char c : address) {
    if (c < 0x21 || c >= 0x7F || kEscaped.find(static_cast<char>(c)) != std::string_view::npos)
      appendEscaped(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string percentEscape(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || (c < 0x80 && keep.find(static_cast<char>(c)) != std::string_view::npos))
      out += static_cast<char>(c);
    else
      appendEscaped(out, c);
  }
  return out;
}

std::optional<std::string> percentUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two digits must follow the "%": "%4" stops here (0 + 2 >= 2), while "%41" goes on and gives
    // 4 * 16 + 1 = 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::optional<UrlParts> parseUrl(std::string_view address) {
  UrlParts parts;
  size_t schemeEnd = address.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
  parts.scheme = toLower(address.substr(0, schemeEnd));
  std::string_view rest = address.substr(schemeEnd + 3);
  // The fragment goes first, so that a "?" after the "#" stays in the fragment and starts no
  // query.
  size_t fragmentPos = rest.find('#');
  if (fragmentPos != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(fragmentPos + 1));
    rest = rest.substr(0, fragmentPos);
  }
  size_t queryPos = rest.find('?');
  if (queryPos != std::string_view::npos) {
    parts.query = std::string(rest.substr(queryPos + 1));
    rest = rest.substr(0, queryPos);
  }
  // With the query already gone, a "/" inside it cannot be taken for the start of the path.
  size_t pathPos = rest.find('/');
  std::string_view authority = rest.substr(0, pathPos);
  parts.path = pathPos == std::string_view::npos ? "" : std::string(rest.substr(pathPos));
  // The last "@" ends the user information, so "a@b@host" leaves "host".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    parts.port = static_cast<int>(integerValue(authority.substr(colon + 1)));
    authority = authority.substr(0, colon);
  }
  parts.host = toLower(authority);
  return parts;
}

}  // namespace foundation
