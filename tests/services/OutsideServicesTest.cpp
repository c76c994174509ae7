#include "platform/device/Device.h"
#include "platform/device/MessageComposer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/Geocoder.h"
#include "platform/services/Location.h"
#include "platform/services/LocationManager.h"
#include "platform/services/PushClient.h"
#include "platform/services/ShareClient.h"
#include "platform/store/Keychain.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// Every test gets a virtual-time main loop and stand-ins as a fresh process would have them: the
// case's application object makes the services and the device afresh.
class OutsideServices : public ::testing::Test {
 protected:
  // Must stay declared before the loop: members are initialised in declaration order, and the loop
  // is constructed from this clock.
  foundation::ManualClock clock_;
  foundation::RunLoop loop_{clock_};
};

}  // namespace

TEST_F(OutsideServices, ReachabilityReportsAtEveryStartAndThenEveryChangeOnTheMainLoop) {
  auto& r = net::Reachability::shared();
  std::vector<int> reports;
  r.setStatusCallback([&](int s) { reports.push_back(s); });
  // The state is accepted and remembered before monitoring begins, but reported to nobody. The
  // start below then delivers it as the first report, 1.
  ASSERT_TRUE(r.setStatus(net::Reachability::ReachableViaWWAN));
  EXPECT_TRUE(reports.empty());  // not monitoring yet

  r.startMonitoring();
  EXPECT_TRUE(reports.empty());  // never inside the caller's turn
  loop_.drain();
  EXPECT_EQ(reports, std::vector<int>{1});

  struct Step {
    int set;
    std::vector<int> after;
  };
  // Each expected list is the whole history so far, beginning with the 1 from the start. Setting 2
  // gives {1, 2}; setting 2 again adds nothing because the state did not change; 0, -1 and 1 then
  // add one entry each.
  for (auto step :
       std::vector<Step>{{2, {1, 2}}, {2, {1, 2}}, {0, {1, 2, 0}}, {-1, {1, 2, 0, -1}}, {1, {1, 2, 0, -1, 1}}}) {
    ASSERT_TRUE(r.setStatus(step.set));
    loop_.drain();
    EXPECT_EQ(reports, step.after) << "after setting " << step.set;
  }

  // A second start reports the same state once more; two starts in one turn report twice.
  reports.clear();
  r.startMonitoring();
  r.startMonitoring();
  loop_.drain();
  EXPECT_EQ(reports, (std::vector<int>{1, 1}));
  EXPECT_EQ(r.status(), 1);

  // A stop silences what is already on its way, and what follows.
  reports.clear();
  // This change is queued while monitoring is still on, and the stop comes before the loop turns,
  // so the queued report must be dropped. The 0 set afterwards arrives with monitoring off.
  r.setStatus(2);
  r.stopMonitoring();
  r.setStatus(0);
  loop_.drain();
  EXPECT_TRUE(reports.empty());
}

