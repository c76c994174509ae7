// tvapp against the station: a "storedesc" push (received in the background) opens the store centre; the reader scrolls
// the banner away, opens an item, orders three at the pick-up point and confirms.
#include "PointsProgramFixture.h"

#include <cstdlib>

namespace points_program {
namespace {

TEST_F(PointsProgramTest, APushOpensTheStoreAndAnOrderIsExchanged) {
  // The screen pictures go to POINTS_SHOTS_DIR when it is set, to look at them.
  const char* keep = std::getenv("POINTS_SHOTS_DIR");
  const std::string shots = keep && *keep ? std::string(keep) : dir.file("shots");
  ASSERT_TRUE(foundation::paths::createDirectories(shots));
  const std::vector<std::string> pictures = {"centre.png", "raised.png", "detail.png", "form.png", "success.png"};
  // A push reaches the router when the application is in the background.
  ASSERT_EQ(run(std::string(program_support::kPastTheAdvert) +
                "background\n"
                "push {\"type\":\"storedesc\",\"value\":\"\"}\n"
                "foreground\n"
                // Each screen shows once its replies are in and its transition is over.
                "idle 60\n"
                "dump\n"
                "screenshot " +
                shots +
                "/centre.png\n"
                "pan 0 -200\n"
                "idle 60\n"
                "screenshot " +
                shots +
                "/raised.png\n"
                // Back to the first row.
                "pan 0 1000\n"
                "idle 60\n"
                "tap 保温杯（本台定制款）\n"
                "idle 60\n"
                "screenshot " +
                shots +
                "/detail.png\n"
                "tap 立即兑换\n"
                "idle 60\n"
                "tap store_jia\n"
                "tap store_jia\n"
                "tap 提交订单\n"
                "idle 60\n"
                "screenshot " +
                shots +
                "/form.png\n"
                "tap 确认兑换\n"
                "idle 60\n"
                "dump\n"
                "screenshot " +
                shots +
                "/success.png\n"
                "quit\n"),
            0)
      << output();
  for (const auto& picture : pictures) EXPECT_TRUE(foundation::paths::exists(shots + "/" + picture)) << picture;
  const std::string centre = shownAfter("dump");
  for (const char* text : {"微商", "积分奖品", "Zolla乐奖"}) EXPECT_NE(centre.find(text), std::string::npos) << text;
  auto banners = requests("mob.php?m=mobile&c=index&a=category_index&_version=v2");
  ASSERT_FALSE(banners.empty()) << output();
  EXPECT_EQ(banners[0].params["catid"], "146");
  auto lists = requests("award/lists");
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists[0].params["tag"], "gold");
  EXPECT_EQ(lists[0].params["page"], 1);
  auto infos = requests("award/info");
  ASSERT_FALSE(infos.empty()) << output();
  EXPECT_EQ(infos.back().params["fa_id"], "301");
  auto exchanges = requests("award/exchange");
  ASSERT_EQ(exchanges.size(), 1u) << output();
  EXPECT_EQ(exchanges[0].params["itemid"], "301");
  EXPECT_EQ(exchanges[0].params["changenum"], 3);
  EXPECT_EQ(exchanges[0].params["mobile"], "13800138000");
  EXPECT_EQ(exchanges[0].params["uoid"], "0");
  EXPECT_NE(output().find("兑换成功"), std::string::npos);
  // The user record, balance included, is read again.
  EXPECT_FALSE(requests("profile/index/" + user.value("userid", std::string())).empty());
}

}  // namespace
}  // namespace points_program
