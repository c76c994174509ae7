#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/TestApplication.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/NavigationController.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace points_test {

inline constexpr const char* kBannerAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";

// The station on a free port with the fun, mob and user hosts pointed at it, virtual time, a
// window, and a clean request state. Tests sign in as the station's sample user when they need a
// session.
class PointsWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    ASSERT_TRUE(station.start(0));
    pointServicesAtStation();
    sb.setHudAllowed(true);
  }
  // A new start of the program within the case: the services read what is stored again (the
  // upload service its account and tasks, the session store its record). The edition's signing keys
  // come again as the configuration hands them over at every start.
  virtual void restartApplication() {
    testing_support::restartTestApplication();
    RequestContext::sharedInstance().setEncryptKey(request_test::kEncryptKey);
    RequestContext::sharedInstance().setFunKey(request_test::kFunKey);
    pointServicesAtStation();
  }
  // The hosts the services ask, on the station; set again after a restart of the application.
  virtual void pointServicesAtStation() {
    FunService::sharedInstance().setHostName(station.hostUrl("fun"));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
  }
  void TearDown() override {
    // Replies still on their way are taken in, so none reaches the next test.
    sb.loop.runUntil(
        [] {
          return FunService::sharedInstance().requestsInFlight() == 0 &&
                 MobService::sharedInstance().requestsInFlight() == 0;
        },
        10);
    sb.loop.drain();
    station.stop();
    UserService::sharedInstance().removeUserInfo();
  }

  // Signs in as the station's sample user (balance 1280, one default address).
  void signIn() {
    bool done = false;
    UserService::sharedInstance().login(
        "jiangxiaoyu", "yu123456", "", [&](const ResponseModel&) { done = true; },
        [&](const std::string&) { done = true; });
    ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }

  // Requests the station saw for an action (path after the host prefix, query included).
  // Turns the loop until the station has answered `count` requests of the action and nothing is
  // in flight any more.
  void waitFor(const std::string& action, size_t count) {
    ASSERT_TRUE(sb.loop.runUntil([&] { return requests(action).size() >= count; }, 10)) << action;
    settle();
  }
  std::vector<const NetService*> settledServices() const override {
    return {&FunService::sharedInstance(), &MobService::sharedInstance()};
  }
  std::vector<services::AnalyticsMirror::Event> events(const std::string& id) const {
    std::vector<services::AnalyticsMirror::Event> out;
    for (auto& e : services::AnalyticsMirror::shared().events())
      if (e.eventId == id) out.push_back(e);
    return out;
  }
  // The extras of a usage record.
  static Json extras(const services::AnalyticsMirror::Event& e) {
    auto parsed = foundation::parseJson(e.properties.value("extendinfo", std::string("{}")));
    return parsed ? *parsed : Json::object();
  }
  std::string alertText() const {
    auto alert = sb.driver.alert();
    return alert ? alert->message() : std::string();
  }
};

}  // namespace points_test
