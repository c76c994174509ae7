// tvapp against the station: the reader opens the prize centre, confirms the notice page, renews a
// code, and claims a won item; the notice stays confirmed and the program's log holds no code.
#include "points/PointsProgramFixture.h"

#include "platform/foundation/UserDefaults.h"
#include "station/PrizeBook.h"

#include <cstdlib>
#include <filesystem>

namespace prizes_program {
namespace {

class PrizesProgramTest : public points_program::PointsProgramTest {};

TEST_F(PrizesProgramTest, TheCentreRenewsACodeAndClaimsAWonItem) {
  // The screen pictures go to PRIZES_SHOTS_DIR when it is set, to look at them.
  const char* keep = std::getenv("PRIZES_SHOTS_DIR");
  const std::string shots = keep && *keep ? std::string(keep) : dir.file("shots");
  ASSERT_TRUE(foundation::paths::createDirectories(shots));
  ASSERT_EQ(run(std::string(program_support::kPastTheAdvert) +
                    "open PrizeCenerController\n"
                    // Each screen shows once its replies are in and its transition is over.
                    "idle 60\n"
                    "screenshot " +
                    shots +
                    "/notice.png\n"
                    "tap 我知道了\n"
                    "idle 60\n"
                    "dump\n"
                    "tap 刷新\n"
                    "idle 60\n"
                    "tap 未确定\n"
                    "idle 60\n"
                    "screenshot " +
                    shots +
                    "/won.png\n"
                    "tap 领取\n"
                    "idle 60\n"
                    "screenshot " +
                    shots +
                    "/form.png\n"
                    "tap 确认领取\n"
                    "idle 60\n"
                    "quit\n",
                program_support::Log::InHome),
            0)
      << output();
  for (const char* picture : {"notice.png", "won.png", "form.png"})
    EXPECT_TRUE(foundation::paths::exists(shots + "/" + picture)) << picture;
  const std::string records = shownAfter("dump");
  for (const char* text :
       {"我的奖品", "已确定", "未确定", "温馨提示：请尽快领取奖品，奖品过期将不能领取", "短信验证码:318204"})
    EXPECT_NE(records.find(text), std::string::npos) << text;

  auto renewals = requests("award/renewcode");
  ASSERT_EQ(renewals.size(), 1u) << output();
  EXPECT_EQ(renewals[0].params["fre_id"], "9017");
  auto claims = requests("award/itemget");
  ASSERT_EQ(claims.size(), 1u) << output();
  EXPECT_EQ(claims[0].params["frig_id"], "7004");
  EXPECT_EQ(claims[0].params["mobile"], "13800138000");
  EXPECT_EQ(claims[0].params["uoid"], "0");
  // Page 1 of the records after the renewal and again with the won items after the claim.
  EXPECT_EQ(requests("award/exchangerecord").size(), 3u);
  EXPECT_EQ(requests("award/itemgetrecord").size(), 2u);
  EXPECT_NE(output().find("领取成功"), std::string::npos);

  foundation::UserDefaults defaults(home + "/Library/Preferences/defaults.json");
  EXPECT_TRUE(defaults.boolForKey("StoreWarningIsRead"));

  // Neither the first code nor the renewed one reached the program's log file, nor the reader's
  // telephone number and street address (the address book's reply, the claim); and the log is the
  // one file where the README says.
  const auto renewed = station.prizeBook().codeOf(user.value("userid", std::string()), "9017");
  ASSERT_TRUE(renewed);
  std::string logged;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(home + "/Library/Logs", ec)) {
    std::string text;
    if (foundation::paths::readFile(entry.path().string(), text)) logged += text;
  }
  ASSERT_FALSE(logged.empty());
  EXPECT_FALSE(foundation::paths::exists(home + "/Library/Caches/Logs"));
  EXPECT_NE(logged.find("award/itemget"), std::string::npos);
  for (const char* own : {"13800138000", "文三路"}) EXPECT_EQ(logged.find(own), std::string::npos) << own;
  EXPECT_NE(logged.find("fre_return_code = ******"), std::string::npos);
  EXPECT_EQ(logged.find("318204"), std::string::npos);
  EXPECT_EQ(logged.find(*renewed), std::string::npos);
}

}  // namespace
}  // namespace prizes_program
