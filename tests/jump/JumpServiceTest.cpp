#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "program/JumpService.h"
#include "view/common/AES128Tool.h"

#include <gtest/gtest.h>

namespace {

// Vectors made with the command-line tool: the text plus its zero bytes,
// `openssl enc -aes-128-ecb -nopad -K 61657362726973734b65793136000000 | base64`.
constexpr const char* kKey = "aesbrissKey16";
constexpr const char* kMarker = "tolveapp://";

Json testInfo() {
  return Json{{"kAppType", "BriSsa"},
              {"kWebkey", "webbrissakey8d2f"},
              {"kUserAgent", "tolve_brissa"},
              {"kBBSUrl", "http://BBS.Station.cn:8080/bbs/brissa/index.html"},
              {"kUrlJumpMatchString", kMarker},
              {"kUrlParamAES128Key", kKey},
              {"kTrustedWebHosts", {"127.0.0.1", "localhost", "m.station.cn"}}};
}

// Every test starts signed out, at a known virtual time, with the edition's settings above and one
// service host; what it changes is put back afterwards.
class JumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedConfig_ = ConfigService::sharedInstance();
    ConfigService::sharedInstance() = ConfigService(testInfo());
    // A service address of the configuration at the plain web port: the edition's hosts are
    // trusted there.
    TrustedHosts::sharedInstance().addServiceHost("http://api.station.cn/mob/");
    UserService::sharedInstance().removeUserInfo();
    defaults().removeObjectForKey("localNowTime");
    defaults().removeObjectForKey("serverNowTime");
  }
  void TearDown() override {
    ConfigService::sharedInstance() = savedConfig_;
    UserService::sharedInstance().removeUserInfo();
    defaults().removeObjectForKey("localNowTime");
    defaults().removeObjectForKey("serverNowTime");
  }
  static foundation::UserDefaults& defaults() { return foundation::UserDefaults::standard(); }
  static void signIn() {
    UserService::sharedInstance().saveUserInfo({{"userid", "10086"}, {"auth", "T0k+n/="}, {"nickname", "小明"}});
  }
  static JumpService& jump() { return JumpService::sharedInstance(); }

  foundation::ManualClock clock_{1700000000.9};
  foundation::RunLoop loop_{clock_};

 private:
  ConfigService savedConfig_{Json::object()};
};

std::string link(const std::string& base64) {
  return "http://127.0.0.1:18080/any/page" + std::string(kMarker) + foundation::percentEscape(base64);
}

}  // namespace

// --- AES-128 -------------------------------------------------------------------------------------

TEST(AES128Tool, DecryptsKnownVectorsAndRefusesBadInput) {
  struct Case {
    const char* base64;
    std::optional<std::string> plain;
  };
  for (const auto& c :
       std::vector<Case>{{"B77BFkMBz+nuoogAgLiJNV3oHwonlc9EaT343rsfFLI=", "t=login&v=a%26b%3Dc"},
                         {"zAPFMGTNAXdd4xPCl0ahNQ==", "新闻"},
                         // Exactly one block of text: the zero bytes fill a second block.
                         {"esd9lkV7f4ygx9NNGkOh1CjAJlTNeoU1OtVi4DVfs8U=", "0123456789abcdef"},
                         {"YWJjZGVmZ2hpamtsbW5v", std::nullopt},                          // 15 bytes: not a whole block
                         {"B77BFkMBz+nuoogAgLiJNV3oHwonlc9EaT343rsf", std::nullopt},      // 30 bytes
                         {"B77BFkMBz+nuoogAgLiJNV3oHwonl*9EaT343rsfFLI=", std::nullopt},  // not Base64
                         {"B77BFkMBz-nuoogAgLiJNV3oHwonlc9EaT343rsfFLI=", std::nullopt},  // URL alphabet
                         {"B77BFkMBz+nuoogAgLiJNV3oHwonlc9EaT343rsfFLI", std::nullopt},   // padding missing
                         {"bocKlDck/PSQCTF42CgwtQ==", std::nullopt},  // decrypts to bytes that are not UTF-8
                         {"s85t6JVWYroj639ZvhH6WA==", std::nullopt},  // decrypts to a NUL first: empty text
                         {"", std::nullopt}})
    EXPECT_EQ(AES128Tool::AES128Decrypt(c.base64, kKey), c.plain) << c.base64;
}

