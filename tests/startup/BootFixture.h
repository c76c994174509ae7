#pragma once

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/AdvertStartView.h"
#include "program/AppDelegate.h"
#include "program/MainViewController.h"
#include "view/common/WelcomeView.h"

#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Location.h"
#include "platform/services/LocationManager.h"
#include "platform/services/PushClient.h"
#include "platform/services/ShareClient.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RemoteImage.h"
#include "station/AnalyticsSink.h"
#include "station/Station.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boot_test {

inline const std::string kVersion = "3.2.0";  // VelMora's CFBundleShortVersionString

// What a fresh installation has on disk for the launch: none of the start-up's stored defaults. What a
// process registers as defaults ends with it. (The local store closed with the application object, so
// its file is read again when next opened.)
inline void freshInstallationOnDisk() {
  auto& defaults = foundation::UserDefaults::standard();
  for (const char* key : {"isCanShowOtherWindow", "NetStatusKey", "localNowTime", "serverNowTime", "3.2.0",
                          "3.2.0_firstStart", "UserAgent"})
    defaults.removeObjectForKey(key);
  defaults.registerDefaults(Json::object());
}

// The edition and the device the launches run on: VelMora, on Wi-Fi (set by hand, so no interface
// is read), with the welcome pages enabled.
inline void setUpDevice() {
  static bool selected = foundation::Bundle::selectEdition("VelMora");
  ASSERT_TRUE(selected);
  net::Reachability::shared().setStatus(net::Reachability::ReachableViaWiFi);
  ConfigService::sharedInstance().setValue("kIsShowWelComePage", true);
}

// A new process of a fresh installation: the application object is made again, and meanwhile the
// start-up's files are back to those of a new installation. The device has a known vendor
// identifier and nobody is signed in.
inline void startNewInstallation() {
  testing_support::restartTestApplication(&freshInstallationOnDisk, testing_support::Screens::Closed);
  setUpDevice();
  device::Device::current().setVendorIdentifierForTesting("8F1C2D3E-0000-4000-8000-00000000ABCD");
  UserService::sharedInstance().removeUserInfo();
}

// Counts the posts of named notifications while it lives.
class NotificationCounter {
 public:
  explicit NotificationCounter(std::vector<std::string> names) {
    for (auto& name : names) {
      counts_[name] = 0;
      foundation::NotificationCenter::defaultCenter().addObserver(
          name,
          [this, name](const foundation::Notification& n) {
            ++counts_[name];
            last_[name] = n.object;
          },
          this);
    }
  }
  ~NotificationCounter() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }
  int count(const std::string& name) const { return counts_.at(name); }
  const Json& last(const std::string& name) { return last_[name]; }

 private:
  std::map<std::string, int> counts_;
  std::map<std::string, Json> last_;
};

// A launch against an in-process station and its log server, in virtual time: the clock moves
// only when a test advances it; network replies are awaited in real time.
class BootTest : public ::testing::Test {
 protected:
  static constexpr double kDeviceNow = 1.7e9;
  static constexpr double kWait = 10;  // real seconds a reply may take

  void SetUp() override {
    // Work left over from the previous test (its views are gone) runs now, not in this test.
    loop.drain();
    startNewInstallation();
    ASSERT_TRUE(sink.start(0));
    restartStation();
    // Not the first start of this version: the welcome pages were shown before.
    foundation::UserDefaults::standard().setBool(kVersion, true);
  }
  void TearDown() override {
    // The process ends here, while its loop still turns: its screens and services go now, the
    // delegate's with the application's (the delegate is the application's, not the test's).
    delegate.reset();
    testing_support::endTestApplication();
    // Replies still on their way (the version check that the dismissal started, among others) land
    // on this loop before it goes: one left in flight would answer into the next test's loop, or
    // count as pending there for good.
    loop.runUntil([] { return net::HttpClient::shared().pendingRequests() == 0; }, kWait);
    loop.drain();
    station_->stop();
    sink.stop();
  }

