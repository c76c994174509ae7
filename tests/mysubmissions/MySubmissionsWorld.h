/*
 * Points the shared shot service at the station's pai host, shows the submissions screens, and
 * turns the loop until no shot request is in flight. The service is a singleton that outlives each
 * test, so requests are settled both after a screen opens and before the screens are torn down.
 */
#pragma once

// The user's submissions list and detail in a navigation stack over the station, signed in as the
// station's sample user.
#include "points/PointsFixture.h"

#include "lib/DataCenter/class/netService/ShotService.h"
#include "view/upload/MyShotDetaViewController.h"
#include "view/upload/MyShotViewController.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace mysubmissions_test {

class MySubmissionsWorld : public points_test::PointsWorld {
 protected:
  void SetUp() override {
    points_test::PointsWorld::SetUp();
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
  }
  void TearDown() override {
    // Replies still under way must land while the screens, the loop and the station exist, so
    // settling comes before the resets and the base teardown.
    settleShots();
    nav.reset();
    list.reset();
    sb.loop.drain();
    points_test::PointsWorld::TearDown();
  }

  void settleShots() {
    // Ten is only the limit of the wait. Running into it records a failure, but the test carries
    // on.
    EXPECT_TRUE(sb.loop.runUntil([] { return ShotService::sharedInstance().requestsInFlight() == 0; }, 10));
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }

  std::shared_ptr<MyShotViewController> openList() {
    list = std::make_shared<MyShotViewController>();
    showInNavigation(list);
    settleShots();
    return list;
  }

  std::shared_ptr<MyShotDetaViewController> openDetail(const std::string& id) {
    auto detail = std::make_shared<MyShotDetaViewController>();
    detail->setArticle_id(id);
    showInNavigation(detail);
    settleShots();
    return detail;
  }

  // Answers an action of the pai host with a fixed reply from now on.
  void answer(const std::string& action, Json body) {
    // The handler holds its own copy of the body because it runs long after this call has
    // returned.
    station.addAction("pai", action, [body](const station::Request&) {
      station::Reply reply;
      reply.body = body;
      return reply;
    });
  }

  std::string param(const station::Request& r, const char* key) const { return r.params.value(key, std::string()); }

  static bool spinnerShown() { return ui::ProgressHUD::shared().display() == ui::ProgressHUD::Display::Spinner; }

  std::shared_ptr<MyShotViewController> list;
};

}  // namespace mysubmissions_test
