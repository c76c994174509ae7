#pragma once

#include <string>
#include <string_view>

// What a link from outside the application's own code may open: a push, a QR code, the web
// bridge, a banner's or a list item's link, a link inside a page. One table for every road, so no
// road can open a local file or run a script that another refuses.
class LinkPolicy {
 public:
  // What is said when a link is refused.
  static constexpr const char* kRefusedText = "无法打开此链接";

  enum class Kind {
    Web,      // http and https that read with certainty (foundation::parseWebAddress): the web screen
              // (or, where the road says so, the system)
    Phone,    // tel: the platform's phone
    Blank,    // about:blank: an empty page, harmless
    Refused,  // anything else: file, javascript, data, about, an unknown scheme, no scheme at all, and
              // http and https with user information, a backslash, a blank inside or a bad host
  };

  // The kind of the address, by its scheme read as a web engine reads it: blanks and control
  // characters around it are dropped, and tabs and line breaks inside it are no part of it.
  static Kind kindOf(std::string_view address);
  // The number a tel: link dials, percent escapes decoded ("tel:96110", "tel://961 10" → "96110",
  // "tel:%2B86-571-8888" → "+865718888"); empty when it names no number that can be dialled
  // (dialableNumber). An extension (";ext=12") follows a pause: "057187654321,12"; a link whose
  // number has a part no dialer takes (";isub=", ";postd=", an extension that is no digits) names
  // none.
  static std::string phoneNumberOf(std::string_view address);
  // A number as phoneNumberOf gives it (one with its extension after a pause included), as a
  // dialer takes it; empty for any other text.
  static std::string dialableWithExtension(std::string_view written);
  // The most digits of an extension dialled after a pause.
  static constexpr size_t kMostExtensionDigits = 10;
  // A number as a person or a page writes it, as a dialer takes it (foundation::telephoneNumber:
  // digits and a leading "+", the separators dropped); empty for any other text.
  static std::string dialableNumber(std::string_view written);
};
