#pragma once

#include <string>

// The screens' side of the link table (LinkPolicy): what a link from outside opens, the same on
// every road (a push, a QR code, a banner's or list item's link, a link inside a page).
class LinkGate {
 public:
  // Whether a web page may be opened on the address: http, https and about:blank may. A tel: link
  // asks first, as the hotline does, and goes to the platform's phone on "确定" instead, and any other link is refused
  // with LinkPolicy's sentence; neither opens a page. When `byPerson` is false (what a page's own script asks, with no
  // tap behind it) nothing is asked or said: the step goes only to the log.
  static bool allowsWebPage(const std::string& address, bool byPerson = true);
};
