#include "program/AppDelegate.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/ui/SideMenuContainerViewController.h"
#include "program/AdvertStartView.h"
#include "program/MainViewController.h"
#include "service/StatisticsService.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FTPService.h"
#include "view/common/WelcomeView.h"

#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ServiceHost.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/PushClient.h"
#include "platform/services/ShareClient.h"
#include "platform/store/Keychain.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

std::string infoValue(const std::optional<std::string>& value) { return value.value_or(""); }

}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::current() {
  return dynamic_cast<AppDelegate*>(ui::Application::sharedApplication().delegate());
}

// ---- launch ----

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const Json& launchOptions) {
  isBackground_ = false;
  window_ = std::make_shared<CustomWindow>(ui::Screen::mainBounds());
  configCoreData();
  tellDamagedStore();
  tellDamagedKeychain();
  tellDamagedSettings();
  // A sign-out the disk did not let finish, or a damaged session, must not leave the FTP password
  // behind until the editor happens to be opened.
  FTPService::forgetAccountLeftWithoutUser(ActivitiesStoreService::userIdOf(UserService::sharedInstance()));
  configShareSDK();
  configJPush(launchOptions);
  configCrashlytics();
  configWebUserAgent();
  NetStatusMonitor::sharedInstance().startMonitoring();
  PushHandleService::sharedInstance().setJPushTags();
  // The main screen reads the menu tree and hands back its side-menu container through the
  // delegate (AppComposition).
  mainViewController_ = std::make_shared<MainViewController>();
  window_->setRootViewController(mainViewController_);
  window_->makeKeyAndVisible();
  auto& app = ui::Application::sharedApplication();
  app.setStatusBarHidden(false);
  app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  configWelcomePage(launchOptions);
  return true;
}

std::string AppDelegate::storeName(const std::string& webUserAgent) {
  return store::ObjectStore::storeFileName(webUserAgent);
}

void AppDelegate::configCoreData() {
  std::string name = storeName(infoValue(ConfigService::sharedInstance().getWebUserAgent()));
  auto opened = store::ObjectStore::setupDefaultStore(name);
  if (opened) return;
  foundation::log::error("AppDelegate: the local store " + name + " cannot be opened: " + opened.error());
  // The file is kept for the next start; the reader hears once that this run stores nothing, after
  // the launch has put the window up.
  // What is typed is promised to be kept only where room for it could be set aside.
  const auto& local = store::ObjectStore::defaultStore();
  if (local.fileProblem() == store::ObjectStore::FileProblem::Unavailable)
    foundation::RunLoop::main().post([text = unsavedStoreText(local), tie = foundation::ServiceHost::tie()] {
      if (tie.holds()) UserNotice::sharedInstance().message(text);
    });
}

const char* AppDelegate::unsavedStoreText(const store::ObjectStore& local) {
  if (local.keepsLessThanPromised())
    return local.unsavedKeeping() == store::ObjectStore::Keeping::Part ? kStorePromiseShrankText : kStoreCannotKeepText;
  switch (local.unsavedKeeping()) {
    case store::ObjectStore::Keeping::All: return kStoreUnavailableText;
    case store::ObjectStore::Keeping::Part: return kStorePartlyKeptText;
    case store::ObjectStore::Keeping::Nothing: break;
  }
  return kStoreCannotKeepText;
}

void AppDelegate::tellDamagedKeychain() {
  // The session was in the damaged file, now kept aside: the reader hears once, after the launch
  // has put the window up, that the sign-in must be repeated.
  // A session whose item was sound in a file damaged elsewhere is still signed in: nothing to say.
  // A session record the keychain kept whole but that cannot be read goes the same way.
  if (store::Keychain::shared().startedFromDamagedFile() || UserService::sharedInstance().startedFromDamagedRecord())
    foundation::RunLoop::main().post([tie = foundation::ServiceHost::tie()] {
      if (tie.holds() && !UserService::sharedInstance().isLogin())
        UserNotice::sharedInstance().message(kKeychainDamagedText);
    });
}

void AppDelegate::tellDamagedStore() {
  // As a damaged keychain is told: once, after the launch has put the window up.
  const auto damage = store::ObjectStore::defaultStore().damagedAtStart();
  auto tell = [](const char* text) {
    foundation::RunLoop::main().post([text, tie = foundation::ServiceHost::tie()] {
      if (tie.holds()) UserNotice::sharedInstance().message(text);
    });
  };
  if (damage.found) tell(damage.rowsCarriedOver > 0 ? kStoreDamagedText : kStoreDamagedEmptyText);
  if (damage.keptChangesDamaged) tell(kKeptChangesDamagedText);
}

