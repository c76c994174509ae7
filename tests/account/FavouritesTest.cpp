#include "account/AccountSupport.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/FavouriteService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/NetService.h"

#include <gtest/gtest.h>

namespace favourites_test {

using account_test::StationTest;
using request_test::Answers;

class FavouritesTest : public StationTest {
 protected:
  ResponseModel post(const std::string& action, const Json& params) {
    NetService net{RequestContext::inForce()};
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

class FavouriteToggleTest : public FavouritesTest {
 protected:
  void SetUp() override {
    FavouritesTest::SetUp();
    MobService::sharedInstance().setHostName(station.hostUrl("mob"));
    item->id = "501";
    item->catid = "12";
    item->ifinfavorite = "0";
  }
  void TearDown() override { FavouritesTest::TearDown(); }
  // One toggle of the item, to its one answer; and the request it put on the wire.
  FavouriteService::Outcome toggle(station::Request* sent = nullptr) {
    station.clearRequestLog();
    auto outcomes = std::make_shared<std::vector<FavouriteService::Outcome>>();
    FavouriteService::toggle(MobService::sharedInstance(), item,
                             [outcomes](const FavouriteService::Outcome& o) { outcomes->push_back(o); });
    EXPECT_TRUE(loop.runUntil([&] { return !outcomes->empty(); }, 10)) << "no answer";
    loop.drain();
    EXPECT_EQ(outcomes->size(), 1u);
    const auto log = station.requestLog();
    EXPECT_EQ(log.size(), 1u);
    if (sent && !log.empty()) *sent = log.back();
    return outcomes->empty() ? FavouriteService::Outcome{} : outcomes->front();
  }
  std::shared_ptr<ContentModel> item = std::make_shared<ContentModel>();
};

// The one toggle every item page uses: it adds by the item's id and catid, keeps the record the
// server hands back on the item, removes by that record, and tells the page what happened.
TEST_F(FavouriteToggleTest, AddsByItemAndRemovesByRecord) {
  loginAsSample();
  station::Request sent;
  auto added = toggle(&sent);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.action, FavouriteService::kAddAction);
  EXPECT_EQ(sent.params["id"], "501");
  EXPECT_EQ(sent.params["catid"], "12");
  EXPECT_TRUE(added.accepted && added.adding && added.changed);
  const std::string record = item->ifinfavorite.value_or("");
  EXPECT_GE(std::stoll(record), 1);
  EXPECT_TRUE(FavouriteService::isFavourite(*item));

  auto removed = toggle(&sent);
  EXPECT_EQ(sent.action, FavouriteService::kRemoveAction);
  EXPECT_EQ(sent.params["id"], record);
  EXPECT_FALSE(sent.params.contains("catid"));
  EXPECT_TRUE(removed.accepted && !removed.adding && removed.changed);
  EXPECT_EQ(item->ifinfavorite.value_or(""), "0");

  // A refusal changes nothing and carries the server's reason.
  item->ifinfavorite = "999999";
  auto refused = toggle();
  EXPECT_FALSE(refused.accepted);
  EXPECT_FALSE(refused.changed);
  EXPECT_FALSE(refused.text.empty());
  EXPECT_EQ(item->ifinfavorite.value_or(""), "999999");
}

// A reply whose record is null, missing or a container leaves the item no favourite, so the next
// tap adds again; it never keeps a record that reads "null".
TEST_F(FavouriteToggleTest, ANullRecordIsNoFavourite) {
  loginAsSample();
  const Json replies[] = {
      {{"message", "收藏成功"}, {"ifinfavorite", nullptr}},
      {{"message", "收藏成功"}},
      {{"message", "收藏成功"}, {"ifinfavorite", {{"id", 3}}}},
  };
  for (const Json& data : replies) {
    SCOPED_TRACE(data.dump());
    station.addAction("mob", FavouriteService::kAddAction,
                      [data](const station::Request&) { return station::Reply::ok(data); });
    item->ifinfavorite = "0";
    auto outcome = toggle();
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.text, "收藏成功");
    EXPECT_NE(item->ifinfavorite.value_or(""), "null");
    EXPECT_FALSE(FavouriteService::isFavourite(*item));
    station::Request sent;
    toggle(&sent);
    EXPECT_EQ(sent.action, FavouriteService::kAddAction) << "the next tap adds again";
  }
}

}  // namespace favourites_test
