// The station's prize actions as the application meets them: an exchange heads the records with a
// code, paging, and the refusals of the claim and the renewal.
#include "PrizesFixture.h"

#include "lib/DataCenter/ResponseModel.h"

namespace prizes_test {
namespace {

class PrizeStationTest : public PrizesWorld {
 protected:
  // Turns the callback request into a blocking call by running the loop until either callback sets
  // done, or the limit of 10 is reached. The callbacks write to locals by reference, which is why
  // the wait comes before the return. On failure the default-built answer is returned, so callers
  // should check the code or data they need. EXPECT is used because ASSERT cannot return from a
  // function that has a result.
  ResponseModel post(const std::string& action, const Json& params) {
    ResponseModel answer;
    bool done = false;
    FunService::sharedInstance().requestWithInfo(
        params, action, "POST",
        [&](const ResponseModel& reply) {
          answer = reply;
          done = true;
        },
        [&](const std::string&) { done = true; });
    EXPECT_TRUE(sb.loop.runUntil([&] { return done; }, 10)) << action;
    return answer;
  }
  // The refusal text sits under "message" in the reply's data. Data that is not an object gives an
  // empty text, as does an object without that key.
  static std::string refusal(const ResponseModel& reply) {
    return reply.data().is_object() ? reply.data().value("message", std::string()) : std::string();
  }
};

TEST_F(PrizeStationTest, AnExchangeHeadsTheRecordsWithACodeAndPagesHoldFifteen) {
  signIn();
  const Json page = {{"pagesize", 15}, {"channel", 1}, {"dosubmit", 1}, {"page", 2}};
  // Page 2 holds 2 records at a page size of 15, so the reader starts with 15 + 2 = 17.
  EXPECT_EQ(post("award/exchangerecord", page).data()["lists"].size(), 2u);
  // The counts below depend on this exchange adding a record, so the test stops here if it is
  // refused.
  ASSERT_EQ(
      post("award/exchange", {{"itemid", "303"}, {"changenum", 1}, {"mobile", "13800138000"}, {"uoid", "0"}}).code(),
      0);
  // Changes a copy, because page must keep asking for page 2 further down.
  Json first = page;
  first["page"] = 1;
  const Json lists = post("award/exchangerecord", first).data()["lists"];
  ASSERT_EQ(lists.size(), 15u);
  EXPECT_EQ(lists[0]["fa_id"], "303");
  EXPECT_EQ(lists[0]["fre_return_code"].get<std::string>().size(), 6u);
  EXPECT_EQ(lists[0]["fre_ifget"], "0");
  // The new record makes 18: page 1 stays full at 15 and its former last record moves on, leaving
  // 3 here.
  EXPECT_EQ(post("award/exchangerecord", page).data()["lists"].size(), 3u);
  // A page past the end is answered with an empty list.
  first["page"] = 99;
  EXPECT_TRUE(post("award/exchangerecord", first).data()["lists"].empty());
}

TEST_F(PrizeStationTest, ClaimsAndRenewalsAreRefusedWithTheirReasons) {
  signIn();
  struct Case {
    const char* action;
    Json params;
    const char* message;
  };
  // Each row is meant to meet a different refusal. The first lacks a telephone number; the second
  // has one but sends uoid "0" for an item that needs an address.
  for (const auto& c : std::initializer_list<Case>{
           {"award/itemget",
            {{"itemid", "321"}, {"frig_id", "7004"}, {"dosubmit", 1}, {"mobile", ""}, {"uoid", "0"}},
            "请输入手机号码"},
           {"award/itemget",
            {{"itemid", "324"}, {"frig_id", "7003"}, {"dosubmit", 1}, {"mobile", "13800138000"}, {"uoid", "0"}},
            "请选择收货地址"},
           {"award/itemget",
            {{"itemid", "322"}, {"frig_id", "7001"}, {"dosubmit", 1}, {"mobile", "1"}, {"uoid", "0"}},
            "奖品已过期"},
           {"award/itemget",
            {{"itemid", "1"}, {"frig_id", "nothing"}, {"dosubmit", 1}, {"mobile", "1"}, {"uoid", "0"}},
            "奖品不存在或已领取"},
           {"award/renewcode", {{"fre_id", "9011"}}, "奖品已过期，不能刷新"},
           {"award/renewcode", {{"fre_id", "9014"}}, "奖品已领取，不能刷新"},
           {"award/renewcode", {{"fre_id", "9007"}}, "该奖品没有验证码"},
       }) {
    const auto reply = post(c.action, c.params);
    EXPECT_NE(reply.code(), 0) << c.action << " " << c.params.dump();
    EXPECT_EQ(refusal(reply), c.message) << c.action << " " << c.params.dump();
  }
  // Without a session the refusal still carries its text where the prize screens read it.
  UserService::sharedInstance().removeUserInfo();
  const auto signedOut = post("award/itemgetrecord", {{"page", 1}});
  EXPECT_NE(signedOut.code(), 0);
  EXPECT_FALSE(refusal(signedOut).empty());
}

}  // namespace
}  // namespace prizes_test
