/*
 * Checks how a signed-in user's record outlives the process: the cases store a record through
 * UserService or straight in the keychain, replay a start with restart(), and read the result back
 * through UserService or the raw keychain entry. The user service, user defaults and keychain are
 * shared by the whole process, so the fixture first signs out and marks the installation as
 * already started. After a restart the cases fetch UserService::sharedInstance() anew before using
 * it. Saving alone does not sign in; a restart or a token read does.
 */
#include "RequestSupport.h"

#include "lib/DataCenter/class/netService/MobService.h"
#include "platform/foundation/Paths.h"
#include "platform/net/CookieJar.h"
#include "platform/store/Keychain.h"
#include "support/RawHttpServer.h"
#include "support/TestApplication.h"

using namespace request_test;

namespace {

// Must equal the account UserService stores under. With another name storedRecord() would find
// nothing, and the checks that a record is gone would pass without proving anything.
const std::string kAccount = "com.tolvekasp.velmora";

// Plays a restart of the process: the stored files are read again and the store is made anew.
void restart() {
  testing_support::restartTestApplication([] {
    foundation::UserDefaults::reloadStandard();
    store::Keychain::reloadSharedForTesting();
  });
}

// Reads the keychain entry without going through UserService, so looking at the record does not
// load the session. A missing entry and text that is not JSON both give nullopt.
std::optional<Json> storedRecord() {
  auto text = store::Keychain::shared().password(UserService::kKeychainService, kAccount);
  if (!text) return std::nullopt;
  auto parsed = foundation::parseJson(*text);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

class SessionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpRequestState();
    // Without this flag the next restart() would count as the first start of an installation and
    // drop the record a case has just saved.
    foundation::UserDefaults::standard().setBool("isInstall", true);
    foundation::UserDefaults::standard().synchronize();
  }
  void TearDown() override { foundation::UserDefaults::standard().setBool("isInstall", true); }
};

TEST_F(SessionStoreTest, AStoredSessionSurvivesARestartWithoutAnyRequest) {
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"},
                                              {"auth", "tok-restart"},
                                              {"nickname", "江小鱼"},
                                              {"mymoney", Json::array({{{"fum_gold", "88"}}})}});
  restart();
  auto& users = UserService::sharedInstance();
  // Asked before auth(), which loads a stored record by itself and would hide a start that failed
  // to load it.
  EXPECT_TRUE(users.isLogin());
  ASSERT_TRUE(users.userInfo());
  EXPECT_EQ(users.userInfo()->nickname, "江小鱼");
  EXPECT_EQ(users.userInfo()->mymoney.at(0)->fum_gold, "88");
  EXPECT_EQ(users.auth(), "tok-restart");
}

TEST_F(SessionStoreTest, FirstStartOfAnInstallationDropsALeftoverRecordButKeepsTheLoginName) {
  UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "old-install"}});
  UserService::sharedInstance().savePlaintextUsername("jiangxiaoyu");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(net::CookieJar::shared().path(), "# cookies\n"));
  // A reinstall: the user defaults are gone, the keychain is not.
  foundation::UserDefaults::standard().removeObjectForKey("isInstall");
  // The removal has to reach the file, because restart() reads the defaults from there and would
  // otherwise bring the flag back.
  foundation::UserDefaults::standard().synchronize();
  restart();
  auto& users = UserService::sharedInstance();
  EXPECT_FALSE(users.isLogin());
  EXPECT_FALSE(users.auth());
  // Shows that the entry itself is deleted, not merely left unloaded.
  EXPECT_FALSE(storedRecord());
  EXPECT_FALSE(foundation::paths::exists(net::CookieJar::shared().path()));
  EXPECT_EQ(users.getPlaintextUsername(), "jiangxiaoyu");
  EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("isInstall"));
  // Written at once: another restart still sees it and keeps a new session.
  users.saveUserInfo({{"auth", "new"}});
  restart();
  EXPECT_TRUE(UserService::sharedInstance().isLogin());
}