TEST(AES128Tool, KeyIsZeroFilledAndCutAtSixteenBytes) {
  // The same key written out with its zero bytes decrypts alike; another key does not.
  const std::string zeroFilled("aesbrissKey16\0\0\0", 16);
  EXPECT_EQ(AES128Tool::AES128Decrypt("zAPFMGTNAXdd4xPCl0ahNQ==", zeroFilled), "新闻");
  EXPECT_NE(AES128Tool::AES128Decrypt("zAPFMGTNAXdd4xPCl0ahNQ==", "aesbrissKey17"), "新闻");
  auto longKey = AES128Tool::AES128Encrypt("abc", "0123456789abcdefEXTRA");
  ASSERT_TRUE(longKey);
  EXPECT_EQ(AES128Tool::AES128Decrypt(*longKey, "0123456789abcdef"), "abc");
}

TEST(AES128Tool, EncryptFillsWithOneToSixteenZeroBytes) {
  foundation::log::ScopedCapture log;
  struct Case {
    std::string plain;
    size_t cipherBytes;
    int diff;
  };
  for (const auto& c : std::vector<Case>{{"a", 16, 15},
                                         {"0123456789abcde", 16, 1},
                                         {"0123456789abcdef", 32, 16},
                                         {"新闻标题", 16, 4},
                                         {"", 16, 16}}) {
    auto base64 = AES128Tool::AES128Encrypt(c.plain, kKey);
    ASSERT_TRUE(base64) << c.plain;
    EXPECT_EQ(foundation::base64Decode(*base64)->size(), c.cipherBytes) << c.plain;
    EXPECT_TRUE(log.contains("diff is " + std::to_string(c.diff))) << c.plain;
    // An empty text comes back as nothing: the decrypting side cannot tell it from no text.
    EXPECT_EQ(AES128Tool::AES128Decrypt(*base64, kKey),
              c.plain.empty() ? std::nullopt : std::optional<std::string>(c.plain));
  }
  // The tool and the command-line cipher agree.
  EXPECT_EQ(AES128Tool::AES128Encrypt("新闻", kKey), "zAPFMGTNAXdd4xPCl0ahNQ==");
}

TEST(AES128Tool, ProcessDecodedStringCutsAtFirstNul) {
  using namespace std::string_literals;
  EXPECT_EQ(AES128Tool::processDecodedString("abc\0def\0"s), "abc");
  EXPECT_EQ(AES128Tool::processDecodedString("abc"), "abc");
  EXPECT_EQ(AES128Tool::processDecodedString("\0abc"s), "");
  EXPECT_EQ(AES128Tool::processDecodedString(""), std::nullopt);
}

// --- Trusted hosts -------------------------------------------------------------------------------