// A machine with loopback alone (offline, a container) reaches a station on loopback: the hosts in
// use decide which interfaces count.
TEST_F(OutsideServices, ReachabilityFollowsTheHostsInUse) {
  using R = net::Reachability;
  struct Case {
    std::vector<R::Interface> interfaces;
    bool local;
    int status;
  };
  // The first flag says whether the interface is up, the second whether it is loopback.
  const R::Interface loopback{true, true}, loopbackDown{false, true}, ethernet{true, false};
  // An interface that is down never counts, and loopback counts only when the hosts are local.
  // With loopback and ethernet and hosts elsewhere, ethernet alone makes the result WiFi; with no
  // interface at all, even local hosts are out of reach.
  for (const auto& c : std::vector<Case>{{{loopback}, true, R::ReachableViaWiFi},
                                         {{loopback}, false, R::NotReachable},
                                         {{loopbackDown}, true, R::NotReachable},
                                         {{loopback, ethernet}, false, R::ReachableViaWiFi},
                                         {{}, true, R::NotReachable}})
    EXPECT_EQ(R::statusOf(c.interfaces, c.local), c.status) << c.interfaces.size() << " interfaces, local " << c.local;

  for (const char* local : {"http://127.0.0.1:18080/config/", "127.0.0.1", "http://localhost/x", "https://[::1]:8443/",
                            "http://127.8.0.3", "LOCALHOST:80", "http://user@127.0.0.1:1/"})
    EXPECT_TRUE(R::isLoopbackHost(local)) << local;
  // The whole host has to match, not its beginning: 127.example.org and localhost.example.org are
  // ordinary names that could lead anywhere.
  for (const char* outside : {"http://10.0.0.1/", "https://example.org/", "http://127.example.org/", "http://[::2]/",
                              "", "http://128.0.0.1:80/", "http://localhost.example.org/"})
    EXPECT_FALSE(R::isLoopbackHost(outside)) << outside;

  // The edition's hosts all on the local station: this machine's loopback reaches them, and
  // monitoring reports so at once.
  auto& r = R::shared();
  std::vector<int> reports;
  r.setStatusCallback([&](int s) { reports.push_back(s); });
  // The hosts are given before monitoring starts, so the first status is already worked out with
  // loopback counting.
  r.setHostsInUse({"http://127.0.0.1:18080/config/", "http://127.0.0.1:18080/maker/"});
  EXPECT_TRUE(r.hostsAreLocal());
  r.startMonitoring();
  loop_.drain();
  EXPECT_EQ(reports, std::vector<int>{R::ReachableViaWiFi});
  // One host elsewhere needs the network again.
  r.setHostsInUse({"http://127.0.0.1:18080/config/", "https://example.org/"});
  EXPECT_FALSE(r.hostsAreLocal());
  // An empty list is not local, although "every host is on loopback" would hold trivially for it.
  // Code that computes this with an all-of test needs a separate check for no hosts.
  r.setHostsInUse({});
  EXPECT_FALSE(r.hostsAreLocal());
}

TEST_F(OutsideServices, ReachabilityRefusesUnknownStatesAndStartsFromTheInterfaces) {
  auto& r = net::Reachability::shared();
  std::vector<int> reports;
  r.setStatusCallback([&](int s) { reports.push_back(s); });
  r.startMonitoring();
  loop_.drain();
  // No state was set by hand here, so the first report comes from the real interfaces and depends
  // on the machine running the test. Only 0 or 2 can come out of them; mobile data, 1, is not
  // something this reading yields.
  int fromInterfaces = net::Reachability::interfaceStatus();
  EXPECT_TRUE(fromInterfaces == 0 || fromInterfaces == 2) << fromInterfaces;
  EXPECT_EQ(reports, std::vector<int>{fromInterfaces});
  // Polling the interfaces in virtual time reports nothing while they stay as they are.
  loop_.advance(net::Reachability::kPollInterval * 3);
  EXPECT_EQ(reports.size(), 1u);

  foundation::log::ScopedCapture log;
  // The accepted states run from -1 to 2, so 3 and -2 lie just outside either end. A refused value
  // returns false, is logged, and causes no report even after the loop turns.
  for (int bad : {3, -2, 5}) EXPECT_FALSE(r.setStatus(bad));
  EXPECT_TRUE(log.contains("is not a network state"));
  loop_.drain();
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(OutsideServices, PushClientKeepsItsRegistrationAndAnswersEachTagSetOnce) {
  auto& push = services::PushClient::shared();
  push.registerForRemoteNotificationTypes(services::PushClient::Badge | services::PushClient::Sound |
                                          services::PushClient::Alert);
  push.setup(Json{{"remote", {{"type", "vod"}}}}, "push-key", "Publish channel", true);
  // The length is passed explicitly because the token is raw bytes rather than text; it has to
  // come back unchanged below.
  push.registerDeviceToken(std::string("\x01\xab", 2));
  push.handleRemoteNotification(Json{{"type", "url"}, {"value", "http://a"}});
  // The registered types are kept as one mask, the three flags above combined with OR, which makes
  // 7.
  EXPECT_EQ(push.registeredTypesForTesting(), 7);
  EXPECT_TRUE(push.isSetUpForTesting());
  EXPECT_EQ(push.channel(), "Publish channel");
  EXPECT_TRUE(push.isProductionForTesting());
  EXPECT_EQ(push.deviceToken(), std::string("\x01\xab", 2));
  ASSERT_EQ(push.receivedNotificationsForTesting().size(), 1u);

  struct Answer {
    int code;
    std::set<std::string> tags;
    bool hasAlias;
  };
  std::vector<Answer> answers;
  // The handler receives the alias as an optional, so a request made without one is told apart
  // from one with an empty alias.
  auto record = [&](int code, const std::set<std::string>& tags, const std::optional<std::string>& alias) {
    answers.push_back({code, tags, alias.has_value()});
  };
  push.setTags({"login_1", "userid_7", "deveiceid_abc"}, record);
  EXPECT_TRUE(answers.empty());
  loop_.drain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, 0);
  EXPECT_EQ(answers[0].tags, (std::set<std::string>{"login_1", "userid_7", "deveiceid_abc"}));
  EXPECT_FALSE(answers[0].hasAlias);

  // The whole set replaces the previous one.
  push.setTags({"login_0", "deveiceid_abc"}, record);
  loop_.drain();
  EXPECT_EQ(push.tags(), (std::set<std::string>{"login_0", "deveiceid_abc"}));

  // A refused set is answered with its code and leaves the service's set as it was.
  push.setTagsResultCodeForTesting(6002);
  // The refused request carries an empty set on purpose: had it been applied, tags() would be
  // empty, so finding the previous two tags proves that nothing was replaced.
  push.setTags({}, record);
  loop_.drain();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].code, 6002);
  EXPECT_EQ(push.tags(), (std::set<std::string>{"login_0", "deveiceid_abc"}));
  // Refused requests are logged too: two accepted and one refused make three.
  EXPECT_EQ(push.tagRequestsForTesting().size(), 3u);
  // Another turn with nothing new requested shows that no answer is delivered twice.
  loop_.drain();
  EXPECT_EQ(answers.size(), 3u);
}

