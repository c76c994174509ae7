// The station's side of the live TV page: a channel's content record, the three address
// refreshes, and the channel whose signature has expired until the player asks for a fresh one.
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/SeriesModel.h"
#include "request/RequestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "station/Station.h"

#include <gtest/gtest.h>

namespace video_station_test {

constexpr int64_t kNow = 1765600000;

class StationVideoRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    request_test::setUpRequestState();
    station.setNowTime(kNow);
    ASSERT_TRUE(station.start(0));
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
  }
  void TearDown() override { station.stop(); }
  ResponseModel post(const Json& params, const std::string& action) {
    auto a = std::make_shared<request_test::Answers>();
    MobService::sharedInstance().requestWithInfo(params, action, "POST", request_test::recordResponse(a, loop),
                                                 request_test::recordError(a, loop));
    request_test::waitFor(loop, a);
    EXPECT_TRUE(a->gotResponse) << a->error;
    return a->response;
  }
  std::string urlOf(const ResponseModel& r) { return foundation::jsonString(r.data(), "url"); }

  foundation::ManualClock clock{static_cast<double>(kNow)};
  foundation::RunLoop loop{clock};
  station::Station station;
};

TEST_F(StationVideoRoutesTest, AChannelRecordAndTheFreshAddressOfTheExpiredChannel) {
  auto record = post({{"_ck", "*"}, {"catid", "30"}, {"id", "5001"}}, "mob.php?m=mobile&c=index&a=show&_version=v2");
  ASSERT_EQ(record.code(), 0);
  auto channel = BaseModel::make<LiveModel>(record.data());
  EXPECT_EQ(channel->title, "新闻综合频道");
  EXPECT_EQ(channel->ios_url, station.hostUrl("mob") + "media/live/xwzh.m3u8?wsTime=" + std::to_string(kNow));
  EXPECT_NE(post({{"catid", "31"}, {"id", "5001"}}, "mob.php?m=mobile&c=index&a=show&_version=v2").code(), 0);

  auto stale = BaseModel::make<LiveModel>(
      post({{"_ck", "*"}, {"catid", "30"}, {"id", "5004"}}, "mob.php?m=mobile&c=index&a=show&_version=v2").data());
  const std::string expired = stale->ios_url.value_or("");
  ASSERT_NE(expired.find("wsSecret=expired"), std::string::npos);
  auto fresh = post({{"liveurl", expired}, {"type", "1"}}, "mob.php?m=mobile&c=norviplay&a=getliveurl&_version=v2");
  ASSERT_EQ(fresh.code(), 0);
  EXPECT_EQ(urlOf(fresh).find("wsSecret=expired"), std::string::npos);
  // The other two refreshes hand back a good address as it came; an empty one is refused.
  EXPECT_EQ(urlOf(post({{"hfurl", channel->ios_url.value_or("")}, {"type", "1"}},
                       "mob.php?m=mobile&c=norviplay&a=gethfurl&_version=v2")),
            channel->ios_url.value_or("?"));
  EXPECT_EQ(urlOf(post({{"videourl", "http://x/v.mp4"}}, "mob.php?m=mobile&c=norviplay&a=getvideourl&_version=v2")),
            "http://x/v.mp4");
  EXPECT_NE(post({{"liveurl", ""}}, "mob.php?m=mobile&c=norviplay&a=getliveurl&_version=v2").code(), 0);
}

// The on-demand items of the same record action: a numbered series of twelve on the sample film and
// a series of titled talks; their update time is the later one; other ids reach the earlier handler.
TEST_F(StationVideoRoutesTest, OnDemandItemsWithTheirEpisodes) {
  const std::string show = "mob.php?m=mobile&c=index&a=show&_version=v2";
  auto numbered = post({{"catid", "40"}, {"id", "9001"}}, show);
  ASSERT_EQ(numbered.code(), 0);
  auto item = BaseModel::make<ContentModel>(numbered.data());
  EXPECT_EQ(item->series_type, 0);
  ASSERT_EQ(item->series_list.size(), 12u);
  EXPECT_EQ(item->series_list[0]->title, "第1集");
  EXPECT_EQ(item->series_list[11]->title, "第12集");
  EXPECT_EQ(item->series_list[0]->url.value_or("").rfind(station.hostUrl("mob") + "media/pattern.mp4", 0), 0u);
  EXPECT_GT(item->updatetime, item->inputtime);
  EXPECT_FALSE(item->copyfrom.value_or("").empty());
  EXPECT_FALSE(item->thumb.value_or("").empty());
  EXPECT_EQ(item->ifinfavorite, "0");
  auto talks = BaseModel::make<ContentModel>(post({{"catid", "40"}, {"id", "9002"}}, show).data());
  EXPECT_EQ(talks->series_type, 1);
  EXPECT_FALSE(talks->series_list.empty());
  EXPECT_EQ(post({{"catid", "30"}, {"id", "5001"}}, show).code(), 0);
  EXPECT_NE(post({{"catid", "40"}, {"id", "9999"}}, show).code(), 0);
}

}  // namespace video_station_test