TEST_F(JumpTest, TrustedHostsAreServiceHostsForumHostAndEditionList) {
  TrustedHosts::sharedInstance().clearServiceHosts();
  TrustedHosts::sharedInstance().addServiceHost("http://api.Station.cn:18080/mob/");
  TrustedHosts::sharedInstance().addServiceHost("https://user.station.cn/v2/api/");
  TrustedHosts::sharedInstance().addServiceHost("not an address");  // ignored
  EXPECT_EQ(TrustedHosts::sharedInstance().serviceHosts(),
            (std::vector<std::string>{"api.station.cn", "user.station.cn"}));

  struct Case {
    const char* address;
    bool trusted;
  };
  for (const auto& c :
       std::vector<Case>{{"http://api.station.cn:18080/news/1.html", true},  // service host, at its port
                         {"http://api.station.cn/news/1.html", false},       // another port of it
                         {"http://api.station.cn:18081/news/1.html", false},
                         {"https://USER.station.cn:443/a?b=c", true},
                         {"https://user.station.cn/a", true},                 // the scheme's own port, as its address
                         {"http://user.station.cn/a", false},                 // port 80: not the address's
                         {"http://bbs.station.cn:8080/bbs/post?id=3", true},  // the forum address's host and port
                         {"http://bbs.station.cn/bbs/post?id=3", false},
                         {"http://m.station.cn:18080/page", true},  // edition list, at a service port
                         {"https://m.station.cn/page", true},
                         {"http://m.station.cn/page", false},
                         {"http://127.0.0.1:18080/x", true},
                         {"http://127.0.0.1:20399/x", false},  // a port the station does not use
                         {"http://localhost.:18080/x", true},
                         {"  http://127.0.0.1:18080/x", true},  // blanks at the ends are dropped
                         {"http://evil.cn/x", false},
                         {"http://api.station.cn.evil.cn:18080/x", false},
                         {"http://evilapi.station.cn:18080/x", false},
                         {"http://evil.cn\\@127.0.0.1:18080/x", false},  // a web engine goes to evil.cn
                         {"http://evil.cn?@127.0.0.1:18080/x", false},
                         {"http://evil.cn#@127.0.0.1:18080/x", false},
                         {"http://user:pw@127.0.0.1:18080/x", false},  // user information: not read at all
                         {"http://127.0.0.1:18080@evil.cn/x", false},
                         {"http://%31%32%37.0.0.1:18080/x", true},  // the engine reads the escapes
                         {"http://0x7f.1:18080/x", true},           // and the numbers of an IPv4 address
                         {"http://%2e:18080/x", false},
                         {"http://127.0.0.1:8080\\@evil.cn:9/x", false},
                         {"http://ev\til.cn/x", false},
                         {"ftp://127.0.0.1:18080/x", false},
                         {"javascript:alert('127.0.0.1')", false},
                         {"http:127.0.0.1:18080/x", true},  // the engine skips any slashes before the host
                         {"http:///127.0.0.1:18080/x", true},
                         {"http://[::1]:18080/x", false},
                         {"", false}})
    EXPECT_EQ(TrustedHosts::sharedInstance().isTrustedUrl(c.address), c.trusted) << c.address;

  TrustedHosts::sharedInstance().clearServiceHosts();
  EXPECT_FALSE(TrustedHosts::sharedInstance().isTrustedUrl("http://api.station.cn:18080/news/1.html"));
  // With no service address, an edition host has no port it is trusted at.
  EXPECT_FALSE(TrustedHosts::sharedInstance().isTrustedUrl("http://127.0.0.1:18080/x"));
}

TEST_F(JumpTest, EditionWithoutWebHostListTrustsNoWebHost) {
  // No address is built in: an edition that names no web hosts (nor a forum) trusts none.
  Json info = testInfo();
  info.erase("kTrustedWebHosts");
  info.erase("kBBSUrl");
  for (const Json& list : {Json(nullptr), Json::array()}) {
    if (!list.is_null()) info["kTrustedWebHosts"] = list;
    ConfigService::sharedInstance() = ConfigService(info);
    for (const char* host : {"127.0.0.1", "LOCALHOST", "m.station.cn", "bbs.station.cn"})
      EXPECT_FALSE(TrustedHosts::sharedInstance().isTrustedHost(host)) << host;
  }
}

// --- Signed addresses ----------------------------------------------------------------------------

TEST_F(JumpTest, SignedAddressForKnownSessionTimeAndKeys) {
  signIn();
  // The server was 500 s ahead when the configuration arrived; the digest is md5("10086" +
  // "1700000500" + web key), computed with md5sum.
  defaults().setInteger("localNowTime", 1600000000);
  defaults().setString("serverNowTime", "1600000500");
  const std::string params =
      "auth=T0k+n/=&authcode=T0k+n/=&system=0&userid=10086&time=1700000500"
      "&k=71d9c6061806347f3752d28dfbfeb9c7&ua=tolve_brissa";
  EXPECT_EQ(jump().authUrl("http://127.0.0.1/page/a%20b.html?id=1#top"),
            "http://127.0.0.1/page/a%20b.html?id=1&" + params + "#top");
  EXPECT_EQ(jump().authUrl("http://m.station.cn/live/直播"), "http://m.station.cn/live/%E7%9B%B4%E6%92%AD?" + params);
}

