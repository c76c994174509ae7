// The network-state monitor and the location service.
#include "BootFixture.h"

#include "service/StatisticsService.h"

#include "platform/foundation/ServiceHost.h"

#include "MobileAnalysis.pb.h"
#include "OstrelCommon.pb.h"
#include "support/AlertTaps.h"

namespace boot_test {
namespace {

// Runs the services on a loop the test turns by hand: reports, fixes and answers are looked for
// after loop.drain(). Every test starts from a new installation, so no stored network state,
// position or city comes from another test.
class NetStatusLocationTest : public ::testing::Test {
 protected:
  void SetUp() override { startNewInstallation(); }

  // Returns the text of every visible alert, so comparing with a list of one also proves that no
  // second alert is up.
  std::vector<std::string> alertMessages() const {
    std::vector<std::string> out;
    for (auto& a : ui::AlertView::visibleAlerts()) out.push_back(a->message());
    return out;
  }

  // The loop is built on this clock, so the clock must be declared first: members are constructed
  // in the order of declaration and destroyed in reverse.
  foundation::ManualClock clock{1.7e9};
  foundation::RunLoop loop{clock};
};

// Every report is stored under NetStatusKey and posted, but only 1 (mobile data) and 0 (no
// network) raise an alert. The states -1 and 2 are recorded silently.
TEST_F(NetStatusLocationTest, EveryReportIsStoredAndPostedAndTheDropsAreTold) {
  NotificationCounter posts({NetStatusMonitor::kNetStatusChangeNotification});
  auto& defaults = foundation::UserDefaults::standard();
  auto& reachability = net::Reachability::shared();
  // Shows that the 2 read further down was written by the monitor and not left from before.
  EXPECT_FALSE(defaults.hasKey("NetStatusKey"));

  NetStatusMonitor::sharedInstance().startMonitoring();
  loop.drain();
  EXPECT_EQ(posts.count(NetStatusMonitor::kNetStatusChangeNotification), 1);  // the start reports Wi-Fi
  EXPECT_EQ(posts.last(NetStatusMonitor::kNetStatusChangeNotification), 2);
  EXPECT_EQ(defaults.integerForKey("NetStatusKey"), 2);
  EXPECT_TRUE(alertMessages().empty());

  struct Case {
    int status;
    const char* message;  // "" for none
  };
  for (auto c :
       std::initializer_list<Case>{{1, "当前网络为移动数据网络"}, {0, "网络中断，请检查网络"}, {-1, ""}, {2, ""}}) {
    // The notice of the state before must be gone, or the silent states -1 and 2 would find it
    // still on screen.
    testing_support::closeAlerts();
    reachability.setStatus(c.status);
    loop.drain();
    EXPECT_EQ(defaults.integerForKey("NetStatusKey"), c.status);
    EXPECT_EQ(posts.last(NetStatusMonitor::kNetStatusChangeNotification), c.status);
    if (*c.message) {
      ASSERT_EQ(alertMessages(), std::vector<std::string>{c.message}) << c.status;
      auto alert = ui::AlertView::frontAlert();
      EXPECT_EQ(alert->title(), "温馨提示");
      EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"好的"});
    } else {
      EXPECT_TRUE(alertMessages().empty()) << c.status;
    }
  }
  // One report from the start and one for each of the four changes.
  EXPECT_EQ(posts.count(NetStatusMonitor::kNetStatusChangeNotification), 5);

  // A second start on mobile data reports it again, with its notice.
  reachability.setStatus(1);
  loop.drain();
  // Takes away the notice of the change to 1, so that the one found at the end can only come from
  // the second start.
  testing_support::closeAlerts();
  NetStatusMonitor::sharedInstance().startMonitoring();
  loop.drain();
  // Five so far, then one for the change to 1 and one for the second start, which reports although
  // the state has not changed.
  EXPECT_EQ(posts.count(NetStatusMonitor::kNetStatusChangeNotification), 7);
  EXPECT_EQ(alertMessages(), std::vector<std::string>{"当前网络为移动数据网络"});
}

// Follows a fix through the location service: the position is kept, the city is looked up for it,
// and the refresh notification is posted only when a city was found. Place and fix are set before
// startGPS(), so the first drain brings both the position and the city.
TEST_F(NetStatusLocationTest, FixesAreKeptAndGeocodedIntoTheCity) {
  NotificationCounter posts({LocationService::kRefreshCityNotification});
  auto& location = LocationService::sharedInstance();
  auto& device = services::Location::shared();
  EXPECT_EQ(location.getLocationCoordinate2D().latitude, 0);
  EXPECT_EQ(location.getLocationCoordinate2D().longitude, 0);

  device.setPlaceForTesting(services::Placemark{"宁波市"});
  device.setFixForTesting({29.87, 121.55});
  location.startGPS();
  ASSERT_TRUE(location.locationManger());
  EXPECT_TRUE(location.locationManger()->authorizationRequestedForTesting());  // system 9.3
  EXPECT_EQ(location.locationManger()->desiredAccuracyForTesting(), services::LocationManager::kBestAccuracy);
  loop.drain();
  EXPECT_DOUBLE_EQ(location.getLocationCoordinate2D().latitude, 29.87);
  EXPECT_DOUBLE_EQ(location.getLocationCoordinate2D().longitude, 121.55);
  EXPECT_EQ(location.cityName(), "宁波市");
  EXPECT_EQ(posts.count(LocationService::kRefreshCityNotification), 1);

  // A fix where geocoding finds nothing moves the position but keeps the city, and posts nothing.
  device.setPlaceForTesting(std::nullopt);
  // The service is still running, so setting a new fix is enough to have it delivered at the next
  // drain.
  device.setFixForTesting({30.1, 120.2});
  loop.drain();
  EXPECT_DOUBLE_EQ(location.getLocationCoordinate2D().latitude, 30.1);
  EXPECT_EQ(location.cityName(), "宁波市");
  EXPECT_EQ(posts.count(LocationService::kRefreshCityNotification), 1);

  // Paused: later fixes do not arrive.
  location.pauseGPS();
  device.setFixForTesting({1, 2});
  loop.drain();
  // Still the latitude of the fix before the pause; had the new one come through, it would be 1.
  EXPECT_DOUBLE_EQ(location.getLocationCoordinate2D().latitude, 30.1);
}