void AppDelegate::tellDamagedSettings() {
  // Asked after the launch, whose welcome-page check may find a mark of the wrong type and so
  // damage it has not found yet.
  foundation::RunLoop::main().post([tie = foundation::ServiceHost::tie()] {
    if (tie.holds() && foundation::UserDefaults::standard().startedFromDamagedFile())
      UserNotice::sharedInstance().message(kSettingsDamagedText);
  });
}

void AppDelegate::configShareSDK() {
  auto& config = ConfigService::sharedInstance();
  using services::ShareClient;
  ShareClient::shared().registerApp(
      infoValue(config.getShareKey()),
      {ShareClient::SinaWeibo, ShareClient::SMS, ShareClient::Copy, ShareClient::Wechat},
      [](int platform) {
        if (platform == ShareClient::SinaWeibo) ShareClient::shared().connectNativeClient(platform, "WeiboSDK");
        // The WeChat client answers to the application delegate, whose callbacks do nothing.
        if (platform == ShareClient::Wechat) ShareClient::shared().connectNativeClient(platform, "WXApi");
      },
      [](int platform) -> Json {
        auto& config = ConfigService::sharedInstance();
        if (platform == ShareClient::Wechat) return {{"appId", infoValue(config.getWXAppID())}, {"appSecret", ""}};
        if (platform == ShareClient::SinaWeibo)
          return {{"appKey", infoValue(config.getweiBoAppKey())},
                  {"appSecret", infoValue(config.getxinLangAppSecret())},
                  {"redirectUri", kWeiboRedirectUri},
                  {"authType", "both"}};
        return nullptr;
      });
}

void AppDelegate::configJPush(const Json& launchOptions) {
  auto& push = services::PushClient::shared();
  push.registerForRemoteNotificationTypes(services::PushClient::Badge | services::PushClient::Sound |
                                          services::PushClient::Alert);
  push.setup(launchOptions, infoValue(ConfigService::sharedInstance().getJPushKey()), kJPushChannel, true);
}

void AppDelegate::configCrashlytics() { services::CrashReporter::shared().start(); }

std::string AppDelegate::webEngineUserAgent() {
  const auto& device = device::Device::current();
  std::string version = foundation::replaceAll(device.systemVersion(), ".", "_");
  return "Mozilla/5.0 (" + device.model() + "; CPU " + device.model() + " OS " + version +
         " like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) Mobile/13E233";
}

void AppDelegate::configWebUserAgent() {
  std::string agent = webEngineUserAgent() + " " + infoValue(ConfigService::sharedInstance().getWebUserAgent()) +
                      foundation::Bundle::main().shortVersion();
  auto& defaults = foundation::UserDefaults::standard();
  defaults.registerDefaults({{"UserAgent", agent}});
  defaults.synchronize();
}

void AppDelegate::configWelcomePage(const Json& launchOptions) {
  auto& defaults = foundation::UserDefaults::standard();
  const std::string version = foundation::Bundle::main().shortVersion();
  // Settings that started empty from a damaged file, or hold a mark of the wrong type, are no new
  // installation: no welcome pages.
  if (!defaults.checkFlag(version) || (defaults.startedFromDamagedFile() && !defaults.boolForKey(version))) {
    defaults.setBool(version, true);
    defaults.synchronize();
  }
  if (ConfigService::sharedInstance().isShowWelComePage() && !defaults.boolForKey(version)) {
    // The last page opens the start-up view, without the launch options (AppComposition).
    if (auto welcome = WelcomeView::loadFromNib()) {
      welcome->show(false);
      // Stored when shown, not when finished: the pages show once per version even if the user
      // leaves them half-way.
      defaults.setBool(version, true);
      defaults.synchronize();
      return;
    }
    // Without the pages the start-up would never go on: go straight to the start-up view.
    foundation::log::error("AppDelegate: no welcome pages to show; going on to the start-up view");
  }
  configSysConfig(launchOptions);
}

void AppDelegate::configSysConfig(const Json& launchOptions) {
  if (auto view = AdvertStartView::loadFromNib())
    view->show(launchOptions);
  else
    foundation::log::error("AppDelegate: the start-up view cannot be loaded");
}

// ---- life cycle ----

void AppDelegate::applicationDidEnterBackground() {
  isBackground_ = true;
  foundation::NotificationCenter::defaultCenter().post(kAppBackgroundNotification);
  // An application in the background may be ended without another word (a phone reclaiming its
  // memory, a logout): what the screens handed the store as they heard of it is kept now.
  keepLocalStoreInBackground();
}

void AppDelegate::keepLocalStoreInBackground() {
  auto& local = store::ObjectStore::defaultStore();
  if (!local.hasChanges() || local.saveAndWait()) return;
  // Kept aside as the quit keeps it; the run goes on, and the save that works removes it again.
  if (auto kept = local.keepUnsavedChanges(); !kept)
    foundation::log::error(
        "AppDelegate: the unsaved changes could not be kept as the application went to the "
        "background: " +
        kept.error());
}

