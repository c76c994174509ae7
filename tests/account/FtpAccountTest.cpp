/*
 * Checks where FTPService keeps the FTP account it gets from the station: name, address and expiry
 * in the user defaults, the password in the keychain. The fixture points ShotService at the
 * station and empties both places. ftpAccount() returns before the answer is in, so each test runs
 * the main run loop until an effect shows and only then looks at what was stored.
 */
#include "AccountSupport.h"

#include "lib/DataCenter/class/netService/ShotService.h"
#include "platform/foundation/Paths.h"
#include "service/ftp/FTPService.h"

using namespace account_test;

namespace {

class FtpAccountTest : public StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
    auto& defaults = foundation::UserDefaults::standard();
    // An account left from an earlier test would end the wait on FTPUserName at once and fail the
    // check that a refusal stores nothing.
    for (const char* key : {"FTPUserName", "FTPPassword", "FTPUrl", "FTPExpire"}) defaults.removeObjectForKey(key);
    (void)store::Keychain::shared().remove(FTPService::kKeychainService, FTPService::kPasswordAccount);
  }
};

TEST_F(FtpAccountTest, AccountGoesToTheDefaultsAndThePasswordOnlyToTheKeychain) {
  // Pins the station's clock so the expiry has one exact value: 1765600000 + 86400 = 1765686400, a
  // day later.
  station.setNowTime(1765600000);
  loginAsSample();
  auto& defaults = foundation::UserDefaults::standard();
  // A password an earlier version left in the defaults goes.
  defaults.setString("FTPPassword", "left-over");
  foundation::log::ScopedCapture log;
  FTPService::sharedInstance().ftpAccount();
  ASSERT_TRUE(
      foundation::RunLoop::main().runUntil([&] { return defaults.stringForKey("FTPUserName").has_value(); }, 10));
  foundation::RunLoop::main().drain();

  auto sent = requestsFor("pai", "api/common/ftpaccount");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(defaults.stringForKey("FTPUserName"), "ftp");
  EXPECT_EQ(defaults.stringForKey("FTPUrl"), "127.0.0.1:18021");
  EXPECT_EQ(defaults.integerForKey("FTPExpire"), 1765600000 + 86400);

  auto password = store::Keychain::shared().password(FTPService::kKeychainService, FTPService::kPasswordAccount);
  ASSERT_TRUE(password);
  ASSERT_FALSE(password->empty());
  EXPECT_FALSE(defaults.hasKey("FTPPassword"));
  std::string file;
  // Searching the raw file finds the password under whatever key it was written; hasKey above
  // looks at one key only.
  ASSERT_TRUE(foundation::paths::readFile(defaults.path(), file));
  EXPECT_EQ(file.find(*password), std::string::npos);
  EXPECT_EQ(file.find("left-over"), std::string::npos);
  EXPECT_EQ(log.joined().find(*password), std::string::npos);
  EXPECT_TRUE(log.contains("----获取FTP账号信息 结束 成功！-----"));

  auto account = FTPService::sharedInstance().account();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->password, *password);
  EXPECT_EQ(account->url, "127.0.0.1:18021");
}

TEST_F(FtpAccountTest, ARefusalIsOnlyLogged) {
  // Nobody signed in: the station refuses.
  foundation::log::ScopedCapture log;
  FTPService::sharedInstance().ftpAccount();
  // A refusal stores nothing that could be waited for, so the log line marks its arrival.
  ASSERT_TRUE(foundation::RunLoop::main().runUntil(
      [&] { return log.contains("----获取FTP账号信息  结束 失败 业务信息:"); }, 10));
  EXPECT_FALSE(foundation::UserDefaults::standard().hasKey("FTPUserName"));
  EXPECT_FALSE(store::Keychain::shared().password(FTPService::kKeychainService, FTPService::kPasswordAccount));
}

}  // namespace
