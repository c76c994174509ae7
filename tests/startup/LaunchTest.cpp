// The launch sequence and the delegate's callbacks: what the platform's outside services were
// given, the window and its screens, life-cycle effects, pushes and shakes.
#include "BootFixture.h"

#include "lib/DataCenter/NotificationNames.h"
#include "service/StatisticsService.h"
#include "service/ftp/FTPService.h"

#include "platform/foundation/Paths.h"
#include "platform/store/Keychain.h"
#include "support/AlertTaps.h"
#include "support/FullDisk.h"

#include <filesystem>

namespace boot_test {
namespace {

class LaunchTest : public BootTest {
 protected:
  // A launch that finds the session damaged: said once, nobody signed in, and `text` kept aside
  // at `aside` for the owner alone.
  void launchFindingTheSessionDamaged(const std::string& aside, const std::string& text) {
    launch();
    loop.drain();
    EXPECT_EQ(alertsShowing(AppDelegate::kKeychainDamagedText), 1);
    EXPECT_FALSE(UserService::sharedInstance().isLogin());
    std::string kept;
    EXPECT_TRUE(foundation::paths::readFile(aside, kept));
    EXPECT_EQ(kept, text);
    EXPECT_EQ(std::filesystem::status(aside).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
};

TEST_F(LaunchTest, LaunchRegistersTheOutsideServicesAndInstallsTheScreens) {
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "T"}, {"mobile_checked", 1}});
  ASSERT_TRUE(UserService::sharedInstance().auth());  // the session is held
  launch({{"source", "test"}});

  auto* window = dynamic_cast<CustomWindow*>(delegate->window().get());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->frame(), ui::Rect(0, 0, 375, 667));
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(dynamic_cast<MainViewController*>(window->rootViewController()));
  // The start-up view came last, above the main screen.
  ASSERT_TRUE(startView());
  EXPECT_EQ(window->subviews().back(), startView());
  EXPECT_EQ(startView()->launchOptions(), (Json{{"source", "test"}}));
  auto& app = ui::Application::sharedApplication();
  EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_FALSE(app.isStatusBarHidden());

  EXPECT_TRUE(store::ObjectStore::defaultStore().isOpen());
  EXPECT_EQ(store::ObjectStore::defaultStore().path(),
            foundation::paths::join(foundation::paths::applicationSupport(), "VelmoraTv.sqlite"));

  auto& share = services::ShareClient::shared();
  EXPECT_TRUE(share.isRegistered());
  EXPECT_EQ(share.appKey(), "sharevelmora01");
  EXPECT_EQ(share.activePlatforms(), (std::vector<int>{1, 19, 21, 997}));
  EXPECT_EQ(share.nativeClientsForTesting().size(), 2u);
  EXPECT_EQ(share.configurationsForTesting().at(997), (Json{{"appId", "wx7e210avelmor"}, {"appSecret", ""}}));
  EXPECT_EQ(share.configurationsForTesting().at(1)["appKey"], "2100011");
  EXPECT_EQ(share.configurationsForTesting().at(1)["appSecret"], "sinavelmorasecret01");

  auto& push = services::PushClient::shared();
  EXPECT_EQ(push.registeredTypesForTesting(), 7);
  EXPECT_TRUE(push.isSetUpForTesting());
  EXPECT_EQ(push.appKey(), "jpushvelmora01");
  EXPECT_EQ(push.channel(), "Publish channel");
  EXPECT_TRUE(push.isProductionForTesting());
  EXPECT_EQ(push.launchOptions(), (Json{{"source", "test"}}));
  ASSERT_EQ(push.tagRequestsForTesting().size(), 1u);
  EXPECT_EQ(push.tagRequestsForTesting()[0],
            (std::set<std::string>{"userid_1001", "mobile_checked_1", "login_1",
                                   "deveiceid_8F1C2D3E-0000-4000-8000-000000"}));  // 40 characters
  EXPECT_TRUE(services::CrashReporter::shared().isStartedForTesting());

