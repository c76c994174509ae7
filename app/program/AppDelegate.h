#pragma once

#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/NotificationNames.h"
#include "view/common/CustomWindow.h"
#include "view/common/SideMenuList.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/SideMenuControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MainViewController;

namespace store {
class ObjectStore;
}

// The application delegate: runs the launch sequence (window, local store, sharing, push, crash
// reporter, web user agent, network monitor, push tags, main screen, then the welcome pages or the
// start-up view), receives the platform's life-cycle and notification callbacks, and keeps the
// state many screens share: the window, the side-menu list and the side-menu container.
class AppDelegate : public ui::ApplicationDelegate, public SideMenuList {
 public:
  // Said once when the local store's file cannot be used this run (no space, not writable), or a
  // save fails while the program runs: what was typed is held, and saved once there is room (at
  // the latest as the program ends, or kept in the room set aside for it for the next start).
  static constexpr const char* kStoreUnavailableText =
      "存储空间不足或无法写入，聊天记录等内容暂未保存；程序会保留这些内容，空间恢复后自动保存。";
  // Said instead, or once later, when what is unsaved does not fit the room set aside (or none could
  // be set aside): said while it is still on the screen, to be copied before the program ends.
  static constexpr const char* kStoreCannotKeepText =
      "存储空间不足，聊天记录等内容未能保存，也无法另行保留，退出后将会丢失；请先复制需要的内容。";
  // Said instead, or once later, when the room set aside holds only the earlier part of it: what
  // was typed from the text that outgrew it on will be lost.
  static constexpr const char* kStorePartlyKeptText =
      "存储空间不足，聊天记录等内容暂未保存；此前的内容程序会保留，空间恢复后自动保存；刚才及之后输入的内容无法另行保"
      "留，退出后将会丢失，请先复制需要的内容。";
  // Which of the three is true of the application's store now.
  static const char* unsavedStoreText(const store::ObjectStore& local);
  // Said as the program ends when its last save failed too: where what was not saved went.
  static constexpr const char* kKeptAtQuitText =
      "存储空间不足，部分聊天记录和投稿未能保存，已另行保留，下次打开时将自动恢复。";
  static constexpr const char* kPartlyKeptAtQuitText =
      "存储空间不足，部分聊天记录和投稿未能保存；较早的内容已另行保留，下次打开时将自动恢复，最近输入的内容无法保留，已"
      "经丢失。";
  static constexpr const char* kLostAtQuitText =
      "存储空间不足，部分聊天记录和投稿未能保存，也无法另行保留，退出后将会丢失。";
  // The same three when the disk had room, but the store's file could not be opened or written.
  static constexpr const char* kKeptAtQuitUnwritableText =
      "本地保存聊天记录和投稿的文件无法打开或写入，部分内容未能保存，已另行保留，下次打开时将自动恢复。";
  static constexpr const char* kPartlyKeptAtQuitUnwritableText =
      "本地保存聊天记录和投稿的文件无法打开或写入，部分内容未能保存；较早的内容已另行保留，下次打开时将自动恢复，最近输"
      "入的"
      "内容无法保留，已经丢失。";
  static constexpr const char* kLostAtQuitUnwritableText =
      "本地保存聊天记录和投稿的文件无法打开或写入，部分内容未能保存，也无法另行保留，退出后将会丢失。";
  // Said instead of what was promised, once, when the room set aside shrank below it: only the
  // earlier part of what was promised will be kept.
  static constexpr const char* kStorePromiseShrankText =
      "存储空间不足，另行保留的空间变小了：此前提示会保留的内容只能保留较早的一部分，其余内容退出后将会丢失，请先复制需"
      "要的"
      "内容。";
  // Said once when the local store's file was found damaged (and kept aside): what could still be
  // read of it was carried over, or nothing could.
  static constexpr const char* kStoreDamagedText =
      "本地保存的聊天记录和投稿文件已损坏，能读出的内容已恢复，其余内容未能找回。";
  static constexpr const char* kStoreDamagedEmptyText =
      "本地保存的聊天记录和投稿文件已损坏，其中的内容无法读出，已重新开始。";
  // Said once when what an earlier run kept aside unsaved was found damaged (and moved aside).
  static constexpr const char* kKeptChangesDamagedText = "上次未能保存而另行保留的聊天记录和投稿已损坏，未能恢复。";
  // Said once when the keychain's file was found damaged (and kept aside): the session is gone.
  static constexpr const char* kKeychainDamagedText = "登录信息已损坏，请重新登录。";
  // Said once when the settings file was found damaged (and kept aside): the settings start anew.
  static constexpr const char* kSettingsDamagedText = "设置文件已损坏，已恢复为默认设置。";
  static constexpr const char* kAppBackgroundNotification = notifications::kAppBackgroundNotification;
  static constexpr const char* kWillEnterForegroundNotification = notifications::kWillEnterForegroundNotification;
  static constexpr const char* kAddCycNoticeNotification = notifications::kAddCycNoticeNotification;
  static constexpr const char* kJPushChannel = "Publish channel";
  static constexpr const char* kTemplateStoreName = "lifeservice.sqlite";
  // The redirect address of the Weibo authorisation: the maker's web site.
  static constexpr const char* kWeiboRedirectUri = "http://www.tolvekasp.com/";

