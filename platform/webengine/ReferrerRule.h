#pragma once

// What a page may tell another host of where a request comes from. A signed page's address holds
// the session in its query; the page's own markup can ask the engine for its whole address as
// referrer (a referrer policy on a picture, a style sheet, a fetch or a frame, a meta tag of its
// own). The rule is applied by the web-process extension to every request the engine sends,
// redirects included, where no page script reaches: another origin learns the origin alone.
// Standard C++ only, so that both the extension and the tests use it.

#include <optional>
#include <string>
#include <string_view>

namespace webengine {

struct Origin {
  std::string scheme, host;
  // Empty for the scheme's own port.
  std::string port;
  bool operator==(const Origin&) const = default;
  std::string text() const { return scheme + "://" + host + (port.empty() ? "" : ":" + port); }
};

// The origin of an absolute address as the engine writes it ("scheme://[user@]host[:port]/…"), or
// nothing where it has no host.
inline std::optional<Origin> originOf(std::string_view address) {
  const size_t colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  Origin origin;
  origin.scheme = lower(address.substr(0, colon));
  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  // A port follows the last colon that is not inside an IPv6 address's brackets.
  const size_t bracket = authority.rfind(']');
  const size_t portAt = authority.rfind(':');
  if (portAt != std::string_view::npos && (bracket == std::string_view::npos || portAt > bracket)) {
    origin.port = std::string(authority.substr(portAt + 1));
    authority = authority.substr(0, portAt);
  }
  origin.host = lower(authority);
  if (origin.host.empty()) return std::nullopt;
  if ((origin.scheme == "http" && origin.port == "80") || (origin.scheme == "https" && origin.port == "443"))
    origin.port.clear();
  return origin;
}

// The Referer a request to `destination` may carry when the page asked for `referrer`: the same
// origin keeps what it asked; another origin gets the asking origin alone ("http://h:1/"); none goes
// from a secure page to a plain one, nor from a page that is no web address. Empty means none.
inline std::string allowedReferrer(std::string_view referrer, std::string_view destination) {
  const auto from = originOf(referrer);
  if (!from || (from->scheme != "http" && from->scheme != "https")) return {};
  const auto to = originOf(destination);
  if (to && *to == *from) return std::string(referrer);
  if (from->scheme == "https" && (!to || to->scheme != "https")) return {};
  return from->text() + "/";
}

// Whether a hyperlink-auditing ping (a link's `ping` attribute: a POST with Ping-To, and Ping-From
// naming the whole page) may go to `destination`. The page's own origin may hear which link its
// reader followed, as it sees its own Referer; any other host would learn the page's address, so
// no ping goes to one (the engine sends no Ping-From to another origin only from a secure page,
// and its switch for pings does nothing).
inline bool allowedPing(std::string_view pingFrom, std::string_view destination) {
  const auto from = originOf(pingFrom);
  const auto to = originOf(destination);
  return from && to && *from == *to;
}

}  // namespace webengine