  // Registered, not stored: a later run registers its own.
  auto agent = foundation::UserDefaults::standard().stringForKey("UserAgent");
  ASSERT_TRUE(agent);
  EXPECT_TRUE(agent->starts_with("Mozilla/5.0 (iPhone; CPU iPhone OS 9_3 like Mac OS X)")) << *agent;
  EXPECT_TRUE(agent->ends_with(" VelmoraTv_VelMora3.2.0")) << *agent;
  std::string stored;
  ASSERT_TRUE(foundation::UserDefaults::standard().synchronize());
  ASSERT_TRUE(foundation::paths::readFile(foundation::UserDefaults::standard().path(), stored));
  EXPECT_EQ(stored.find("Mozilla"), std::string::npos);

  // No keys or hosts before the configuration; the network monitor reports the state its start
  // found at the next turn.
  EXPECT_EQ(RequestContext::sharedInstance().encryptKey(), "");
  EXPECT_FALSE(MobService::sharedInstance().HostName());
  loop.drain();
  EXPECT_EQ(foundation::UserDefaults::standard().integerForKey("NetStatusKey"), 2);
}

TEST_F(LaunchTest, WelcomePagesDecideByEditionAndVersion) {
  foundation::UserDefaults::standard().removeObjectForKey(kVersion);
  const Json options = {{ui::kLaunchOptionsRemoteNotificationKey, {{"type", "shake"}}}};
  launch(options);
  EXPECT_FALSE(startView());
  std::shared_ptr<WelcomeView> welcome;
  for (const auto& view : delegate->window()->subviews())
    if (auto w = std::dynamic_pointer_cast<WelcomeView>(view)) welcome = w;
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(kVersion));  // marked when shown

  // The last page opens the start-up view, without the launch options: the launch push is not
  // routed at its dismissal.
  welcome->scrollToPage(3);
  ASSERT_TRUE(driver.tapAt({187, 333}));
  ASSERT_TRUE(startView());
  EXPECT_TRUE(startView()->launchOptions().is_null());
  ASSERT_TRUE(waitForAdvertReply());
  loop.advance(3);
  EXPECT_FALSE(startView());
  loop.drain();
  EXPECT_EQ(alertsShowing(PushHandleService::kUnsupportedText), 0);

  startNewProcess();
  launch();
  EXPECT_TRUE(startView());  // the same version again: straight on

  startNewProcess([] { foundation::UserDefaults::standard().removeObjectForKey(kVersion); });
  ConfigService::sharedInstance().setValue("kIsShowWelComePage", false);
  launch();
  EXPECT_TRUE(startView());  // an edition without pages never shows them
  EXPECT_FALSE(foundation::UserDefaults::standard().boolForKey(kVersion));
}

// Settings that had to start empty because their file was damaged are no new installation: the
// start-up view comes, not the welcome pages.
TEST_F(LaunchTest, ADamagedSettingsFileShowsNoWelcomePages) {
  foundation::UserDefaults::standard().synchronize();
  ASSERT_TRUE(foundation::paths::writeFileAtomically(foundation::UserDefaults::standard().path(), "{\"3.2.0\": tr"));
  foundation::UserDefaults::reloadStandard();
  ASSERT_TRUE(foundation::UserDefaults::standard().startedFromDamagedFile());
  launch();
  EXPECT_TRUE(startView());
  for (const auto& view : delegate->window()->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<WelcomeView>(view));
  EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(kVersion));
}