  AppDelegate();
  ~AppDelegate() override;

  // The application's delegate when it is an AppDelegate; null otherwise.
  static AppDelegate* current();

  ui::WindowRef window() const override { return window_; }
  void setWindow(std::shared_ptr<CustomWindow> window) { window_ = std::move(window); }
  const std::vector<std::shared_ptr<MenuModel>>& menuArr() const override { return menuArr_; }
  void setMenuArr(std::vector<std::shared_ptr<MenuModel>> menus) override { menuArr_ = std::move(menus); }
  const std::shared_ptr<ui::SideMenuControl>& menuController() const { return menuController_; }
  void setMenuController(std::shared_ptr<ui::SideMenuControl> controller) { menuController_ = std::move(controller); }
  bool isBackground() const { return isBackground_; }

  // ui::ApplicationDelegate
  bool applicationDidFinishLaunchingWithOptions(const Json& launchOptions) override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
  void applicationDidBecomeActive() override;
  void applicationWillResignActive() override {}
  void applicationWillTerminate() override;
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) override;
  void applicationDidReceiveRemoteNotification(const Json& userInfo) override;
  // The variant with a completion handler: the handler gets "new data" (0).
  void applicationDidReceiveRemoteNotificationFetchCompletionHandler(const Json& userInfo,
                                                                     const std::function<void(int)>& handler);
  void applicationDidReceiveLocalNotification(const Json& userInfo) override;

  // The launch steps.
  void configWelcomePage(const Json& launchOptions);
  void configSysConfig(const Json& launchOptions);
  void configCoreData();
  void tellDamagedKeychain();
  void tellDamagedStore();
  void tellDamagedSettings();
  void configShareSDK();
  void configJPush(const Json& launchOptions);
  void configCrashlytics();
  void configWebUserAgent();
  // What the start-up view's handPushStart does; nothing calls it.
  void handRemoteNotification(const Json& launchOptions);

  // The template store, opened on first use in the Documents folder; used only at termination.
  store::ObjectStore* managedObjectContext();
  static std::string templateStorePath();
  void saveContext();
  // What the person is told as the program ends (empty when everything was saved), and whether it
  // is ending: a failed save then is said by that sentence alone.
  const std::string& quitNotice() const { return quitNotice_; }
  bool isTerminating() const { return terminating_; }

  // The text description of a device token's bytes: "<" and groups of four bytes in hexadecimal,
  // separated by spaces, and ">".
  static std::string deviceTokenDescription(const std::string& token);
  // The local store's file name for a `webUserAgent` value.
  static std::string storeName(const std::string& webUserAgent);
  // What the platform's web engine reports as its user agent.
  static std::string webEngineUserAgent();

 private:
  std::shared_ptr<CustomWindow> window_;
  std::vector<std::shared_ptr<MenuModel>> menuArr_;
  std::shared_ptr<ui::SideMenuControl> menuController_;
  // The first root screen stays after the side-menu container replaces it: it hosts the game page.
  std::shared_ptr<MainViewController> mainViewController_;
  bool isBackground_ = false;
  std::unique_ptr<store::ObjectStore> templateStore_;
  bool templateStoreTried_ = false;
  bool terminating_ = false;
  std::string quitNotice_;

  // Saves the local store's pending changes as the program ends; kept aside when that fails.
  void saveLocalStoreAtQuit();
  // The same as the application goes to the background, without a word: it may not come back.
  void keepLocalStoreInBackground();
};