TEST_F(OutsideServices, ShareClientAsksForEachPlatformAndReportsDeliveredStates) {
  auto& client = services::ShareClient::shared();
  std::vector<int> asked;
  client.registerApp(
      "share-key", {1, 19, 21, 997},
      [&](int platform) {
        // This runs inside registerApp, once per platform in the order given, which is why the
        // list is checked without draining the loop.
        asked.push_back(platform);
        if (platform == services::ShareClient::Wechat) client.connectNativeClient(platform, "WeChat");
      },
      [](int platform) -> Json {
        // An empty Json means the platform has no configuration. Only one platform returns a
        // filled one, so four registered platforms leave a single stored configuration.
        return platform == services::ShareClient::Wechat ? Json{{"app_id", "wx1"}, {"app_secret", ""}} : Json();
      });
  EXPECT_EQ(asked, (std::vector<int>{1, 19, 21, 997}));
  EXPECT_EQ(client.activePlatforms(), (std::vector<int>{1, 19, 21, 997}));
  EXPECT_EQ(client.nativeClientsForTesting().at(997), "WeChat");
  EXPECT_EQ(client.configurationsForTesting().size(), 1u);

  std::vector<services::ShareClient::State> states;
  client.share(22, Json{{"text", "t"}},
               [&](services::ShareClient::State s, const std::string&) { states.push_back(s); });
  ASSERT_EQ(client.pendingSharesForTesting().size(), 1u);
  // Begin does not end the share: it stays pending, so the Success that follows still finds it.
  // Both states are queued and reach the handler in this order when the loop turns. Once the share
  // has ended, a further result has nothing to go to and is refused with false.
  EXPECT_TRUE(client.deliverResult(services::ShareClient::State::Begin));
  EXPECT_TRUE(client.deliverResult(services::ShareClient::State::Success));
  EXPECT_TRUE(states.empty());
  loop_.drain();
  EXPECT_EQ(states, (std::vector<services::ShareClient::State>{services::ShareClient::State::Begin,
                                                               services::ShareClient::State::Success}));
  EXPECT_TRUE(client.pendingSharesForTesting().empty());
  EXPECT_FALSE(client.deliverResult(services::ShareClient::State::Fail));
}

// Where the system has no program for a platform (the desktop), a share to it ends at once, at a
// later turn, as NoProgram, and waits for nothing; one it has a program for waits as before.
TEST_F(OutsideServices, AShareThatNoProgramTakesEndsAtOnce) {
  auto& client = services::ShareClient::shared();
  // The predicate tells the client whether the system has a program for a platform; here it says
  // no to SMS alone.
  client.setPrograms([](int platform) { return platform != services::ShareClient::SMS; });
  std::vector<std::pair<int, services::ShareClient::State>> states;
  // The handlers run during the later drain, after this loop has finished, so each must capture
  // its platform by value.
  for (int platform : {services::ShareClient::SMS, services::ShareClient::SinaWeibo})
    client.share(
        platform, Json{{"text", "t"}},
        [&states, platform](services::ShareClient::State s, const std::string&) { states.emplace_back(platform, s); });
  EXPECT_TRUE(states.empty()) << "answered inside the call";
  loop_.drain();
  EXPECT_EQ(states, (std::vector<std::pair<int, services::ShareClient::State>>{
                        {services::ShareClient::SMS, services::ShareClient::State::NoProgram}}));
  ASSERT_EQ(client.pendingSharesForTesting().size(), 1u);
  EXPECT_EQ(client.pendingSharesForTesting()[0].platform, services::ShareClient::SinaWeibo);
  // Takes the predicate off the shared client again.
  client.setPrograms({});
}