// A settings file that is JSON but holds a mark of the wrong type is a damaged file too: it is kept
// aside (0600, beside an earlier copy rather than over it), the signed-in session stays, no welcome
// pages come, and the other settings are kept as read.
TEST_F(LaunchTest, ASettingsMarkOfTheWrongTypeIsADamagedFileNotAFirstStart) {
  const std::string path = foundation::UserDefaults::standard().path();
  const std::string earlier = path + ".corrupt";
  ASSERT_TRUE(foundation::paths::writeFileAtomically(earlier, "an earlier damage"));
  UserService::sharedInstance().saveUserInfo({{"auth", "tok"}, {"userid", "7"}, {"username", "kept"}});
  const std::string text = "{\"isInstall\": \"sure\", \"" + std::string(kVersion) + "\": [true], \"NetStatusKey\": 2}";
  startNewProcess([&] {
    foundation::UserDefaults::standard().synchronize();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, text));
    foundation::UserDefaults::reloadStandard();
    store::Keychain::reloadSharedForTesting();
  });
  launch();
  loop.drain();
  EXPECT_TRUE(UserService::sharedInstance().isLogin());
  EXPECT_TRUE(startView());
  for (const auto& view : delegate->window()->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<WelcomeView>(view));
  auto& defaults = foundation::UserDefaults::standard();
  EXPECT_TRUE(defaults.startedFromDamagedFile());
  EXPECT_EQ(defaults.integerForKey("NetStatusKey"), 2);
  std::string first, second;
  ASSERT_TRUE(foundation::paths::readFile(earlier, first));
  EXPECT_EQ(first, "an earlier damage");
  ASSERT_TRUE(foundation::paths::readFile(earlier + ".2", second));
  EXPECT_EQ(second, text);
  EXPECT_FALSE(foundation::paths::exists(earlier + ".3")) << "one damage, one copy";
  EXPECT_EQ(std::filesystem::status(earlier + ".2").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::remove(earlier);
  std::filesystem::remove(earlier + ".2");
}

// Damaged settings (kept aside as defaults.json.corrupt) and damaged kept changes of the store
// (moved aside) are each told in one sentence, once, as the keychain and the store are; the next
// start says nothing.
TEST_F(LaunchTest, DamagedSettingsAndDamagedKeptChangesAreSaidOnceEach) {
  const std::string settings = foundation::UserDefaults::standard().path();
  const std::string storePath = foundation::paths::join(
      foundation::paths::applicationSupport(),
      store::ObjectStore::storeFileName(ConfigService::sharedInstance().getWebUserAgent().value_or("")));
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"settings",
       [&] {
         foundation::UserDefaults::standard().synchronize();
         ASSERT_TRUE(foundation::paths::writeFileAtomically(settings, "{\"isInstall\": tr"));
         foundation::UserDefaults::reloadStandard();
       },
       AppDelegate::kSettingsDamagedText},
      {"kept changes",
       [&] {
         ASSERT_TRUE(foundation::paths::writeFileAtomically(storePath + "-unsaved", "{\"DSChatMessage\": {\"ro"));
       },
       AppDelegate::kKeptChangesDamagedText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startNewProcess(c.damage);
    launch();
    loop.drain();
    EXPECT_EQ(alertsShowing(c.said), 1);
    for (const char* other : {AppDelegate::kSettingsDamagedText, AppDelegate::kKeptChangesDamagedText,
                              AppDelegate::kStoreDamagedText, AppDelegate::kStoreDamagedEmptyText})
      if (other != c.said) {
        EXPECT_EQ(alertsShowing(other), 0) << other;
      }
    testing_support::closeAlerts();
    startNewProcess([] { foundation::UserDefaults::reloadStandard(); });
    launch();
    loop.drain();
    EXPECT_EQ(alertsShowing(c.said), 0);
    testing_support::closeAlerts();
  }
  for (const auto& entry : std::filesystem::directory_iterator(foundation::paths::applicationSupport()))
    if (entry.path().string().find("-unsaved.damaged-") != std::string::npos) std::filesystem::remove(entry.path());
  std::filesystem::remove(settings + ".corrupt");
}

// A store file that cannot be opened now (a folder stands in its place) is left where it is, and
// the reader hears once that this run stores nothing.
TEST_F(LaunchTest, AStoreThatCannotBeOpenedIsLeftInPlaceAndSaidOnce) {
  const std::string folder = foundation::paths::applicationSupport();
  const std::string path = foundation::paths::join(
      folder, store::ObjectStore::storeFileName(ConfigService::sharedInstance().getWebUserAgent().value_or("")));
  // The store an earlier launch of this process made goes first.
  store::ObjectStore::cleanUpDefaultStore();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  ASSERT_TRUE(foundation::paths::createDirectories(path + "/held"));
  launch();
  loop.drain();
  EXPECT_EQ(alertsShowing(AppDelegate::kStoreUnavailableText), 1);
  EXPECT_EQ(store::ObjectStore::defaultStore().fileProblem(), store::ObjectStore::FileProblem::Unavailable);
  EXPECT_TRUE(foundation::paths::exists(path + "/held"));
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  store::ObjectStore::cleanUpDefaultStore();
  std::filesystem::remove_all(path);
}

