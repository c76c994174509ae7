#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "service/AudioService.h"
#include "view/common/PzNavigationController.h"
#include "view/common/ShareService.h"
#include "view/content/GraphicLiveController.h"
#include "view/content/GraphicViewController.h"
#include "view/content/LiveViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/services/AnalyticsMirror.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace livereport_test {

inline constexpr const char* kDetail = "api/live/detail";
inline constexpr const char* kPage = "api/live/getMoreNews";
inline constexpr const char* kPoll = "api/live/timeingNews";
inline constexpr const char* kComments = "/api/live/getMoreComment";
inline constexpr const char* kPost = "api/live/post";
// The sample reports: live with comments (poll every 10 s), not started (interval 0), ended without
// comments, and the video report.
inline constexpr const char* kLive = "801";
inline constexpr const char* kNotStarted = "802";
inline constexpr const char* kEnded = "803";
inline constexpr const char* kVideo = "804";

// The sample station on a free port with its clock pinned to the test's, virtual time, a window,
// the clock media back end.
class LiveReportWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    media::setBackend(media::BackendKind::Clock);
    foundation::UserDefaults::standard().removeObjectForKey("NetStatusKey");
    foundation::UserDefaults::standard().setBool("isInstall", true);
    ASSERT_TRUE(station.start(0));
    syncStationClock();
    // The sample video plays by the clock back end.
    media::ClockMediaDescription video;
    video.duration = 60;
    media::ClockMedia::describe(station.hostUrl("mob") + "media/pattern.mp4", video);
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    LiveImageService::sharedInstance().setHostName(station.hostUrl("microlive"));
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    sb.setHudAllowed(true);
  }
  void TearDown() override {
    if (nav) nav.reset();
    sb.window->setRootViewController(nullptr);
    sb.loop.drain();
    station.stop();
    UserService::sharedInstance().removeUserInfo();
  }

  void syncStationClock() { station.setNowTime(static_cast<int64_t>(sb.clock.now())); }
  // Moves virtual time (and the station's clock ahead of it, so that a poll the move fires meets
  // the station at the new time), then lets the replies arrive.
  void advance(double seconds) {
    station.setNowTime(static_cast<int64_t>(sb.clock.now() + seconds));
    sb.advance(seconds);
    settle();
  }
  std::vector<const NetService*> settledServices() const override { return {&LiveImageService::sharedInstance()}; }
  // The parameters a screen sent, without the signed common ones the request layer adds.
  static Json sentParams(const station::Request& r) {
    Json p = r.params;
    for (const char* common : {"client", "t", "v", "auth"}) p.erase(common);
    return p;
  }
  // The report page pushed over a plain screen.
  std::shared_ptr<GraphicLiveController> openReport(const std::string& id) {
    auto page = std::make_shared<GraphicLiveController>();
    page->setCatid(id);
    base = std::make_shared<ui::ViewController>();
    nav = std::make_shared<PzNavigationController>(base);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
    nav->pushViewController(page, false);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
    settle();
    return page;
  }
  static std::shared_ptr<ContentModel> item(const Json& fields) { return BaseModel::make<ContentModel>(fields); }

  // The screen under the report page.
  std::shared_ptr<ui::ViewController> base;
};

}  // namespace livereport_test