TEST_F(JumpTest, SignedAddressUsesDeviceClockWithoutServerOffsetAndMovesWithTime) {
  signIn();
  // No offset stored: the device time, cut to whole seconds (md5sum of "10086" "1700000000" key).
  EXPECT_EQ(jump().authUrl("http://127.0.0.1/a"),
            "http://127.0.0.1/a?auth=T0k+n/=&authcode=T0k+n/=&system=0&userid=10086&time=1700000000"
            "&k=3e4316503ed75dd290a9772d4bcb57c2&ua=tolve_brissa");
  std::string first = jump().authUrl("http://127.0.0.1/a");
  loop_.advance(1.0);
  std::string second = jump().authUrl("http://127.0.0.1/a");
  EXPECT_NE(first, second);
  EXPECT_NE(second.find("time=1700000001&k="), std::string::npos);
  // A corrected time that is not positive falls back to the device clock.
  defaults().setInteger("localNowTime", 1700000001);
  defaults().setInteger("serverNowTime", -5);
  EXPECT_NE(jump().authUrl("http://127.0.0.1/a").find("time=1700000001&k="), std::string::npos);
}

TEST_F(JumpTest, UnsignedWhenSignedOutOrHostNotTrusted) {
  struct Case {
    bool signedIn;
    const char* address;
    const char* result;
  };
  for (const auto& c :
       std::vector<Case>{{false, "http://127.0.0.1/a b?x=1&y=2", "http://127.0.0.1/a%20b?x=1&y=2"},
                         {true, "http://evil.cn/a b?x=1&y=2", "http://evil.cn/a%20b?x=1&y=2"},
                         {true, "http://evil.cn\\@127.0.0.1/", "http://evil.cn%5C@127.0.0.1/"},
                         // Read otherwise by the engine, or not with certainty: never signed.
                         {true, "http://127.0.0.1:8080\\@evil.cn:9/x", "http://127.0.0.1:8080%5C@evil.cn:9/x"},
                         {true, "http://127.0.0.1@evil.cn/x", "http://127.0.0.1@evil.cn/x"},
                         {true, "http://127.0.0.1/a b?x=1", "http://127.0.0.1/a%20b?x=1"},
                         {true, "https://www.example.com/新闻", "https://www.example.com/%E6%96%B0%E9%97%BB"}}) {
    UserService::sharedInstance().removeUserInfo();
    if (c.signedIn) signIn();
    EXPECT_EQ(jump().authUrl(c.address), c.result) << c.address;
  }
  // A service host becomes trusted once start-up has recorded it.
  signIn();
  TrustedHosts::sharedInstance().addServiceHost("http://www.example.com/mob/");
  EXPECT_NE(jump().authUrl("http://www.example.com/a").find("?auth=T0k+n/=&"), std::string::npos);
  // At its port alone: the secure port is another server's.
  EXPECT_EQ(jump().authUrl("https://www.example.com/a"), "https://www.example.com/a");
  EXPECT_EQ(jump().authUrl("http://127.0.0.1:20399/a"), "http://127.0.0.1:20399/a");
}

TEST_F(JumpTest, UrlEncodeKeepsReservedCharacters) {
  EXPECT_EQ(jump().urlEncodeValue(";/?:@&=+$,-._~!*'()"), ";/?:@&=+$,-._~!*'()");
  EXPECT_EQ(jump().urlEncodeValue("a b\"<>\\^`{}|"), "a%20b%22%3C%3E%5C%5E%60%7B%7D%7C");
  EXPECT_EQ(jump().urlEncodeValue("标题"), "%E6%A0%87%E9%A2%98");
}

// --- Application-jump links ----------------------------------------------------------------------

TEST_F(JumpTest, RecognisesLinksByTheEditionMarker) {
  EXPECT_TRUE(jump().isUrlJump("http://127.0.0.1/x" + std::string(kMarker) + "abc"));
  EXPECT_FALSE(jump().isUrlJump("http://127.0.0.1/tolveapp:/abc"));
  Json info = testInfo();
  info.erase("kUrlJumpMatchString");
  ConfigService::sharedInstance() = ConfigService(info);
  EXPECT_FALSE(jump().isUrlJump("http://127.0.0.1/x" + std::string(kMarker) + "abc"));
  EXPECT_FALSE(jump().urlJumpParse(link("B77BFkMBz+nuoogAgLiJNV3oHwonlc9EaT343rsfFLI=")));
  info["kUrlJumpMatchString"] = "";
  ConfigService::sharedInstance() = ConfigService(info);
  EXPECT_FALSE(jump().isUrlJump("http://127.0.0.1/x"));
}

