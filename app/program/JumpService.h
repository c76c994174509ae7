#pragma once

#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"
#include "view/common/JumpDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentModel;
class MenuModel;
struct PushJump;
namespace ui {
class Window;
}

// The content jump dispatcher: opens the screen a content item, a menu entry or a link points at,
// and signs the addresses of the station's own web pages.
//
// A host is the screen a tap came from: a navigation controller, a screen inside one, or a screen
// without one. Every screen opened here is placed by pushViewController(). Main thread only.
class JumpService : public JumpDispatcher, public ui::AlertViewDelegate {
 public:
  static constexpr int64_t kInstallAlertTag = 9001;
  static constexpr int64_t kHotlineAlertTag = 9002;
  static constexpr const char* kUnsupportedText = "当前版本不支持该跳转类型，请升级到最新版本!";
  static constexpr const char* kInstallAlertTitle = "需安装第三方App支持,是否立即前往下载？";
  static constexpr const char* kHotlineAlertTitle = "是否拨打96110文明热线？";
  static constexpr const char* kHotlineNumber = "96110";
  // The App Store page of an application id.
  static std::string appStoreUrl(const std::string& appId);

  static JumpService& sharedInstance();

  // Reports the tap ("nav_click" with the item's full_path) and opens the item's screen: by switch
  // type for content type 1, by content type for 2 to 4; any other type only tells the user that
  // this version cannot open it.
  void direct(const std::shared_ptr<ContentModel>& item, ui::ViewController* host) override;
  // Reports the tap ("nav_click" with the entry's name), runs the login and mobile-number checks
  // the entry asks for, then opens it.
  void subMenuDirect(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host) override;
  // The login and mobile-number checks of a menu entry (`needlogin`, with `needauth`), then
  // `open` with the screen to open it on; a successful login or mobile check goes on to it.
  void runMenuGates(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host,
                    std::function<void(ui::ViewController* host)> open) override;
  // Opens a sub-menu entry without checks.
  void jumpSubMenu(const std::shared_ptr<MenuModel>& entry, ui::ViewController* host);
  // Opens the screen a push asks for (PushHandleService hands it over), or tells the user that this
  // version cannot open it. The screen is shown at a later turn of the main queue, without
  // animation: pushed onto the navigation controller of the screen in front, or presented from it
  // inside a new pan-back navigation controller when it has none. A screen routed during start-up,
  // before the side-menu shell has replaced the bare main screen and the start-up view has gone,
  // is kept and shown then: shown earlier, it would go with the main screen it was shown on.
  void pushDirect(const PushJump& jump);
  // Whether start-up is over for routed push screens: the application's side-menu shell is the
  // window's root and the start-up view has gone (always, without the application's delegate).
  static bool isMainScreenInPlace();
  // Push screens kept until start-up is over.
  size_t heldScreenCount() const { return held_.size(); }
  // The application's screens close: the push screens kept go with them, and one routed but not
  // yet shown is not shown.
  void screensClosed();

  // The install alert (9001): button 1 opens the remembered download address; button 0 does
  // nothing. The hotline's question (9002) is CallPhoneHelper's, as every number's is.
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int64_t buttonIndex) override;

  // The download address remembered while the install alert is up.
  const std::optional<std::string>& downloadUrl() const { return downloadUrl_; }

  ~JumpService() override;

 private:
  friend class AppServices;
  JumpService();
  // The login screen, placed on the host; its completion runs after a successful login.
  void loginFirst(ui::ViewController* host, std::function<void()> then);
  void openMobileCheck(ui::ViewController* host, std::function<void()> then);
  std::shared_ptr<ui::AlertViewDelegate> delegateRef();
  // Shows a push screen the way pushDirect() says, at a later turn of the main queue.
  static void showPushedScreen(const ui::ViewControllerRef& screen);
  void hold(const ui::ViewControllerRef& screen);
  void releaseHeld();

  std::optional<std::string> downloadUrl_;
  std::vector<ui::ViewControllerRef> held_;
  // The window the held push screens wait for; a new launch's window drops them.
  std::weak_ptr<ui::Window> heldFor_;
  // Alerts hold their delegate weakly: this handle owns nothing, and ends with the dispatcher.
  std::shared_ptr<ui::AlertViewDelegate> delegateRef_;
};
