#pragma once

#include <string>

// The screens' side of the link table (LinkPolicy): what a link from outside opens, the same on
// every road (a push, a QR code, a banner's or list item's link, a link inside a page).
class LinkGate {
 public:
  // Whether a web page may be opened on the address: http, https and about:blank may. A tel: link
  // asks first, as the hotline does, and goes to the platform's phone on "确定" instead, and any other link is refused
  // with LinkPolicy's sentence (or, when `sayRefusal` is false, as for what a page's own script asks, only in the log);
  // neither opens a page.
  static bool allowsWebPage(const std::string& address, bool sayRefusal = true);
};