TEST_F(JumpTest, ParsesEncryptedLinkParameters) {
  struct Case {
    std::string address;
    int32_t contenttype;
    std::optional<std::string> type, value, callback;
  };
  for (const auto& c :
       std::vector<Case>{// "ct=2&t=url&v=http%3A%2F%2F127.0.0.1%3A18080%2Fa%3Fx%3D1%26y%3D2&callback=onJump"
                         {link("eGPPtnfUJzkYe4pC6q5OiFnF5qN/OajWBwd+RJxFBdIeoOEnH59QoAYr/"
                               "5WqyV5sZL6gzbV8eXZqc6pgdK8bESWvufbbp1NUJH7B+COgWy4="),
                          2, "url", "http://127.0.0.1:18080/a?x=1&y=2", "onJump"},
                         // "t=share&v=%E6%96%B0%E9%97%BB%E6%A0%87%E9%A2%98;;http%3A%2F%2Fp.png&callback=cb": the
                         // Chinese title is kept.
                         {link("Cxf5KxrCABQHoI2UBpJqO2LDCO+G/yss9pCJYItuTqzQPJ/"
                               "lwp081o6+nkDCBZtyyvbcpPbJTZKlYxWyZG3GRD6C+iI4xatJc1E65kfZU2A="),
                          1, "share", "新闻标题;;http://p.png", "cb"},
                         // "t=login&v=a%26b%3Dc": an escaped "&" and "=" survive the split; no "ct" gives type 1.
                         {link("B77BFkMBz+nuoogAgLiJNV3oHwonlc9EaT343rsfFLI="), 1, "login", "a&b=c", std::nullopt},
                         // "ct=abc&t=vod&v=12;;34&x=y": a non-numeric type gives 1, other names are ignored.
                         {link("GBxfVkIAAFDt9aXQ3DrGC4U1Gycw0u9hjUkFovQhcpg="), 1, "vod", "12;;34", std::nullopt},
                         // The text after the last marker counts; Base64 written unescaped works as well.
                         {"tolveapp://junk" + std::string(kMarker) + "B77BFkMBz+nuoogAgLiJNV3oHwonlc9EaT343rsfFLI=", 1,
                          "login", "a&b=c", std::nullopt}}) {
    auto item = jump().urlJumpParse(c.address);
    ASSERT_TRUE(item) << c.address;
    EXPECT_EQ(item->contenttype, c.contenttype) << c.address;
    EXPECT_EQ(item->switch_type, c.type) << c.address;
    EXPECT_EQ(item->switch_value_iphone, c.value) << c.address;
    EXPECT_EQ(item->callback, c.callback) << c.address;
  }
}

TEST_F(JumpTest, RefusesLinksThatCannotBeDecrypted) {
  for (const std::string& address : {link("YWJjZGVmZ2hpamtsbW5v"),              // partial block
                                     link("B77BFkMBz+nuoogAgLiJNV3o*wonlc9E"),  // not Base64
                                     link("bocKlDck/PSQCTF42CgwtQ=="),          // not UTF-8 once decrypted
                                     link(""),
                                     std::string("http://127.0.0.1/x") + kMarker + "%E6%9Czz",  // bad escape
                                     std::string("http://127.0.0.1/x") + kMarker + "%FF%FE"})
    EXPECT_FALSE(jump().urlJumpParse(address)) << address;
  // The right text under another key is refused too.
  Json info = testInfo();
  info["kUrlParamAES128Key"] = "anotherKey";
  ConfigService::sharedInstance() = ConfigService(info);
  EXPECT_FALSE(jump().urlJumpParse(link(
      "eGPPtnfUJzkYe4pC6q5OiFnF5qN/OajWBwd+RJxFBdIeoOEnH59QoAYr/5WqyV5sZL6gzbV8eXZqc6pgdK8bESWvufbbp1NUJH7B+COgWy4=")));
}

TEST_F(JumpTest, UrlDecodeReadsEscapesAsUtf8) {
  EXPECT_EQ(jump().urlDecodeValue("a%20b+c%2B"), "a b+c+");
  EXPECT_EQ(jump().urlDecodeValue("%E6%96%B0%E9%97%BB"), "新闻");
  EXPECT_EQ(jump().urlDecodeValue("%E6%96"), std::nullopt);  // a character cut in half
  EXPECT_EQ(jump().urlDecodeValue("100%"), std::nullopt);
}
