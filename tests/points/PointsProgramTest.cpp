// tvapp against the station: a "storedesc" push (received in the background) opens the store centre; the reader scrolls
// the banner away, opens an item, orders three at the pick-up point and confirms.
#include "program/RunTvapp.h"
#include "support/TempDir.h"

#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/Keychain.h"
#include "station/Station.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace points_program {
namespace {

class PointsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    home = dir.file("home");
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    // A session of the station's sample reader, kept from an earlier run.
    const auto& keys = station.editionKeys().at("VelMora");
    DataEncrypt::setEncryptkey(keys.first);
    DataEncrypt::setFunKey(keys.second);
    NetService service;
    service.setHostName(station.hostUrl("user"));
    service.syncRequestWithInfo(
        {{"auth", DataEncrypt::String2EncryptLogin("jiangxiaoyu\tyu123456")}}, "login", "POST",
        [&](const ResponseModel& reply) { user = reply.data(); }, [](const std::string&) {});
    DataEncrypt::setEncryptkey("");
    DataEncrypt::setFunKey("");
    ASSERT_TRUE(user.is_object() && user.contains("auth")) << user.dump();
    store::Keychain keychain(home + "/Library/Keychains/keychain.json");
    ASSERT_TRUE(keychain.setPassword(UserService::kKeychainService,
                                     foundation::Bundle::main().infoString("CFBundleIdentifier").value_or(""),
                                     user.dump()));
    // An installation that has run before: no welcome pages.
    foundation::UserDefaults defaults(home + "/Library/Preferences/defaults.json");
    defaults.setBool(foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or(""), true);
    defaults.setBool("isInstall", true);
    ASSERT_TRUE(defaults.synchronize());
  }

  int run(const std::string& text) {
    const std::string script = dir.file("script.txt");
    EXPECT_TRUE(foundation::paths::writeFileAtomically(script, text));
    return program_support::runTvapp(
        {"--home", home, "--config-host", station.hostUrl("config"), "--media", "clock", "--script", script},
        {"ASAN_OPTIONS=detect_leaks=0"}, dir.file("out.txt"));
  }
  std::string output() const {
    std::string text;
    foundation::paths::readFile(dir.file("out.txt"), text);
    return text;
  }
  std::string shownAfter(const std::string& line) const {
    const std::string text = output();
    auto at = text.find("> " + line + "\n");
    if (at == std::string::npos) return {};
    auto end = text.find("\n> ", at + 1);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  std::vector<station::Request> requests(const std::string& action) const {
    std::vector<station::Request> out;
    for (auto& r : station.requestLog())
      if (r.action == action) out.push_back(r);
    return out;
  }

  testing_support::TempDir dir;
  station::Station station;
  std::string home;
  Json user;
};

TEST_F(PointsProgramTest, APushOpensTheStoreAndAnOrderIsExchanged) {
  // The screen pictures go to POINTS_SHOTS_DIR when it is set, to look at them.
  const char* keep = std::getenv("POINTS_SHOTS_DIR");
  const std::string shots = keep && *keep ? std::string(keep) : dir.file("shots");
  ASSERT_TRUE(foundation::paths::createDirectories(shots));
  const std::vector<std::string> pictures = {"centre.png", "raised.png", "detail.png", "form.png", "success.png"};
  // A push reaches the router when the application is in the background.
  ASSERT_EQ(run("wait 6\n"
                "background\n"
                "push {\"type\":\"storedesc\",\"value\":\"\"}\n"
                "foreground\n"
                "wait 2\n"
                "dump\n"
                "screenshot " +
                shots +
                "/centre.png\n"
                "pan 0 -200\n"
                "wait 1\n"
                "screenshot " +
                shots +
                "/raised.png\n"
                // The quick drag flung the list to its end; back to the first row.
                "pan 0 1000\n"
                "wait 1\n"
                "tap 保温杯（本台定制款）\n"
                "wait 2\n"
                "screenshot " +
                shots +
                "/detail.png\n"
                "tap 立即兑换\n"
                "wait 2\n"
                "tap store_jia\n"
                "tap store_jia\n"
                "tap 提交订单\n"
                "wait 1\n"
                "screenshot " +
                shots +
                "/form.png\n"
                "tap 确认兑换\n"
                "wait 3\n"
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
