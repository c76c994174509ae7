// The station's live section and schedule replies, fetched through the application's request
// layer over loopback and read into the records the screens use.
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/PlaybillModel.h"
#include "request/RequestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "station/Station.h"

#include <gtest/gtest.h>

namespace live_station_test {

// 2025-12-13 12:26:40 in the station's time zone (UTC+8), a Saturday.
constexpr int64_t kNow = 1765600000;
// kNow less 44800 seconds, which is 12 h 26 min 40 s, so this is 00:00 of the same Saturday at
// UTC+8.
constexpr int64_t kStationMidnight = 1765555200;
// The two actions differ only in the value of "a". The category or playbill wanted travels
// separately, in the parameters of the POST.
const char* const kLiveAction = "mob.php?m=mobile&c=norviplay&a=live&_version=v2";
const char* const kPlaybillAction = "mob.php?m=mobile&c=norviplay&a=playbill&_version=v2";

// Runs a real station on loopback for each test and sends requests through the shared MobService.
class StationLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: request state is cleared first, the station gets its time before it
    // starts, and its address is read once it runs. MobService is shared between tests, so its
    // host is set again each time. If the start fails, the assertion keeps the test body from
    // running.
    request_test::setUpRequestState();
    station.setNowTime(kNow);
    ASSERT_TRUE(station.start(0));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
  }
  void TearDown() override { station.stop(); }

  // Sends one request and turns the loop until an answer arrives, so tests can read the reply as
  // if the call were synchronous. A reply in which the station refuses still counts as a response
  // and carries a code other than 0.
  ResponseModel post(const Json& params, const char* action) {
    auto a = std::make_shared<request_test::Answers>();
    MobService::sharedInstance().requestWithInfo(params, action, "POST", request_test::recordResponse(a, loop),
                                                 request_test::recordError(a, loop));
    request_test::waitFor(loop, a);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing. The recorded
    // error explains the failure.
    EXPECT_TRUE(a->gotResponse) << a->error;
    return a->response;
  }

  // Declared before the loop because the loop is built from this clock; members are created in
  // this order and destroyed in reverse.
  foundation::ManualClock clock{static_cast<double>(kNow)};
  foundation::RunLoop loop{clock};
  station::Station station;
};

// A group keeps its records under "data". Anything that is not a dictionary, or lacks the key,
// yields a null list and so no records.
std::vector<std::shared_ptr<LiveModel>> channelsOf(const Json& group) {
  return modelsFromArray<LiveModel>(group.is_object() ? group.value("data", Json()) : Json());
}

// The first group holds television channels with their programmes for today, the second radio
// stations with a week of days.
TEST_F(StationLiveTest, LiveListsHoldSevenChannelsAndSixStationsWithOneProgrammeOnAir) {
  auto reply = post({{"catid", "30"}}, kLiveAction);
  ASSERT_EQ(reply.code(), 0) << reply.message().value_or("");
  const Json& lists = reply.data()["lists"];
  ASSERT_TRUE(lists.is_array());
  // Guards the two index reads that follow.
  ASSERT_GE(lists.size(), 2u);

  auto channels = channelsOf(lists[0]);
  ASSERT_EQ(channels.size(), 7u);
  EXPECT_EQ(channels[0]->title, "新闻综合频道");
  EXPECT_EQ(channels[1]->title, "都市频道");
  for (const auto& channel : channels) {
    SCOPED_TRACE(channel->title.value_or(""));
    ASSERT_TRUE(channel->ios_url.has_value());
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(channel->ios_url->rfind(station.hostUrl("mob") + "media/live/", 0), 0u) << *channel->ios_url;
    // Looks at the part before the query, so ".m3u8" in a parameter would not pass.
    EXPECT_NE(LiveModel::streamIdentity(*channel->ios_url).find(".m3u8"), std::string::npos);
    EXPECT_FALSE(channel->playbillid.value_or("").empty());
    ASSERT_FALSE(channel->billcontent.empty());
    // Today's programmes in the station's day, back to back.
    EXPECT_EQ(channel->billcontent.front()->start_time, kStationMidnight);
    // 86399 seconds after midnight is 23:59:59, the last second of the day, since end seconds
    // count as part of a programme.
    EXPECT_EQ(channel->billcontent.back()->end_time, kStationMidnight + 86399);
    int onAir = 0;
    // Each comparison adds 0 or 1. A total of 1 shows that the windows neither overlap nor leave a
    // gap at kNow.
    for (const auto& p : channel->billcontent) onAir += p->start_time <= kNow && kNow <= p->end_time;
    EXPECT_EQ(onAir, 1);
    auto current = channel->currentBillcontentAt(kNow);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->title, "午间新闻");
    EXPECT_EQ(current->start_time_str, "12:00");
  }

  auto stations = channelsOf(lists[1]);
  ASSERT_EQ(stations.size(), 6u);
  for (const auto& fm : stations) {
    SCOPED_TRACE(fm->fc_name.value_or(""));
    EXPECT_FALSE(fm->fc_id.value_or("").empty());
    EXPECT_EQ(fm->fc_ios_liveurl.value_or("").rfind(station.hostUrl("mob") + "media/live/", 0), 0u);
    EXPECT_EQ(fm->programeDayCount(), 7);
    EXPECT_TRUE(fm->hasReplayableSchedule());
    // Days run from oldest to newest, so index 6 of seven is today.
    EXPECT_EQ(LiveModel::programmeText(*fm->programeDay(6), "week"), "周六");
    EXPECT_EQ(LiveModel::programmeText(*fm->programeDay(6), "playdate"), "12-13");
    EXPECT_EQ(fm->programnow, "午间音乐厅");
    // The fifth programme of today; its window must hold kNow, in agreement with the name given in
    // "programnow".
    const Json* noon = fm->programmeAt(6, 4);
    ASSERT_NE(noon, nullptr);
    EXPECT_EQ(LiveModel::programmeText(*noon, "program_name"), "午间音乐厅");
    EXPECT_LE(LiveModel::programmeStart(*noon), kNow);
    EXPECT_GE(LiveModel::programmeEnd(*noon), kNow);
  }
  // The lookup takes the last match, so an equal identifier also shows that no later station
  // reuses the name.
  EXPECT_EQ(LiveModel::findStationByName(stations, "交通广播")->fc_id, stations[1]->fc_id);
}

