#pragma once

#include "request/RequestSupport.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "program/AppDelegate.h"
#include "view/common/CustomWindow.h"
#include "view/common/PzNavigationController.h"

#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/Screen.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace county_test {

inline constexpr const char* kMenusAction = "menus.php";
inline constexpr const char* kOldListsAction = "mob.php?m=mobile&c=index&a=lists";

// A station on a free port as the configuration and content hosts, the application's own delegate
// (it holds the menu list) with a key window, virtual time, no site chosen, nobody signed in.
class CountyWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    ASSERT_TRUE(station.start(0));
    oldConfigHost = ConfigService::sharedInstance().value("kConfigHost");
    ConfigService::sharedInstance().setValue("kConfigHost", station.hostUrl("config"));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    app = std::make_shared<AppDelegate>();
    window = std::make_shared<CustomWindow>(ui::Screen::mainBounds());
    app->setWindow(window);
    ui::Application::sharedApplication().setDelegate(app);
    window->makeKeyAndVisible();
    sb.setHudAllowed(true);
  }
  void TearDown() override {
    // The pages go first, so that no player or list keeps asking; what is still on its way ends
    // before the next test shares the content service.
    if (nav) window->setRootViewController(nullptr);
    nav.reset();
    settle();
    station.stop();
    sb.loop.runUntil([] { return MobService::sharedInstance().requestsInFlight() == 0; }, 10);
    ConfigService::sharedInstance().setValue("kConfigHost", oldConfigHost ? Json(*oldConfigHost) : Json());
  }

  // The side menu's "site" entry of the edition, as the station hands it out.
  std::shared_ptr<MenuModel> siteEntry() const {
    for (const auto& entry : station.data("menus"))
      if (entry.value("type", "") == "site") return BaseModel::make<MenuModel>(entry);
    return nullptr;
  }
  std::shared_ptr<MenuModel> editionEntry(const std::string& type) const {
    for (const auto& entry : station.data("menus"))
      if (entry.value("type", "") == type) return BaseModel::make<MenuModel>(entry);
    return nullptr;
  }

  std::shared_ptr<PzNavigationController> showInNavigation(const ui::ViewControllerRef& screen) {
    nav = std::make_shared<PzNavigationController>(screen);
    window->setRootViewController(nav);
    settle();
    return nav;
  }
  void settle() {
    sb.loop.drain();
    window->layoutIfNeeded();
  }
  // The county the requests carry now; none for the edition's own site.
  static std::optional<std::string> countyNow() {
    const std::string site = ConfigService::sharedInstance().site();
    return ConfigService::sharedInstance().isCounty() ? std::optional<std::string>(site) : std::nullopt;
  }
  // Turns the loop until `count` requests of the action have reached the station and every reply
  // of the given services has been handled.
  void waitForRequests(const std::string& action, size_t count, const std::vector<NetService*>& services = {}) {
    ASSERT_TRUE(sb.loop.runUntil([&] { return requests(action).size() >= count; }, 10)) << action;
    ASSERT_TRUE(sb.loop.runUntil(
        [&] {
          if (MobService::sharedInstance().requestsInFlight() != 0) return false;
          for (auto* s : services)
            if (s && s->requestsInFlight() != 0) return false;
          return true;
        },
        10))
        << "mob in flight: " << MobService::sharedInstance().requestsInFlight();
    settle();
    sb.advance(1);
    settle();
  }
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }
  std::vector<services::AnalyticsMirror::Event> events(const std::string& id) const {
    std::vector<services::AnalyticsMirror::Event> out;
    for (auto& e : services::AnalyticsMirror::shared().events())
      if (e.eventId == id) out.push_back(e);
    return out;
  }

  testing_support::UiSandbox sb;
  station::Station station;
  std::optional<std::string> oldConfigHost;
  std::shared_ptr<AppDelegate> app;
  std::shared_ptr<CustomWindow> window;
  std::shared_ptr<PzNavigationController> nav;
};

}  // namespace county_test
