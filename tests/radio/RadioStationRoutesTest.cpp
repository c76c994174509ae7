// The local station's radio data: the station list of the fun host, the replay window of its
// media host, and the on-demand audio items.
#include "request/RequestSupport.h"

#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/media/MediaFMLiveController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "station/Station.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace radio_routes_test {

// 2025-12-13 12:26:40 in the station's time zone.
constexpr int64_t kNow = 1765600000;

// Requests go through the real service singletons over HTTP to a station run by the test, while
// their callbacks arrive on a loop with a manual clock. Media addresses are fetched directly
// instead.
class RadioStationRoutesTest : public ::testing::Test {
 protected:
  // The station gets its time before it starts, and the host names are read only once it is
  // running on its port. If the start fails, the assertion leaves SetUp and gtest skips the test
  // body but still calls TearDown.
  void SetUp() override {
    request_test::setUpRequestState();
    station.setNowTime(kNow);
    ASSERT_TRUE(station.start(0));
    FunService::sharedInstance().setHostName(station.hostUrl("fun"));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
  }
  void TearDown() override { station.stop(); }
  // Makes an asynchronous request look synchronous: both callbacks write into the shared answer
  // while the loop is turned. A missing response is a non-fatal failure, because ASSERT macros
  // cannot be used in a function that returns a value, so callers still have to check what they
  // get.
  ResponseModel post(NetService& service, const Json& params, const char* action) {
    auto a = std::make_shared<request_test::Answers>();
    service.requestWithInfo(params, action, "POST", request_test::recordResponse(a, loop),
                            request_test::recordError(a, loop));
    request_test::waitFor(loop, a);
    EXPECT_TRUE(a->gotResponse) << a->error;
    return a->response;
  }
  // Swaps the host prefix for the "/mob/" path, so host + "media/tagged.m4a" is fetched as
  // "/mob/media/tagged.m4a". The address must be unescaped and begin with the mob host, since the
  // prefix is cut by length and not compared.
  httplib::Result get(const std::string& address) {
    const std::string prefix = station.hostUrl("mob");
    httplib::Client client("127.0.0.1", station.port());
    return client.Get("/mob/" + address.substr(prefix.size()));
  }

  foundation::ManualClock clock{static_cast<double>(kNow)};
  // Built from the clock, which must therefore be declared before it.
  foundation::RunLoop loop{clock};
  station::Station station;
};

TEST_F(RadioStationRoutesTest, TheStationListCarriesStationsWithEscapedReplayBasesAndOneWithoutReplays) {
  auto reply = post(FunService::sharedInstance(), Json(), "program/radio");
  ASSERT_EQ(reply.code(), 0);
  auto stations = modelsFromArray<LiveModel>(reply.data()["lists"]);
  ASSERT_EQ(stations.size(), 6u);
  int withoutReplays = 0;
  for (const auto& fm : stations) {
    SCOPED_TRACE(fm->fc_name.value_or(""));
    // Pointers keep the optionals from being copied; a missing field counts as an empty one.
    for (const auto* field : {&fm->fc_id, &fm->fc_name, &fm->fc_ios_liveurl, &fm->fc_icon, &fm->fc_adurl,
                              &fm->description, &fm->programnow, &fm->shareurl})
      EXPECT_FALSE(field->value_or("").empty());
    EXPECT_EQ(fm->programeDayCount(), 7);
    // Adds 1 for a station without a replayable schedule and 0 for the others.
    withoutReplays += !fm->hasReplayableSchedule();
    // Escaped on the wire; unescaped, an address with a query of its own.
    const std::string base = fm->fc_ios_replayurl.value_or("");
    // An escaped slash is %2F, so a bare one would mean the base was sent unescaped.
    EXPECT_EQ(base.find('/'), std::string::npos) << base;
    auto plain = foundation::percentUnescape(base);
    ASSERT_TRUE(plain);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(plain->rfind(station.hostUrl("mob") + "media/live/", 0), 0u);
    EXPECT_NE(plain->find('?'), std::string::npos);
    // A replay is another stream than the live one.
    EXPECT_FALSE(LiveModel::isSameStream(*plain, fm->fc_ios_liveurl.value_or("")));
  }
  EXPECT_EQ(withoutReplays, 1);
}

TEST_F(RadioStationRoutesTest, TheReplayWindowOfAPastProgrammeIsAnEndedPlaylist) {
  auto reply = post(FunService::sharedInstance(), Json(), "program/radio");
  auto stations = modelsFromArray<LiveModel>(reply.data()["lists"]);
  ASSERT_FALSE(stations.empty());
  const Json* past = stations[0]->programmeAt(5, 1);
  ASSERT_TRUE(past);
  const std::string address = MediaFMLiveController::replayAddress(
      stations[0]->fc_ios_replayurl.value_or(""), LiveModel::programmeStart(*past), LiveModel::programmeEnd(*past));
  auto replay = get(address);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->status, 200);
  // In an HLS playlist this tag says that no more segments will follow, as fits a programme that
  // is over.
  EXPECT_NE(replay->body.find("#EXT-X-ENDLIST"), std::string::npos);
  EXPECT_NE(replay->body.find("seg/radio/"), std::string::npos);
  // Sixteen digits not ending in "00" are no time.
  auto bad = get(foundation::replaceAll(address, "00&wsStreamTimeABSEnd", "01&wsStreamTimeABSEnd"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 404);
}

// Follows an item from its record to its playable address, then sends that address back for a
// fresh one; the station answers with the same sample address.
TEST_F(RadioStationRoutesTest, AudioItemsPlayTheSampleAndTheirAddressesRefresh) {
  auto item = post(MobService::sharedInstance(), {{"_ck", "*"}, {"catid", "12"}, {"id", "3407"}},
                   "mob.php?m=mobile&c=index&a=show&_version=v2");
  ASSERT_EQ(item.code(), 0);
  EXPECT_EQ(item.data().value("contenttype", ""), "4");
  EXPECT_EQ(item.data().value("audiourl", ""), station.hostUrl("mob") + "media/tagged.m4a");
  EXPECT_FALSE(item.data().value("keywords_str", "").empty());
  auto fresh = post(MobService::sharedInstance(), {{"videourl", item.data().value("audiourl", "")}},
                    "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2");
  ASSERT_EQ(fresh.code(), 0);
  EXPECT_EQ(fresh.data().value("url", ""), station.hostUrl("mob") + "media/tagged.m4a");
}

}  // namespace radio_routes_test
