// The station's topic data as the application receives it: a topic's own category, a large topic's
// children with their first items, the store's banner still answered as before, and the news rows
// that lead to the topics.
#include "TopicFixture.h"

#include "lib/DataCenter/ResponseModel.h"

#include <optional>

namespace topics_test {
namespace {

// Sends requests through the application's own MobService to the fixture's station and checks the
// decoded ResponseModel, so no screen takes part in these tests.
class TopicStationTest : public TopicWorld {
 protected:
  ResponseModel post(const std::string& action, const Json& params) {
    // Turns the asynchronous request into a plain return value by running the loop until the
    // success callback fills this in. A transport error only records a failure and leaves it
    // empty, so the wait then lasts to its limit of 10 and the caller gets a default
    // ResponseModel.
    std::optional<ResponseModel> answer;
    MobService::sharedInstance().requestWithInfo(
        params, action, "POST", [&](const ResponseModel& reply) { answer = reply; },
        [&](const std::string& error) { ADD_FAILURE() << error; });
    EXPECT_TRUE(sb.loop.runUntil([&] { return answer.has_value(); }, 10));
    return answer.value_or(ResponseModel());
  }
};

TEST_F(TopicStationTest, ATopicsOwnCategory) {
  auto reply = post(kCategoryAction, {{"catid", "302"}, {"_nk", kTopicKeys}});
  ASSERT_EQ(reply.code(), 0);
  const Json now = reply.data()["now"];
  EXPECT_EQ(now["catname"], "冬日影像");
  EXPECT_FALSE(now["description"].get<std::string>().empty());
  // rfind with position 0 can match only at the very start, so a result of 0 means the image
  // address begins with the station's host.
  EXPECT_EQ(now["image"].get<std::string>().rfind(station.hostUrl("mob"), 0), 0u) << "addresses point at the station";
  EXPECT_EQ(now["itv_other"][0]["type"], "list_style");
  EXPECT_EQ(now["itv_other"][0]["value"], "1");
  EXPECT_FALSE(now.contains("children"));

  auto unknown = post(kCategoryAction, {{"catid", "no-such"}, {"_nk", kTopicKeys}});
  EXPECT_NE(unknown.code(), 0);
  EXPECT_EQ(unknown.data()["message"], "栏目不存在");
}

TEST_F(TopicStationTest, ALargeTopicsChildrenWithTheirFirstItems) {
  // The same topic is asked for with two limits, to show that _ck_c_num caps each child's list and
  // not the number of children, which stays 7.
  for (int count : {4, 2}) {
    SCOPED_TRACE(count);
    auto reply = post(kIndexAction, {{"catid", "310"}, {"_ck_c_num", count}});
    ASSERT_EQ(reply.code(), 0);
    const Json children = reply.data()["children"];
    ASSERT_EQ(children.size(), 7u);
    size_t video = 0, det = 0, three = 0, more = 0;
    for (const auto& c : children) {
      ASSERT_TRUE(c["lists"].is_array());
      EXPECT_LE(c["lists"].size(), static_cast<size_t>(count));
      for (const auto& item : c["lists"]) EXPECT_EQ(item["catid"], c["catid"]);
      // The default array lets children without itv_other pass through with no options to count.
      for (const auto& option : c.value("itv_other", Json::array())) {
        if (option["type"] == "list_style" && option["value"] == "1") ++video;
        if (option["type"] == "det_img") ++det;
      }
      if (c["lists"].size() == 3) ++three;
      if (c["lists"].size() == 4) ++more;
    }
    EXPECT_EQ(video, 1u);
    EXPECT_EQ(det, 1u);
    // With a limit of 2 no list can reach three or four items, so these lower bounds make sense
    // only for 4.
    if (count == 4) {
      EXPECT_GE(three, 2u);
      EXPECT_GE(more, 3u);
    }
  }
  // The store's banner category is answered as before.
  auto store = post(kIndexAction, {{"catid", "146"}, {"_ck_c_num", 5}});
  ASSERT_EQ(store.code(), 0);
  EXPECT_EQ(store.data()["children"][0]["catid"], "147");
}

TEST_F(TopicStationTest, NewsRowsLeadToTheTopics) {
  auto reply = post(kListsAction, {{"catid", "15"}, {"page", 1}, {"pagesize", 15}});
  ASSERT_EQ(reply.code(), 0);
  std::map<std::string, std::string> targets;
  for (const auto& item : reply.data()["lists"])
    if (item["switch_type"].is_string())
      targets[item["switch_type"]] += item["switch_value_iphone"].get<std::string>() + " ";
  // Targets of one type are joined in row order, each followed by a space, so this checks order
  // and duplicates too. A type with no rows would read as an empty string and fail the comparison.
  EXPECT_EQ(targets["cat_small"], "301 302 ");
  EXPECT_EQ(targets["cat_big"], "310 ");
  EXPECT_EQ(targets["cat_list"], "303 ");
}

}  // namespace
}  // namespace topics_test