TEST_F(OutsideServices, MessageComposerDeliversTheUsersAnswerOnceAfterPresentation) {
  EXPECT_TRUE(device::MessageComposer::canSendText());
  // This switch only changes the answer to the question. Creating and presenting a composer below
  // still work while it is off, so callers have to ask for themselves.
  device::MessageComposer::setCanSendTextForTesting(false);
  EXPECT_FALSE(device::MessageComposer::canSendText());

  auto composer = device::MessageComposer::create();
  composer->setBody("来看看");
  composer->setRecipients({"13800000000", "13900000000"});
  composer->disableUserAttachments();
  std::vector<device::MessageComposer::Result> results;
  // The handler gets the composer as an argument and dismisses it through that, so it need not
  // capture a pointer to it. After the drain no composer is presented any more.
  composer->setFinishHandler([&](device::MessageComposer& c, device::MessageComposer::Result r) {
    results.push_back(r);
    c.dismiss(true);
  });
  EXPECT_FALSE(composer->finish(device::MessageComposer::Result::Sent));  // not on screen yet
  composer->present(true);
  auto shown = device::MessageComposer::presented();
  ASSERT_EQ(shown, composer);
  EXPECT_EQ(shown->recipients().size(), 2u);
  EXPECT_TRUE(shown->userAttachmentsDisabledForTesting());
  composer.reset();  // on screen, the composer stays alive by itself

  // The first answer settles the result, although the handler has not run yet; the second is
  // refused at once and cannot overwrite it.
  EXPECT_TRUE(shown->finish(device::MessageComposer::Result::Failed));
  EXPECT_FALSE(shown->finish(device::MessageComposer::Result::Sent));
  EXPECT_TRUE(results.empty());
  loop_.drain();
  EXPECT_EQ(results, std::vector<device::MessageComposer::Result>{device::MessageComposer::Result::Failed});
  EXPECT_EQ(device::MessageComposer::presented(), nullptr);
}

TEST_F(OutsideServices, LocationManagersReceiveFixesWhileUpdatingAndGeocodingFindsTheSetPlace) {
  auto& location = services::Location::shared();
  // Set before the manager starts, this fix becomes its first report, with no previous coordinate.
  location.setFixForTesting({31.23, 121.47});
  auto manager = services::LocationManager::create();
  manager->requestWhenInUseAuthorization();
  manager->setDesiredAccuracy(services::LocationManager::kBestAccuracy);
  std::vector<std::pair<services::Coordinate, std::optional<services::Coordinate>>> fixes;
  manager->setUpdateHandler(
      [&](services::Coordinate now, std::optional<services::Coordinate> old) { fixes.emplace_back(now, old); });
  manager->startUpdatingLocation();
  // Both fixes are reported although the loop has not turned between them: they are queued one by
  // one, not merged into the latest. The second report carries the first fix as its old
  // coordinate.
  location.setFixForTesting({30.0, 120.0});
  loop_.drain();
  ASSERT_EQ(fixes.size(), 2u);
  EXPECT_EQ(fixes[0].first, (services::Coordinate{31.23, 121.47}));
  EXPECT_FALSE(fixes[0].second);
  EXPECT_EQ(fixes[1].second, (services::Coordinate{31.23, 121.47}));

  manager->stopUpdatingLocation();
  location.setFixForTesting({1, 2});
  loop_.drain();
  EXPECT_EQ(fixes.size(), 2u);

  // Denied: no fix, the failure handler instead.
  location.setPermissionGrantedForTesting(false);
  auto denied = services::LocationManager::create();
  std::vector<std::string> failures;
  denied->setUpdateHandler(
      [&](services::Coordinate, std::optional<services::Coordinate>) { FAIL() << "no fix when denied"; });
  denied->setFailureHandler([&](const std::string& e) { failures.push_back(e); });
  denied->startUpdatingLocation();
  // A new fix after the denied start must neither reach the update handler nor cause a second
  // failure, so exactly one failure is expected.
  location.setFixForTesting({5, 6});
  loop_.drain();
  EXPECT_EQ(failures.size(), 1u);

  struct Case {
    std::optional<services::Placemark> place;
    size_t found;
  };
  // A geocoder with no place to give still answers once, with an empty list, so callers must check
  // the size before they read the first placemark.
  for (const auto& c : {Case{services::Placemark{"杭州市"}, 1}, Case{std::nullopt, 0}}) {
    location.setPlaceForTesting(c.place);
    std::vector<std::vector<services::Placemark>> answers;
    // The handle from create() is gone at the end of this statement, while the answer arrives only
    // in the drain below; a caller need not keep the geocoder.
    services::Geocoder::create()->reverseGeocode(
        {30, 120}, [&](const std::vector<services::Placemark>& p, const std::string&) { answers.push_back(p); });
    loop_.drain();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), c.found);
    if (c.found) {
      EXPECT_EQ(answers[0][0].locality, "杭州市");
    }
  }

  services::CrashReporter::shared().start();
  EXPECT_TRUE(services::CrashReporter::shared().isStartedForTesting());
}