// A refusal comes back through the response callback and not the error callback; post() would
// already fail otherwise.
TEST_F(StationLiveTest, LiveWithoutCategoryIsRefusedWithAMessage) {
  auto reply = post(Json::object(), kLiveAction);
  EXPECT_NE(reply.code(), 0);
  EXPECT_FALSE(reply.message().value_or("").empty());
}

TEST_F(StationLiveTest, PlaybillGivesSevenDaysEndingToday) {
  auto a = std::make_shared<request_test::Answers>();
  // Sent without post() so the number of answers can be checked too: the request must be answered
  // exactly once.
  MobService::sharedInstance().requestWithInfo({{"playbillid", "101"}}, kPlaybillAction, "POST",
                                               request_test::recordResponse(a, loop),
                                               request_test::recordError(a, loop));
  request_test::waitFor(loop, a);
  ASSERT_EQ(a->count, 1) << a->error;
  ASSERT_EQ(a->response.code(), 0) << a->response.message().value_or("");
  auto days = modelsFromArray<PlaybillModel>(a->response.data()["lists"]);
  ASSERT_EQ(days.size(), 7u);
  EXPECT_EQ(days.back()->playdate2, "12-13");
  EXPECT_EQ(days.back()->week, "周六");
  EXPECT_EQ(days.back()->playdate, "2025-12-13");
  EXPECT_EQ(days.front()->playdate2, "12-07");
  EXPECT_EQ(days.front()->week, "周日");
  for (size_t d = 0; d < days.size(); ++d) {
    ASSERT_FALSE(days[d]->billcontent.empty());
    // Day d starts 6 - d days before today's midnight: d = 6 gives today, and d = 0 gives 518400
    // seconds earlier, the 7th. The size check above keeps d at 6 or less, so the unsigned
    // subtraction cannot wrap.
    EXPECT_EQ(days[d]->billcontent.front()->start_time, kStationMidnight - static_cast<int64_t>(6 - d) * 86400);
  }

  auto station_requests = station.requestLog();
  ASSERT_FALSE(station_requests.empty());
  // Confirms that the identifier reached the station. A missing parameter would read as empty text
  // and fail the comparison.
  EXPECT_EQ(station_requests.back().params.value("playbillid", std::string()), "101");
}

TEST_F(StationLiveTest, UnknownPlaybillIsRefused) {
  auto reply = post({{"playbillid", "999"}}, kPlaybillAction);
  EXPECT_NE(reply.code(), 0);
  EXPECT_FALSE(reply.message().value_or("").empty());
}

}  // namespace live_station_test
