#include "account/AccountSupport.h"

#include "lib/DataCenter/class/netService/NetService.h"

#include <gtest/gtest.h>

namespace favourites_test {

using account_test::StationTest;
using request_test::Answers;

class FavouritesTest : public StationTest {
 protected:
  ResponseModel post(const std::string& action, const Json& params) {
    NetService net;
    net.setHostName(station.hostUrl("mob"));
    auto a = std::make_shared<Answers>();
    net.requestWithInfo(params, action, "POST", request_test::recordResponse(a, foundation::RunLoop::main()),
                        request_test::recordError(a, foundation::RunLoop::main()));
    waitFor(a);
    EXPECT_TRUE(a->gotResponse) << a->error;
    return a->response;
  }
  ResponseModel add(const std::string& id) {
    return post("mob.php?m=mobile&c=member&a=addfavorite&_version=v2", {{"id", id}, {"catid", "12"}});
  }
  ResponseModel favourite(const Json& params) {
    return post("mob.php?m=mobile&c=member&a=favorite&_version=v2", params);
  }
  static std::string record(const ResponseModel& r) { return foundation::jsonString(r.data(), "ifinfavorite"); }
};

// What an item page and the favourites list rely on: a mark's record id comes back on the item,
// a second mark of the same item is the same record, removal is by record id (one or several),
// and signed out nothing is kept.
TEST_F(FavouritesTest, MarksArePerUserAndRemovedByRecord) {
  EXPECT_EQ(add("501").code(), 20001);
  loginAsSample();
  const auto first = add("501");
  ASSERT_EQ(first.code(), 0);
  const std::string r501 = record(first);
  EXPECT_FALSE(r501.empty());
  EXPECT_EQ(record(add("501")), r501);
  const std::string r502 = record(add("502"));
  const std::string r503 = record(add("503"));
  EXPECT_NE(r502, r501);

  Json params = {{"auth", UserService::sharedInstance().auth().value_or("")}};
  EXPECT_EQ(station.favouriteRecord(params, "502"), r502);
  EXPECT_EQ(station.favouriteRecord(Json::object(), "502"), "");

  auto page = favourite({{"page", 1}, {"pagesize", 15}, {"_sk", "*"}});
  ASSERT_EQ(page.code(), 0);
  const Json lists = page.data()["lists"];
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0]["contentid"], "503");  // newest first
  EXPECT_EQ(lists[0]["id"], r503);          // the record, which a list deletes by

  EXPECT_EQ(favourite({{"id", r501}}).code(), 0);
  EXPECT_NE(favourite({{"id", r501}}).code(), 0) << "a removed record is gone";
  EXPECT_EQ(favourite({{"id", r502 + "," + r503}}).code(), 0);
  EXPECT_EQ(station.favouriteRecord(params, "503"), "");
  EXPECT_TRUE(favourite({{"page", 1}}).data()["lists"].empty());
}

}  // namespace favourites_test
