#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "station/Station.h"
#include "view/common/PzNavigationController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media_centre_test {

inline constexpr const char* kLiveAction = "mob.php?m=mobile&c=norviplay&a=live&_version=v2";
inline constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=categorys&_version=v2";
inline constexpr const char* kListsAction = "mob.php?m=mobile&c=index&a=lists&_version=v2";

// A station on a free port whose live list the test sets, virtual time at a fixed moment, a
// window, and the mob service pointed at the station.
class MediaCentreWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    ASSERT_TRUE(station.start(0));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    station.addAction("mob", kLiveAction, [this](const station::Request&) {
      std::lock_guard lock(mutex);
      return liveReply;
    });
    sb.setHudAllowed(true);
  }
  void TearDown() override { station.stop(); }

  // The live reply: `tv` television channels and `fm` radio stations; the first channel has a
  // programme on air now.
  void setLive(int tv, int fm) {
    const int64_t now = static_cast<int64_t>(sb.clock.now());
    Json tvs = Json::array(), fms = Json::array();
    for (int i = 0; i < tv; ++i) {
      Json channel = {{"id", std::to_string(500 + i)}, {"catid", "30"}, {"title", "电视频道" + std::to_string(i + 1)}};
      if (i == 0)
        channel["billcontent"] =
            Json::array({{{"title", "早间新闻"}, {"start_time", now - 3600}, {"end_time", now - 60}},
                         {{"title", "午间新闻"}, {"start_time", now - 60}, {"end_time", now}}});
      tvs.push_back(channel);
    }
    for (int i = 0; i < fm; ++i)
      fms.push_back({{"id", std::to_string(600 + i)}, {"title", "广播" + std::to_string(i + 1)}});
    std::lock_guard lock(mutex);
    liveReply = station::Reply::ok({{"lists", Json::array({{{"data", tvs}}, {{"data", fms}}})}});
  }

  // Turns the loop until the station has answered `count` requests of the action and the answers
  // have come back.
  void waitForRequests(const std::string& action, size_t count) {
    ASSERT_TRUE(sb.loop.runUntil([&] { return requests(action).size() >= count; }, 10)) << action;
    ASSERT_TRUE(sb.loop.runUntil([&] { return MobService::sharedInstance().requestsInFlight() == 0; }, 10));
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  std::vector<services::AnalyticsMirror::Event> events(const std::string& id) const {
    std::vector<services::AnalyticsMirror::Event> out;
    for (auto& e : services::AnalyticsMirror::shared().events())
      if (e.eventId == id) out.push_back(e);
    return out;
  }
  // A screen as the root of a navigation stack on the window.

  std::mutex mutex;
  station::Reply liveReply = station::Reply::failure(1, "暂无直播");
};

}  // namespace media_centre_test
