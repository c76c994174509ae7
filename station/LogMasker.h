#pragma once

#include <string>
#include <string_view>

namespace station {

// What the station's log never shows: the session token and its signed forms, passwords, the
// sign-in's scrambled credentials, verification codes, the FTP password, and the stored password
// hashes and their salts: the keys the application keeps out of its own log (foundation's
// LogMask), found by name and inside addresses, a Referer's too; the station keeps tokens only as
// their SHA-256, and its log must not undo that.
class LogMasker {
 public:
  static constexpr const char* kMask = "******";

  // Whether a parameter, field or header of this name holds a secret (names in any case).
  static bool isSecret(std::string_view name);
  // JSON text with the value of every secret key replaced by "******", found by key in the text
  // itself: a cut text, a secret holding an object or a list, and text that is no JSON are masked
  // too.
  static std::string maskJson(std::string_view text);
  // The same for a request's or reply's body of this action: the address book's recipient name too.
  static std::string maskJson(std::string_view text, std::string_view action);
  // A request target ("/path?a=1&auth=…") with the values of its secret query parameters masked.
  static std::string maskTarget(std::string_view target);
  // A header's value as the log shows it: masked whole under a secret name, else with the secrets
  // of any address inside it masked (a signed page's address comes back as its pictures' Referer).
  static std::string maskHeader(std::string_view name, std::string_view value);
};

}  // namespace station