// A damaged keychain (garbage, empty, cut, a list) is kept aside as the settings file and the
// store keep theirs; the reader hears once that the sign-in must be repeated; the device keeps the
// identifier the damaged file still shows.
TEST_F(LaunchTest, ADamagedKeychainIsKeptAsideSaidOnceAndKeepsTheDeviceIdentifier) {
  const std::string path = store::Keychain::shared().path();
  const std::string kept = "5A6B7C8D-1111-4222-8333-444455556666";
  const std::string whole = "{\n  \"" + std::string(device::Device::kIdentifierService) + "\": {\n    \"" +
                            device::Device::kIdentifierAccount + "\": \"" + kept + "\"\n  },\n  \"" +
                            UserService::kKeychainService + "\": {\n    \"x\": \"{\\\"auth\\\":\\\"tok\\\"}\"\n  }\n}";
  ASSERT_TRUE(foundation::parseJson(whole)) << whole;
  struct Case {
    const char* label;
    std::string text;
    bool identifierReadable;
  };
  const std::vector<Case> cases = {
      {"garbage", "\x01\x02 not a keychain", false},
      {"empty", "", false},
      {"cut", whole.substr(0, whole.size() - 30), true},
      {"a list", "[\"" + kept + "\"]", false},
      // JSON still, with items of the wrong type: those go, the sound ones stay in the file.
      {"wrong types",
       "{\"" + std::string(device::Device::kIdentifierService) + "\": {\"" + device::Device::kIdentifierAccount +
           "\": \"" + kept + "\"}, \"" + UserService::kKeychainService + "\": {\"x\": 5}, \"other\": [1]}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    startNewProcess([&] {
      std::filesystem::remove(path + ".corrupt");
      ASSERT_TRUE(foundation::paths::writeFileAtomically(path, c.text, 0600));
      store::Keychain::reloadSharedForTesting();
    });
    launchFindingTheSessionDamaged(path + ".corrupt", c.text);
    const std::string identifier = device::Device::current().vendorIdentifier();
    // The identifier a cut file still shows stays the device's; where nothing can be read a new one is made.
    if (c.identifierReadable)
      EXPECT_EQ(identifier, kept);
    else
      EXPECT_NE(identifier, kept);
    // Kept in the new file for the next start, which finds nothing damaged and says nothing.
    EXPECT_EQ(
        store::Keychain::shared().password(device::Device::kIdentifierService, device::Device::kIdentifierAccount),
        identifier);
    startNewProcess([] { store::Keychain::reloadSharedForTesting(); });
    launch();
    loop.drain();
    EXPECT_EQ(alertsShowing(AppDelegate::kKeychainDamagedText), 0);
  }
  std::filesystem::remove(path + ".corrupt");
}

// The FTP account a session leaves: its user name in the settings, its password in the keychain.
void storeFtpAccount() {
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setString("FTPUserName", "ftp");
  defaults.setString("FTPUrl", "127.0.0.1:21");
  defaults.synchronize();
  ASSERT_TRUE(
      store::Keychain::shared().setPassword(FTPService::kKeychainService, FTPService::kPasswordAccount, "pw-8812"));
}

// A sign-out on a full disk leaves the FTP password in the keychain, marked. The next start, with
// room again, removes it before anything needs the upload service: a start that opens neither the
// editor nor the sign-in leaves no password behind.
TEST_F(LaunchTest, AnFtpPasswordASignOutOnAFullDiskLeftIsRemovedAtTheNextStart) {
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "T"}});
  storeFtpAccount();
  launch();
  loop.drain();
  (void)FTPService::sharedInstance();  // made, as by the editor, for the user signed in
  {
    testing_support::ScopedFullDisk full;
    EXPECT_FALSE(UserService::sharedInstance().removeUserInfo());
    foundation::NotificationCenter::defaultCenter().post(notifications::kUserInfoChangeNotification);
    loop.drain();
  }
  ASSERT_TRUE(FTPService::storedPassword());
  ASSERT_TRUE(foundation::UserDefaults::standard().boolForKey(FTPService::kPasswordLeftKey));

  startNewProcess([] {
    foundation::UserDefaults::reloadStandard();
    store::Keychain::reloadSharedForTesting();
  });
  launch();
  loop.drain();
  EXPECT_FALSE(UserService::sharedInstance().isLogin());
  EXPECT_FALSE(FTPService::storedPassword());
  EXPECT_FALSE(foundation::UserDefaults::standard().hasKey(FTPService::kPasswordLeftKey));
  EXPECT_FALSE(foundation::UserDefaults::standard().hasKey("FTPUserName"));
  std::string file;
  ASSERT_TRUE(foundation::paths::readFile(store::Keychain::shared().path(), file));
  EXPECT_EQ(file.find("pw-8812"), std::string::npos);
}