// A settings file that cannot be read (garbage, cut short, emptied) is set aside and the settings
// start empty, but this is no new installation: the session in the keychain stays.
TEST_F(SessionStoreTest, ADamagedSettingsFileIsNoFirstStartAndKeepsTheSession) {
  // The first sample begins with a zero byte, so its length is given explicitly; built from the
  // bare literal it would be an empty string. The 12 bytes are the eleven written ones and the
  // literal's closing zero.
  const std::vector<std::string> spoiled = {std::string("\x00\x13garbage\xff{", 12), "{\"isInstall\": tr", ""};
  for (size_t round = 0; round < spoiled.size(); ++round) {
    const std::string& bytes = spoiled[round];
    UserService::sharedInstance().saveUserInfo({{"userid", "1001"}, {"auth", "kept"}});
    restart();
    ASSERT_TRUE(UserService::sharedInstance().isLogin());
    const std::string path = foundation::UserDefaults::standard().path();
    ASSERT_TRUE(foundation::paths::writeFileAtomically(path, bytes));
    restart();
    EXPECT_TRUE(foundation::UserDefaults::standard().startedFromDamagedFile());
    auto& users = UserService::sharedInstance();
    EXPECT_TRUE(users.isLogin()) << bytes.size();
    EXPECT_EQ(users.auth(), "kept");
    // Rounds 0, 1 and 2 expect the suffixes .corrupt, .corrupt.2 and .corrupt.3, so no such copies
    // may lie beside the settings file when the case begins.
    std::string aside;
    // Each damage is kept beside the earlier ones, none overwritten.
    const std::string copy = path + ".corrupt" + (round == 0 ? std::string() : "." + std::to_string(round + 1));
    EXPECT_TRUE(foundation::paths::readFile(copy, aside)) << copy;
    EXPECT_EQ(aside, bytes);
    // The settings are whole again from now on: the next start is an ordinary one.
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("isInstall"));
    restart();
    EXPECT_FALSE(foundation::UserDefaults::standard().startedFromDamagedFile());
    EXPECT_TRUE(UserService::sharedInstance().isLogin());
  }
}

TEST_F(SessionStoreTest, SavedRecordDropsNullsAndKeepsEveryOtherKey) {
  UserService::sharedInstance().saveUserInfo(
      {{"userid", "1001"}, {"email", nullptr}, {"vip_level", 3}, {"avatars", {{"big", "http://a/b.jpg"}}}});
  auto record = storedRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, (Json{{"userid", "1001"}, {"vip_level", 3}, {"avatars", {{"big", "http://a/b.jpg"}}}}));
  EXPECT_EQ(UserService::sharedInstance().userInfoDic(), *record);
  // Saving never changes the held user.
  EXPECT_FALSE(UserService::sharedInstance().isLogin());
}

TEST_F(SessionStoreTest, AStoredButNotLoadedSessionIsLoadedByTheNextTokenRead) {
  auto& users = UserService::sharedInstance();
  users.saveUserInfo({{"userid", "1001"}, {"auth", "after-reset"}});
  EXPECT_FALSE(users.isLogin());
  EXPECT_EQ(users.auth(), "after-reset");
  EXPECT_TRUE(users.isLogin());
}

TEST_F(SessionStoreTest, UnreadableOrEmptyRecordsMeanNoUser) {
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "{}"}) {
    // Written past saveUserInfo() so that the entry can hold text which is no record. Even "{}", a
    // valid object, counts as no user because it has no keys.
    ASSERT_TRUE(store::Keychain::shared().setPassword(UserService::kKeychainService, kAccount, text));
    restart();
    EXPECT_FALSE(UserService::sharedInstance().isLogin()) << text;
    EXPECT_FALSE(UserService::sharedInstance().userInfo()) << text;
    EXPECT_EQ(UserService::sharedInstance().userInfoDic(), Json::object()) << text;
  }
}

TEST_F(SessionStoreTest, SigningOutTwiceFindsNothingTheSecondTime) {
  auto& users = UserService::sharedInstance();
  users.saveUserInfo({{"auth", "x"}});
  users.savePlaintextUsername("小明");
  // Reading the token loads the session, so the first sign-out has both a held user and a stored
  // record to clear.
  ASSERT_TRUE(users.auth());
  users.removeUserInfo();
  EXPECT_FALSE(users.isLogin());
  EXPECT_FALSE(storedRecord());
  users.removeUserInfo();
  EXPECT_FALSE(users.isLogin());
  EXPECT_EQ(users.getPlaintextUsername(), "小明");
}

TEST_F(SessionStoreTest, SignedOutRequestsCarryNoAuthAndSignedInOnesTheStoredToken) {
  foundation::ManualClock clock(1765600000);
  foundation::RunLoop loop(clock);
  testing_support::RawHttpServer wire;
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  auto send = [&] {
    auto a = std::make_shared<Answers>();
    MobService::sharedInstance().requestWithInfo(nullptr, "api/ping", "POST", recordResponse(a, loop),
                                                 recordError(a, loop));
    waitFor(loop, a);
    // Only the request body matters here, so either a response or an error ends the wait. The wait
    // comes first so that back() is this call's request.
    return *foundation::parseJson(wire.requests().back().body);
  };
  EXPECT_FALSE(send().contains("auth"));
  UserService::sharedInstance().saveUserInfo({{"auth", "stored-token"}});
  restart();
  // Set again so that the second request reaches the same local server, whatever host the restart
  // left configured.
  MobService::sharedInstance().setHostName(wire.url("/mob/"));
  EXPECT_EQ(send()["auth"], "stored-token");
}

}  // namespace