// Each installation has an identifier of its own, made once and kept with the keychain items:
// the same at every start of that installation, different on another one.
TEST(DeviceIdentifier, MadeOncePerInstallationAndKeptInTheKeychain) {
  // The home directory is shared by the whole process, and the temporary ones vanish with this
  // test, so the original is kept here and put back at the end.
  const std::string savedHome = foundation::paths::home();
  // A new start of the process in the installation at `home`.
  auto installation = [&](const std::string& home) {
    // The home has to change before the keychain is reloaded, otherwise the reload would read the
    // items of the previous installation.
    testing_support::restartTestApplication([&] {
      foundation::paths::setHome(home);
      store::Keychain::reloadSharedForTesting();
    });
    return device::Device::current().vendorIdentifier();
  };
  testing_support::TempDir first, second;
  const std::string id = installation(first.path());
  // The form is an upper-case random UUID, version 4: the third group starts with 4 and the fourth
  // with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << id;
  EXPECT_EQ(store::Keychain::shared().password(device::Device::kIdentifierService, device::Device::kIdentifierAccount),
            id);
  EXPECT_EQ(installation(first.path()), id);
  const std::string other = installation(second.path());
  EXPECT_NE(other, id);
  // A damaged item is replaced by a new identifier, which is kept from then on.
  ASSERT_TRUE(store::Keychain::shared().setPassword(device::Device::kIdentifierService,
                                                    device::Device::kIdentifierAccount, "not an identifier"));
  // The damaged item was written to the second installation's keychain, the one in use since the
  // last start, so the same home is started again. The start after it shows that the replacement
  // was stored and not merely made up for one run.
  const std::string renewed = installation(second.path());
  EXPECT_NE(renewed, "not an identifier");
  EXPECT_EQ(installation(second.path()), renewed);

  // Later tests in this process need the original home and its keychain items, so both are
  // restored through another restart.
  testing_support::restartTestApplication([&] {
    foundation::paths::setHome(savedHome);
    store::Keychain::reloadSharedForTesting();
  });
}

// The stand-in keeps the recent payloads only: a long run of pushes does not pile up in memory.
TEST_F(OutsideServices, PushClientKeepsOnlyTheRecentPayloads) {
  auto& push = services::PushClient::shared();
  // The values run from 0 to 19. The counter goes on counting every payload while the list drops
  // the oldest: if the limit were 5, the count would be 20 and the list would hold 15 to 19, so
  // the front is always 20 minus the limit.
  for (int i = 0; i < 20; ++i) push.handleRemoteNotification(Json{{"type", "new"}, {"value", std::to_string(i)}});
  EXPECT_EQ(push.receivedCountForTesting(), 20u);
  ASSERT_EQ(push.receivedNotificationsForTesting().size(), services::PushClient::kReceivedKept);
  EXPECT_EQ(push.receivedNotificationsForTesting().front()["value"],
            std::to_string(20 - services::PushClient::kReceivedKept));
  EXPECT_EQ(push.receivedNotificationsForTesting().back()["value"], "19");
}