// A keychain whose session record holds text that is not a JSON object goes the damaged files'
// road: the record is kept aside beside the keychain, the reader hears once that the sign-in must
// be repeated, and the FTP password of that session goes. A signed-in session keeps its password.
TEST_F(LaunchTest, ASessionRecordThatIsNoJsonIsKeptAsideSaidOnceAndTakesTheFtpPasswordWithIt) {
  const std::string path = store::Keychain::shared().path();
  const std::string account = foundation::Bundle::main().infoString("CFBundleIdentifier").value_or("");
  struct Case {
    const char* label;
    std::string record;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"auth\":\"tok\", userid: 7"}, {"a list", "[\"tok\"]"}, {"a number", "42"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    startNewProcess([&] {
      for (const std::string& aside : {path + ".corrupt", path + ".corrupt.2"}) std::filesystem::remove(aside);
      store::Keychain::reloadSharedForTesting();
      ASSERT_TRUE(store::Keychain::shared().setPassword(UserService::kKeychainService, account, c.record));
      storeFtpAccount();
    });
    launchFindingTheSessionDamaged(path + ".corrupt", c.record);
    EXPECT_FALSE(store::Keychain::shared().password(UserService::kKeychainService, account));
    EXPECT_FALSE(FTPService::storedPassword());

    // The next start finds nothing damaged and says nothing.
    startNewProcess([] { store::Keychain::reloadSharedForTesting(); });
    launch();
    loop.drain();
    EXPECT_EQ(alertsShowing(AppDelegate::kKeychainDamagedText), 0);
    EXPECT_FALSE(foundation::paths::exists(path + ".corrupt.2"));
  }
  // A sound session keeps its FTP account.
  startNewProcess([&] {
    ASSERT_TRUE(store::Keychain::shared().setPassword(UserService::kKeychainService, account,
                                                      R"({"userid": "1001", "auth": "T"})"));
    storeFtpAccount();
  });
  launch();
  loop.drain();
  EXPECT_TRUE(UserService::sharedInstance().isLogin());
  EXPECT_EQ(FTPService::storedPassword(), "pw-8812");
  std::filesystem::remove(path + ".corrupt");
}

TEST_F(LaunchTest, LifeCycleEffects) {
  NotificationCounter posts({AppDelegate::kAppBackgroundNotification, AppDelegate::kWillEnterForegroundNotification,
                             AppDelegate::kAddCycNoticeNotification});
  auto& app = ui::Application::sharedApplication();
  auto& statistics = StatisticsService::sharedInstance();
  launch();
  // The first activation after launch opens a session and clears the badge.
  EXPECT_EQ(posts.count(AppDelegate::kAddCycNoticeNotification), 1);
  auto firstSession = statistics.sessionID();
  ASSERT_TRUE(firstSession);
  EXPECT_FALSE(delegate->isBackground());

  app.setApplicationIconBadgeNumber(3);
  app.enterBackground();
  EXPECT_TRUE(delegate->isBackground());
  EXPECT_EQ(posts.count(AppDelegate::kAppBackgroundNotification), 1);
  EXPECT_EQ(app.applicationIconBadgeNumberForTesting(), 3);

  loop.advance(2);  // a new session carries a new time
  app.enterForeground();
  EXPECT_EQ(posts.count(AppDelegate::kWillEnterForegroundNotification), 1);
  EXPECT_EQ(posts.count(AppDelegate::kAddCycNoticeNotification), 2);
  EXPECT_FALSE(delegate->isBackground());
  EXPECT_EQ(app.applicationIconBadgeNumberForTesting(), 0);
  EXPECT_NE(statistics.sessionID(), firstSession);
}

