#pragma once

#include "request/RequestSupport.h"
#include "support/StationScreenWorld.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "service/AudioService.h"
#include "view/media/VideoView.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/services/AnalyticsMirror.h"
#include "platform/ui/Nib.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace video_test {

inline const std::string kLiveUrl = "http://127.0.0.1:1/media/live/xwzh.m3u8?wsTime=1";
inline const std::string kFreshLiveUrl = "http://127.0.0.1:1/media/live/xwzh.m3u8?wsTime=2";
inline const std::string kReplayBase = "http://127.0.0.1:1/media/live/xwzh.m3u8?wsTime=1";
inline const std::string kMovieUrl = "http://127.0.0.1:1/media/movie.mp4";

// The device time zone of the time-shift stamps, pinned for the test and put back after.
class PinnedTimeZone {
 public:
  explicit PinnedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~PinnedTimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// A station on a free port that answers the three address refreshes as the test says (and can
// hold a reply back until the test lets it go), virtual time, the clock back end, the mob service
// pointed at the station and the analytics mirror empty.
class VideoWorld : public testing_support::StationScreenWorld {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    media::setBackend(media::BackendKind::Clock);
    foundation::UserDefaults::standard().removeObjectForKey("NetStatusKey");
    ASSERT_TRUE(station.start(0));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    for (const char* action :
         {VideoView::kRefreshLiveAction, VideoView::kRefreshReplayAction, VideoView::kRefreshVideoAction})
      station.addAction("mob", action, [this](const station::Request& request) {
        std::unique_lock lock(mutex);
        arrived.push_back(request);
        released.wait(lock, [this] { return !holding; });
        return refreshReply(request);
      });
    sb.setHudAllowed(true);
  }
  void TearDown() override {
    release();
    station.stop();
  }

  void hold() {
    std::lock_guard lock(mutex);
    holding = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      holding = false;
    }
    released.notify_all();
  }

  // A live stream, a file of `seconds`, or an address that cannot be played.
  static void describeLive(const std::string& url) {
    media::ClockMediaDescription d;
    d.duration = std::nullopt;
    media::ClockMedia::describe(url, d);
  }
  static void describeFile(const std::string& url, double seconds) {
    media::ClockMediaDescription d;
    d.duration = seconds;
    media::ClockMedia::describe(url, d);
  }
  static void describeUnplayable(const std::string& url) {
    media::ClockMediaDescription d;
    d.playable = false;
    media::ClockMedia::describe(url, d);
  }
  static void describeFailing(const std::string& url) {
    media::ClockMediaDescription d;
    d.openError = media::Error{"AVFoundationErrorDomain", -11800, "403 Forbidden", "signature expired"};
    media::ClockMedia::describe(url, d);
  }

  static std::shared_ptr<LiveModel> live(const std::string& url) {
    return BaseModel::make<LiveModel>(Json{{"id", "5001"},
                                           {"catid", "30"},
                                           {"title", "新闻综合频道"},
                                           {"full_path", "首页_直播_新闻综合频道"},
                                           {"ios_url", url}});
  }
  static std::shared_ptr<ReplayModel> replay(const std::string& base, int64_t start, int64_t end) {
    auto r = BaseModel::make<ReplayModel>(Json{{"id", 5001},
                                               {"catid", "30"},
                                               {"title", "新闻综合频道"},
                                               {"full_path", "首页_直播_新闻综合频道"},
                                               {"ios_url", base}});
    r->start_time = start;
    r->end_time = end;
    r->billcontentModel = BaseModel::make<BillcontentModel>(
        Json{{"title", "晚间新闻"}, {"start_time", start}, {"end_time", end}, {"start_time_str", "20:30"}});
    r->playbillModel = BaseModel::make<PlaybillModel>(Json{{"playdate", "2024-01-15"}});
    return r;
  }
  static std::shared_ptr<ContentModel> content(const Json& fields) {
    Json all = {{"id", "88"}, {"catid", "12"}, {"title", "纪录片"}, {"full_path", "首页_点播_纪录片"}};
    all.update(fields);
    return BaseModel::make<ContentModel>(all);
  }

  // A player view on the window, as a page places it.
  std::shared_ptr<VideoView> makeView() {
    auto view = ui::Nib::loadFirst<VideoView>(VideoView::kInterfaceFile);
    sb.window->addSubview(view);
    return view;
  }

  // Turns the loop until the station has answered `count` requests of the action and the answers
  // have been handled.
  void waitForRequests(const std::string& action, size_t count) {
    ASSERT_TRUE(sb.loop.runUntil([&] { return requests(action).size() >= count; }, 10)) << action;
    ASSERT_TRUE(sb.loop.runUntil([&] { return MobService::sharedInstance().requestsInFlight() == 0; }, 10));
    sb.loop.drain();
  }
  // Waits until `count` refresh requests have reached the station (held or answered).
  void waitForArrived(size_t count) {
    ASSERT_TRUE(sb.loop.runUntil(
        [&] {
          std::lock_guard lock(mutex);
          return arrived.size() >= count;
        },
        10));
  }
  size_t arrivedCount() {
    std::lock_guard lock(mutex);
    return arrived.size();
  }
  size_t refreshRequests() const {
    return requests(VideoView::kRefreshLiveAction).size() + requests(VideoView::kRefreshReplayAction).size() +
           requests(VideoView::kRefreshVideoAction).size();
  }
  std::vector<services::AnalyticsMirror::Event> events(const std::string& id) const {
    std::vector<services::AnalyticsMirror::Event> out;
    for (auto& e : services::AnalyticsMirror::shared().events())
      if (e.eventId == id) out.push_back(e);
    return out;
  }
  double now() const { return sb.loop.time(); }
  // Signs the sample user in at the station (the test signs out in its own tear-down).
  void signInAtStation() {
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    bool done = false;
    UserService::sharedInstance().login(
        "jiangxiaoyu", "yu123456", "", [&](const ResponseModel&) { done = true; },
        [&](const std::string&) { done = true; });
    ASSERT_TRUE(sb.loop.runUntil([&] { return done; }, 10));
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
  }

  std::mutex mutex;
  std::condition_variable released;
  bool holding = false;
  std::vector<station::Request> arrived;  // refresh requests as they reach the station
  // What a refresh answers; by default a fresh address for every source.
  std::function<station::Reply(const station::Request&)> refreshReply = [](const station::Request&) {
    return station::Reply::ok({{"url", kFreshLiveUrl}});
  };
};

}  // namespace video_test