// What the location and push services ask answers the service that asked while its application
// object stands: an answer that comes after that object ended reaches neither a stand-in nor the
// service of the next one.
TEST_F(NetStatusLocationTest, AnAnswerAfterItsApplicationObjectEndedReachesNothing) {
  foundation::log::ScopedCapture log;
  struct Case {
    const char* what;
    std::function<void()> ask;
    std::function<bool()> reached;
  };
  // Each case pairs a request with a sign that its answer arrived. The city can be read from the
  // service itself; for the push tags the sign is the line written to the log, which is why the
  // capture spans the whole loop.
  const Case cases[] = {
      {"the city at a fix",
       [] {
         services::Location::shared().setPlaceForTesting(services::Placemark{"宁波市"});
         LocationService::sharedInstance().startedReverseGeoderWithLatitude(29.87, 121.55);
       },
       [] { return LocationService::sharedInstance().cityName().has_value(); }},
      {"the answer to the push tags", [] { PushHandleService::sharedInstance().setJPushTags(); },
       [&] { return log.contains("极光设置tags响应"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.ask();
    // Read before the restart, so that a call made outside any application object, during the
    // restart or when the late answer is due, would show as a difference.
    const uint64_t outside = foundation::ServiceHost::callsOutsideAnyHost();
    // The order matters: the request is made first and the loop is drained only after this, so the
    // answer is still pending when the application object it belongs to ends.
    testing_support::restartTestApplication();
    NotificationCounter posts({LocationService::kRefreshCityNotification});
    loop.drain();
    EXPECT_FALSE(c.reached());
    EXPECT_EQ(posts.count(LocationService::kRefreshCityNotification), 0);
    EXPECT_EQ(foundation::ServiceHost::callsOutsideAnyHost(), outside);
  }
}

// Two conditions at once: system 7.1 makes startGPS() skip the permission request that 9.3 gets,
// and the refused permission keeps the waiting fix from arriving. The position therefore stays at
// zero and no city is looked up.
TEST_F(NetStatusLocationTest, OlderSystemsAskNoPermissionAndADeniedOneKeepsNoFix) {
  device::Device::current().setSystemVersionForTesting("7.1");
  services::Location::shared().setPermissionGrantedForTesting(false);
  services::Location::shared().setFixForTesting({29.87, 121.55});
  auto& location = LocationService::sharedInstance();
  location.startGPS();
  EXPECT_FALSE(location.locationManger()->authorizationRequestedForTesting());
  loop.drain();
  EXPECT_EQ(location.getLocationCoordinate2D().latitude, 0);
  EXPECT_FALSE(location.cityName());
}

TEST_F(NetStatusLocationTest, UsageRecordsCarryTheFixOnceLocatingHasStarted) {
  services::Location::shared().setFixForTesting({12.5, 45.25});
  // The application's reporter, wired to the location service as the program wires it.
  auto& reporter = StatisticsService::sharedInstance();
  // Opens a session and reads back the newest queued record. The record is wrapped twice: the
  // queue holds a serialized envelope, whose msgdata holds the serialized session, so both must be
  // parsed in that order.
  auto deviceInfoOfNewSession = [&reporter] {
    reporter.clientSession("K");
    client_session record;
    ostrel_common envelope;
    EXPECT_TRUE(envelope.ParseFromString(reporter.arrayQueue().back()));
    EXPECT_TRUE(record.ParseFromString(envelope.msgdata()));
    return record.deviceinfo();
  };
  const std::string before = deviceInfoOfNewSession();
  // The fix has been set already, but until locating starts the record carries zeros, written with
  // six decimals like the real position later.
  EXPECT_NE(before.find("0.000000:0.000000"), std::string::npos) << before;
  LocationService::sharedInstance().startGPS();
  loop.drain();
  const std::string after = deviceInfoOfNewSession();
  EXPECT_NE(after.find("12.500000:45.250000"), std::string::npos) << after;
}

TEST_F(NetStatusLocationTest, PlainAccessors) {
  auto& location = LocationService::sharedInstance();
  EXPECT_FALSE(location.isGPS());
  // One coordinate other than zero is enough to count as a position: {0, 3} does, while the
  // untouched pair of zeros does not.
  location.setCoor({0, 3});
  EXPECT_TRUE(location.isGPS());
  location.setCanLocateCity(true);
  EXPECT_TRUE(location.canLocateCity());
}

}  // namespace
}  // namespace boot_test
