#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What an application-jump link asks for, under the names of the content item's fields it sets.
struct UrlJumpContent {
  int32_t contenttype = 0;
  std::optional<std::string> switch_type;
  std::optional<std::string> switch_value_iphone;
  std::optional<std::string> callback;
};

// The content jump dispatcher: opens the screen a content item, a menu entry or a link points at,
// and signs the addresses of the station's own web pages.
class JumpService {
 public:
  static JumpService& sharedInstance();

  // The address escaped with urlEncodeValue(); while a user is signed in and the address belongs
  // to a trusted host (TrustedHosts), first extended by the session parameters (auth, authcode,
  // system, userid, time, k, ua) that tell the page who is looking at it.
  std::string authUrl(const std::string& address) const;
  // Percent-escapes, in UTF-8, what may never stand in an address; reserved characters stay.
  std::string urlEncodeValue(std::string_view text) const;
  // Replaces the percent escapes, reading them as UTF-8; nothing when an escape is malformed or
  // the bytes are not UTF-8.
  std::optional<std::string> urlDecodeValue(std::string_view text) const;
  // Whether the address carries the edition's application-jump marker.
  bool isUrlJump(std::string_view address) const;
  // The parameters encrypted after the last marker of an application-jump link; nothing when they
  // cannot be decrypted. A link without a content type asks for type 1 (routed by switch type).
  std::optional<UrlJumpContent> urlJumpParse(std::string_view address) const;
};