  // The station's own configuration, as the configuration host hands it out.
  Json configuration() const {
    Json servers = Json::object();
    for (const char* host : {"mob", "fun", "bbs", "pai", "microlive"}) servers[host] = station().hostUrl(host);
    servers["user"] = station().hostUrl("user");
    return {{"servers", servers},
            {"logServer", {{"server_ip", "127.0.0.1"}, {"server_port", sink.port()}}},
            {"nowTime", 1700000100}};
  }
  // A new station on a free port, serving the log server's port, with the configuration host
  // pointing at it.
  void restartStation() {
    if (station_) station_->stop();
    station_ = std::make_unique<station::Station>();
    station_->setLogServerPort(sink.port());
    station_->setNowTime(1700000100);
    ASSERT_TRUE(station_->start(0));
    pointAtStation();
  }
  // The configuration host and the version check of the application in force ask the station.
  void pointAtStation() {
    ConfigService::sharedInstance().setValue("kConfigHost", station_->hostUrl("config"));
    VersionCheckService::sharedInstance().netService().setHostName(station_->hostUrl("maker"));
    VersionCheckService::sharedInstance().setStoreLookupUrl(station_->hostUrl("store") + "lookup");
  }
  station::Station& station() const { return *station_; }

  // The next start of this installation, in a new process: `meanwhile` changes what it finds on disk.
  void startNewProcess(const std::function<void()>& meanwhile = {}) {
    delegate.reset();
    testing_support::restartTestApplication(meanwhile, testing_support::Screens::Closed);
    setUpDevice();
    pointAtStation();
  }

  void launch(const Json& options = nullptr) {
    launchTime = clock.now();
    delegate = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().setDelegate(delegate);
    ASSERT_TRUE(ui::Application::sharedApplication().launch(options));
  }

  // The start-up view while it is on the window; null once it has gone.
  std::shared_ptr<AdvertStartView> startView() const {
    if (!delegate || !delegate->window()) return nullptr;
    for (const auto& view : delegate->window()->subviews())
      if (auto start = std::dynamic_pointer_cast<AdvertStartView>(view)) return start;
    return nullptr;
  }

  // Requests the station received for an action, in order.
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station_->requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }
  bool waitFor(const std::function<bool()>& condition) { return loop.runUntil(condition, kWait); }
  // Waits until the start-up view has the advert reply (its button, or a scheduled dismissal).
  bool waitForAdvertReply() {
    return waitFor([&] {
      auto view = startView();
      return !requests(AdvertStartView::kAdvertAction).empty() && view && !view->isRunning();
    });
  }
  std::string skipTitle() const {
    auto view = startView();
    return view && view->button ? view->button->currentTitle() : "";
  }
  // Alerts on screen with a message.
  static int alertsShowing(const std::string& message) {
    int n = 0;
    for (auto& a : ui::AlertView::visibleAlerts()) n += a->message() == message;
    return n;
  }
  bool hudAllowed() const { return foundation::UserDefaults::standard().boolForKey("isCanShowOtherWindow"); }

  // One virtual clock and one main loop for every launch of this program: the usage reporter's
  // connection delivers to the loop that was main when it was made. Never destroyed, as a
  // connection may still deliver while the program exits.
  static foundation::ManualClock& sharedClock() {
    static auto* clock = new foundation::ManualClock(kDeviceNow);
    return *clock;
  }
  static foundation::RunLoop& sharedLoop() {
    static auto* loop = new foundation::RunLoop(sharedClock());
    return *loop;
  }

  foundation::ManualClock& clock = sharedClock();
  foundation::RunLoop& loop = sharedLoop();
  station::AnalyticsSink sink;
  std::unique_ptr<station::Station> station_;
  std::shared_ptr<AppDelegate> delegate;
  double launchTime = 0;
  ui::Driver driver;
};

}  // namespace boot_test