void AppDelegate::applicationWillEnterForeground() {
  foundation::NotificationCenter::defaultCenter().post(kWillEnterForegroundNotification);
}

void AppDelegate::applicationDidBecomeActive() {
  StatisticsService::sharedInstance().clientSession(infoValue(ConfigService::sharedInstance().getStatisticsKey()));
  isBackground_ = false;
  PushHandleService::sharedInstance().clearAllBadge();
  foundation::NotificationCenter::defaultCenter().post(kAddCycNoticeNotification);
}

void AppDelegate::applicationWillTerminate() {
  terminating_ = true;
  saveContext();
  saveLocalStoreAtQuit();
  // Nothing uses the template store after its save. Closed here, it is left as a clean close
  // leaves a store (its journal folded in, the close noted), and the next termination opens it
  // without reading it through and without recovering a journal; left open to the process's end,
  // every termination did both.
  templateStore_.reset();
  store::ObjectStore::cleanUpDefaultStore();
}

void AppDelegate::saveLocalStoreAtQuit() {
  auto& local = store::ObjectStore::defaultStore();
  if (!local.hasChanges()) return;
  // What a full disk held back during the run is written now that there may be room again.
  auto saved = local.saveAndWait();
  if (saved) return;
  foundation::log::error("AppDelegate: the local store could not be saved as the program ends: " + saved.error());
  const auto kept = local.keepUnsavedChanges();
  // The sentence names the cause the store had: a full disk, or a file that could not be used.
  if (local.failedForWantOfSpace())
    quitNotice_ = !kept ? kLostAtQuitText : *kept ? kPartlyKeptAtQuitText : kKeptAtQuitText;
  else
    quitNotice_ = !kept   ? kLostAtQuitUnwritableText
                  : *kept ? kPartlyKeptAtQuitUnwritableText
                          : kKeptAtQuitUnwritableText;
  UserNotice::sharedInstance().message(quitNotice_);
}

// ---- notifications ----

std::string AppDelegate::deviceTokenDescription(const std::string& token) {
  static const char* digits = "0123456789abcdef";
  std::string text = "<";
  for (size_t i = 0; i < token.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    auto byte = static_cast<unsigned char>(token[i]);
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text + ">";
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) {
  std::string text = foundation::replaceAll(foundation::replaceAll(deviceTokenDescription(token), "<", ""), ">", "");
  UserService::sharedInstance().setDeviceToken(text);
  services::PushClient::shared().registerDeviceToken(token);
}

void AppDelegate::applicationDidReceiveRemoteNotification(const Json& userInfo) {
  services::PushClient::shared().handleRemoteNotification(userInfo);
  if (isBackground_) PushHandleService::sharedInstance().handRemoteNotification(userInfo);
}

void AppDelegate::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    const Json& userInfo, const std::function<void(int)>& handler) {
  applicationDidReceiveRemoteNotification(userInfo);
  if (handler) handler(0);
}

void AppDelegate::applicationDidReceiveLocalNotification(const Json& userInfo) {
  if (isBackground_) PushHandleService::sharedInstance().handRemoteNotification(userInfo);
}

void AppDelegate::handRemoteNotification(const Json& launchOptions) {
  auto& push = PushHandleService::sharedInstance();
  if (launchOptions.is_object() && launchOptions.contains(ui::kLaunchOptionsRemoteNotificationKey)) {
    push.handRemoteNotification(launchOptions[ui::kLaunchOptionsRemoteNotificationKey]);
    push.clearAllBadge();
  }
  push.clearAllBadge();
}

// ---- the template store ----

std::string AppDelegate::templateStorePath() {
  return foundation::paths::join(foundation::paths::documents(), kTemplateStoreName);
}

store::ObjectStore* AppDelegate::managedObjectContext() {
  if (!templateStoreTried_) {
    templateStoreTried_ = true;
    auto storeObject = std::make_unique<store::ObjectStore>();
    std::string path = templateStorePath();
    if (auto opened = storeObject->open(path); opened)
      templateStore_ = std::move(storeObject);
    else
      foundation::log::error("Unresolved error " + opened.error() + ", {path = " + path + "}");
  }
  return templateStore_.get();
}

void AppDelegate::saveContext() {
  // A store opened now would have nothing to save. Its file is made at the first termination, as
  // it always was; after that, opening it at every quit only to find no changes cost each quit its
  // journal's making and removal, a millisecond with the network's loading still under way.
  if (!templateStoreTried_ && foundation::paths::exists(templateStorePath())) return;
  auto* context = managedObjectContext();
  if (!context || !context->hasChanges()) return;
  if (auto saved = context->saveAndWait(); !saved)
    foundation::log::error("Unresolved error " + saved.error() + ", {path = " + context->path() + "}");
}
