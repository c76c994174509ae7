#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// An http or https address read once, the way a web engine reads it (the WHATWG URL rules WebKit
// follows), so that what the application checks (the host it trusts) is what the engine connects
// to, and what it hands on is the address as that reading writes it back.
struct WebAddress {
  std::string scheme;  // "http" or "https"
  // Lower case: a name of letters, digits, "-", "_" and "."; an IPv4 address in dotted decimal
  // (however the address wrote it: "0x7f.1" is "127.0.0.1"); or an IPv6 address in brackets.
  std::string host;
  std::optional<uint16_t> port;  // none for the scheme's own port
  std::string path;              // from "/", with "." and ".." segments resolved
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  std::string href() const;
};

// The address read as an engine reads it, or nothing when it is not an http or https address the
// application can be sure of: blanks and control characters at its ends are dropped, but one inside
// it (which an engine drops or escapes), a backslash anywhere (an engine reads it as "/" in one
// place and escapes it in another), user information before an "@" (which an engine skips to
// reach the host after it), a bad port, and a host that does not read (empty, escaped to anything
// but plain letters and digits, non-ASCII, or a number that is no IPv4 address) all refuse it.
std::optional<WebAddress> parseWebAddress(std::string_view address);

}  // namespace foundation
