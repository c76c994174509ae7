#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/Screen.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pubservice_test {

inline constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";
inline constexpr const char* kIndexAction = "mob.php?m=mobile&c=index&a=category_index&_version=v2";
inline constexpr const char* kMenuTreeAction = "api/menu/tree";

// The sample station on a free port as the content and maker's hosts, virtual time, a window of
// the width the test asks for.
class PubServiceWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    ASSERT_TRUE(station.start(0));
    station.setNowTime(static_cast<int64_t>(sb.clock.now()));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    makerHost_ = ConfigService::sharedInstance().value("kMakerHost");
    ConfigService::sharedInstance().setValue("kMakerHost", station.hostUrl("maker"));
    sb.setHudAllowed(true);
  }
  void TearDown() override {
    // Replies come back on this test's loop: let every request end here, not on the next test's.
    sb.loop.runUntil([] { return MobService::sharedInstance().requestsInFlight() == 0; }, 10);
    sb.loop.drain();
    station.stop();
    ConfigService::sharedInstance().setValue("kMakerHost", makerHost_ ? Json(*makerHost_) : Json());
  }

  void setScreenWidth(double width, double height = 568) {
    device::Device::current().setScreenForTesting({width, height, 2});
    sb.window->setFrame(ui::Screen::mainBounds());
  }
  // Until every request sent so far, and those its replies send, has been answered; `own` is a
  // page's own request object (the maker's host).
  void settle(NetService* own = nullptr) {
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(sb.loop.runUntil(
          [&] {
            return MobService::sharedInstance().requestsInFlight() == 0 && (!own || own->requestsInFlight() == 0);
          },
          10));
      sb.loop.drain();
    }
    sb.window->layoutIfNeeded();
  }

  std::optional<std::string> makerHost_;
};

}  // namespace pubservice_test
