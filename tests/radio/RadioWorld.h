#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/NavigationController.h"
#include "service/AudioService.h"
#include "station/Station.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/BaseViewController.h"
#include "view/common/PzNavigationController.h"
#include "view/media/AudioTopGlobalView.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace radio_test {

inline constexpr const char* kRadioAction = "program/radio";
inline constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
inline constexpr const char* kRefreshAction = "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2";
inline const std::string kNewsLive = "http://radio.test/live/xwgb.m3u8?wsTime=1";
inline const std::string kTrafficLive = "http://radio.test/live/jtgb.m3u8?wsTime=1";
// The replay base as the server sends it: percent-escaped, with a query of its own.
inline const std::string kNewsReplayBase = "http%3A%2F%2Fradio.test%2Flive%2Fxwgb_hf.m3u8%3FwsTime%3D1";
inline const std::string kSongUrl = "http://radio.test/media/song.m4a";
inline const std::string kFreshSongUrl = "http://radio.test/media/song.m4a?fresh=1";

// A radio programme dictionary as the station list sends it (times as digit texts).
inline Json programme(const std::string& name, int64_t start, int64_t end) {
  return {{"program_name", name},
          {"host_name", "主播" + name},
          {"host_avatar", "http://radio.test/avatar.png"},
          {"starttime", std::to_string(start)},
          {"endtime", std::to_string(end)}};
}

// A station of the list; `days` its schedule days.
inline Json stationRecord(const std::string& id, const std::string& name, const std::string& live, Json days) {
  return {{"fc_id", id},
          {"fc_name", name},
          {"fc_ios_liveurl", live},
          {"fc_ios_replayurl", kNewsReplayBase},
          {"fc_icon", "http://radio.test/icon.png"},
          {"fc_adurl", "http://radio.test/ad.html"},
          {"description", name + "，全天直播。"},
          {"programnow", "午间音乐厅"},
          {"shareurl", "http://radio.test/share.html"},
          {"full_path", "首页_直播_广播直播_" + name},
          {"programe", std::move(days)}};
}

// A station on a free port whose "program/radio" reply the test sets, virtual time, the clock
// media back end with the test's addresses described, a clean audio service, the fun and mob
// services pointed at the station, and a navigation stack on the window.
class RadioWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    media::setBackend(media::BackendKind::Clock);
    for (const auto& live : {kNewsLive, kTrafficLive}) describeLive(live);
    media::ClockMediaDescription song;
    song.duration = 300;
    song.width = 0;
    media::ClockMedia::describe(kSongUrl, song);
    media::ClockMedia::describe(kFreshSongUrl, song);
    ASSERT_TRUE(station.start(0));
    FunService::sharedInstance().setHostName(station.hostUrl("fun"));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    station.addAction("fun", kRadioAction, [this](const station::Request&) {
      std::lock_guard lock(mutex);
      return radioReply;
    });
    setStations(Json::array({stationRecord("11", "新闻广播", kNewsLive, sevenDays()),
                             stationRecord("12", "交通广播", kTrafficLive, Json::array())}));
    root = std::make_shared<BaseViewController>();
    nav = std::make_shared<PzNavigationController>(root);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
  }
  void TearDown() override {
    // What is still on its way ends on this test's loop.
    sb.window->setRootViewController(nullptr);
    nav.reset();
    sb.loop.runUntil(
        [] {
          return FunService::sharedInstance().requestsInFlight() == 0 &&
                 MobService::sharedInstance().requestsInFlight() == 0;
        },
        10);
    station.stop();
  }

  static void describeLive(const std::string& url) {
    media::ClockMediaDescription live;
    live.duration = std::nullopt;
    live.width = 0;
    media::ClockMedia::describe(url, live);
  }
  // Seven days, today last, of two programmes each: one that ended an hour before the second
  // began, and the second, on air now on the last day.
  Json sevenDays() const {
    const int64_t now = static_cast<int64_t>(sb.clock.now());
    Json days = Json::array();
    for (int d = 0; d < 7; ++d) {
      const int64_t back = (6 - d) * 86400;
      days.push_back(
          {{"week", "周" + std::to_string(d + 1)},
           {"playdate", "12-0" + std::to_string(d + 1)},
           {"content", Json::array({programme("早间新闻" + std::to_string(d), now - back - 7200, now - back - 3600),
                                    programme("午间音乐厅", now - back - 60, now - back + 3600)})}});
    }
    return days;
  }
  void setStations(Json stations) {
    std::lock_guard lock(mutex);
    radioReply = station::Reply::ok({{"lists", std::move(stations)}});
  }
  void setRadioReply(station::Reply reply) {
    std::lock_guard lock(mutex);
    radioReply = std::move(reply);
  }

  // A request's own parameters, without the ones the request layer adds to every request.
  static Json ownParams(const station::Request& request) {
    Json params = request.params;
    for (const char* common : {"t", "v", "client", "auth"}) params.erase(common);
    return params;
  }
  // Turns the loop until nothing is in flight any more.
  std::vector<const NetService*> settledServices() const override {
    return {&FunService::sharedInstance(), &MobService::sharedInstance()};
  }

  void push(const ui::ViewControllerRef& page) {
    nav->pushViewController(page, false);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  void network(int state) {
    foundation::NotificationCenter::defaultCenter().post(NetStatusMonitor::kNetStatusChangeNotification, state);
    sb.loop.drain();
  }
  std::vector<services::AnalyticsMirror::Event> events(const std::string& id) const {
    std::vector<services::AnalyticsMirror::Event> out;
    for (auto& e : services::AnalyticsMirror::shared().events())
      if (e.eventId == id) out.push_back(e);
    return out;
  }
  static AudioService& audio() { return AudioService::sharedInstance(); }
  static AudioTopGlobalView* strip() {
    return dynamic_cast<AudioTopGlobalView*>(AudioService::sharedInstance().topView());
  }
  static std::string stripText() {
    auto* s = strip();
    return s && s->contentLabel() ? s->contentLabel()->text() : std::string();
  }

  std::mutex mutex;
  station::Reply radioReply = station::Reply::failure(1, "暂无电台");
  std::shared_ptr<BaseViewController> root;
};

}  // namespace radio_test
