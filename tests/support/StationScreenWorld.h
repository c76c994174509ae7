#pragma once

#include "support/UiSandbox.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The world most screen tests stand in: a window in virtual time (`sb`) and a station on a free
// port (each fixture starts it and points its services at it in its own SetUp), with the three
// steps every such test takes: wait for the answers, read what reached the station, show a screen.
class StationScreenWorld : public ::testing::Test {
 protected:
  // The services whose requests settle() waits for: the content service, unless a fixture says more.
  virtual std::vector<const NetService*> settledServices() const { return {&MobService::sharedInstance()}; }

  // Turns the loop until none of the settled services has a request on its way and the answers are
  // shown.
  void settle() {
    const auto services = settledServices();
    ASSERT_TRUE(sb.loop.runUntil(
        [&] {
          for (const NetService* service : services)
            if (service->requestsInFlight() != 0) return false;
          return true;
        },
        10));
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  // The requests of an action the station saw, in arrival order.
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }
  // The screen at the root of a navigation stack that is the window's root, laid out.
  std::shared_ptr<PzNavigationController> showInNavigation(const ui::ViewControllerRef& screen) {
    nav = std::make_shared<PzNavigationController>(screen);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
    return nav;
  }

  UiSandbox sb;
  station::Station station;
  std::shared_ptr<PzNavigationController> nav;
};

}  // namespace testing_support
