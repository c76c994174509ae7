#pragma once

#include "points/PointsFixture.h"

#include "lib/DataCenter/ConfigService.h"
#include "view/common/AlertModalView.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"

#include <memory>
#include <string>
#include <vector>

namespace usercentre_test {

// The station with the user and content hosts, a navigation stack to push on, and helpers that
// read what the screen and the station saw. The city edition (VelMora) unless a test picks another.
class UserCentreWorld : public points_test::PointsWorld {
 protected:
  void TearDown() override {
    ConfigService::sharedInstance().setValue("kAppType", "VelMora");
    points_test::PointsWorld::TearDown();
  }

  template <class T>
  std::shared_ptr<T> openInNavigation() {
    auto screen = std::make_shared<T>();
    showInNavigation(screen);
    settle();
    return screen;
  }
  // Lets replies and the animations of a push or pop end.
  void pass(double seconds = 0.6) {
    sb.advance(seconds);
    settle();
  }
  template <class T>
  T* top() const {
    return nav ? dynamic_cast<T*>(nav->topViewController()) : nullptr;
  }
  std::vector<station::Request> onHost(const std::string& host, const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.host == host && r.action == action) out.push_back(r);
    return out;
  }
  static std::vector<std::string> hudTexts(ui::ProgressHUD::Display display) {
    std::vector<std::string> out;
    for (const auto& r : ui::ProgressHUD::shared().history())
      if (r.display == display) out.push_back(r.status);
    return out;
  }
  std::vector<std::string> navLabels() const {
    std::vector<std::string> out;
    for (const auto& e : events("nav_click")) out.push_back(extras(e).value("label", ""));
    return out;
  }
};

}  // namespace usercentre_test
