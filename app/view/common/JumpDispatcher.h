#pragma once

#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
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

class ContentModel;
class MenuModel;

// The jump dispatcher as the screens of every area see it. The dispatcher itself (the program's
// JumpService) knows the screens of all areas; a screen that opens a content item, a menu entry or
// a link reaches it through here, so that no area includes another area's screens. The program
// installs it (AppComposition); without one, an item opens nothing and says so in the log.
//
// What does not name a screen (signing and escaping addresses, reading application-jump links,
// placing a screen on its host) is done here. Main thread only.
class JumpDispatcher {
 public:
  virtual ~JumpDispatcher() = default;

  // The installed dispatcher; one that opens nothing when none is.
  static JumpDispatcher& shared();
  // Installs the way to the dispatcher (null: none). A way rather than the dispatcher itself: the
  // dispatcher is a service of the application object in force, which ends and is made anew.
  using Source = JumpDispatcher& (*)();
  static void install(Source source);

  // Reports the tap and opens the item's screen (see JumpService::direct).
  virtual void direct(const std::shared_ptr<ContentModel>& item, ui::ViewController* host) = 0;
  // Reports the tap, runs the entry's login and mobile-number checks, then opens it.
  virtual void subMenuDirect(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host) = 0;
  // The login and mobile-number checks of a menu entry (`needlogin`, with `needauth`), then
  // `open` with the screen to open it on; a successful login or mobile check goes on to it.
  virtual void runMenuGates(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host,
                            std::function<void(ui::ViewController* host)> open) = 0;

  // Pushed, animated, on the host when it is a navigation controller, else on the host's navigation
  // controller; presented by the host, animated, when it has none.
  void pushViewController(ui::ViewController* host, const ui::ViewControllerRef& screen);

  // The address escaped with urlEncodeValue(); while a user is signed in and the address belongs
  // to a trusted host (TrustedHosts), first written back as the engine reads it
  // (foundation::parseWebAddress) and extended in its query by the session parameters (auth,
  // authcode, system, userid, time, k, ua) that tell the page who is looking at it. An address that
  // reading refuses is never signed.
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
  // A command of a page's bridge (a jump's switch type the web screen answers for the page that
  // sent it): no screen of its own, opened from anywhere else.
  static bool isPageBridgeCommand(std::string_view type) {
    return type == "login" || type == "regist" || type == "share";
  }
};