TEST_F(LaunchTest, NotificationsAreRoutedOnlyFromTheBackground) {
  launch();
  auto& app = ui::Application::sharedApplication();
  // Types this version cannot open: each routing shows the router's notice.
  const Json first = {{"type", "shake"}};
  const Json second = {{"type", "vod"}, {"value", "12"}};
  const auto notices = [this] {
    loop.drain();
    return alertsShowing(PushHandleService::kUnsupportedText);
  };

  app.receiveRemoteNotification(first);
  delegate->applicationDidReceiveLocalNotification(first);
  EXPECT_EQ(notices(), 0);
  EXPECT_EQ(services::PushClient::shared().receivedNotificationsForTesting().size(), 1u);

  app.enterBackground();
  app.receiveRemoteNotification(second);
  EXPECT_EQ(notices(), 1);
  int result = -1;
  delegate->applicationDidReceiveRemoteNotificationFetchCompletionHandler(first, [&](int r) { result = r; });
  EXPECT_EQ(result, 0);
  delegate->applicationDidReceiveLocalNotification(second);
  // The same sentence said again while it is up is not stacked over itself.
  EXPECT_EQ(notices(), 1);
  testing_support::closeAlerts();
  delegate->applicationDidReceiveLocalNotification(second);
  EXPECT_EQ(notices(), 1);
  EXPECT_EQ(services::PushClient::shared().receivedNotificationsForTesting().size(), 3u);
}

TEST_F(LaunchTest, DeviceTokenIsStoredAsItsGroupsWithoutBrackets) {
  launch();
  const std::string token("\xaa\xbb\xcc\xdd\x01\x23\x45\x67", 8);
  EXPECT_EQ(AppDelegate::deviceTokenDescription(token), "<aabbccdd 01234567>");
  delegate->applicationDidRegisterForRemoteNotificationsWithDeviceToken(token);
  EXPECT_EQ(UserService::sharedInstance().deviceToken(), "aabbccdd 01234567");
  EXPECT_EQ(services::PushClient::shared().deviceToken(), token);
}

TEST_F(LaunchTest, ShakeOnACustomWindowPostsOnce) {
  NotificationCounter posts({CustomWindow::kShakeEndNotification});
  launch();
  driver.shake();
  EXPECT_EQ(posts.count(CustomWindow::kShakeEndNotification), 1);
  ui::Application::sharedApplication().sendMotion(ui::EventSubtype::None);
  EXPECT_EQ(posts.count(CustomWindow::kShakeEndNotification), 1);
  // Overlay windows of the class post too.
  auto overlay = std::make_shared<CustomWindow>(ui::Rect(0, 0, 375, 667));
  overlay->setWindowLevel(ui::kWindowLevelStatusBar);
  overlay->makeKeyAndVisible();
  driver.shake();
  EXPECT_EQ(posts.count(CustomWindow::kShakeEndNotification), 2);
}

TEST_F(LaunchTest, StoreNamesAndTheTemplateStoreAtTermination) {
  EXPECT_EQ(AppDelegate::storeName("VelmoraTv_VelMora"), "VelmoraTv.sqlite");
  EXPECT_EQ(AppDelegate::storeName("Plain"), "Plain.sqlite");
  EXPECT_EQ(AppDelegate::storeName("a_b_c"), "a.sqlite");

  launch();
  ui::Application::sharedApplication().terminate();
  const std::string templateStore = foundation::paths::join(foundation::paths::documents(), "lifeservice.sqlite");
  EXPECT_TRUE(foundation::paths::exists(templateStore));
  // Both stores are closed as a clean close leaves them: no journal is left for the next start.
  EXPECT_FALSE(foundation::paths::exists(templateStore + "-wal"));
  EXPECT_FALSE(store::ObjectStore::defaultStore().isOpen());
}

}  // namespace
}  // namespace boot_test
