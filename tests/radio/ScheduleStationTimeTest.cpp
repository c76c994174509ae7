// The radio schedule keeps the station's clock whatever the device's time zone is, and opens on
// the station's today.
#include "RadioWorld.h"

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/media/AudieoPlayBillListViewController.h"
#include "view/media/AudieoPlayBillViewController.h"

#include "platform/ui/Label.h"

#include <cstdlib>
#include <ctime>
#include <optional>

namespace radio_test {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kChinaOffset = 8 * 3600;

// Sets the process's time zone for one scope and puts the one it found back.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZoneScope() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace

TEST_F(RadioWorld, TheScheduleShowsStationTimesAndOpensOnTheStationsToday) {
  // The test clock stands at 06:13 in Beijing, still the day before in UTC; the station sends five
  // past days, today and tomorrow, each with a programme at 07:00 and one at 22:00 station time.
  const int64_t now = static_cast<int64_t>(sb.clock.now());
  const int64_t todayMidnight = (now + kChinaOffset) / kDay * kDay - kChinaOffset;
  Json days = Json::array();
  for (int d = 0; d < 7; ++d) {
    const int64_t midnight = todayMidnight + (d - 5) * kDay;
    days.push_back({{"week", "周" + std::to_string(d + 1)},
                    {"playdate", "12-1" + std::to_string(d)},
                    {"content", Json::array({programme("早安新闻", midnight + 7 * 3600, midnight + 9 * 3600 - 1),
                                             programme("音乐伴你眠", midnight + 22 * 3600, midnight + kDay - 1)})}});
  }
  for (const char* zone : {"UTC", "Asia/Shanghai"}) {
    SCOPED_TRACE(zone);
    TimeZoneScope scope(zone);
    auto schedule = std::make_shared<AudieoPlayBillViewController>();
    schedule->setLiveModel(BaseModel::make<LiveModel>(stationRecord("11", "新闻广播", kNewsLive, days)));
    push(schedule);
    EXPECT_EQ(schedule->selectCounts(), 5);
    EXPECT_EQ(schedule->activeTabIndex(), 5u);
    auto day = std::dynamic_pointer_cast<AudieoPlayBillListViewController>(schedule->viewControllerAtIndex(5));
    ASSERT_TRUE(day);
    sb.window->layoutIfNeeded();
    auto* early = sb.driver.find("07:00");
    auto* late = sb.driver.find("22:00");
    ASSERT_NE(early, nullptr);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(early->isDescendantOf(day->view()));
    EXPECT_TRUE(late->isDescendantOf(day->view()));
    nav->popToRootViewController(false);
    sb.loop.drain();
  }
}

}  // namespace radio_test
