/*
 * Checks that an edition's JSON info decides its number, site, bundle and keys, and that the
 * helpers that sign, scramble, encode and hash text give exact known results. The edition tests
 * build a ConfigService either from info written in place, which pins the rules, or from the files
 * under resources, which pins the shipped data. The image and screen tests work through
 * process-wide state, the resources path and the current device, so they set it before they ask.
 */
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataEncrypt.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/MBBase64Tolve.h"
#include "lib/DataCenter/MD5AdditionTolve.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Image.h"
#include "support/TempDir.h"
#include "view/common/EditionImages.h"

#include <gtest/gtest.h>

// An exact, case-sensitive match of kAppType picks the edition, and whatever matches none falls
// back to number 7: "velmora" in small letters gives quillam, as do an empty text, an absent key
// and the number 42. Site and bundle are separate values: CorLen has site "corlen" but bundle
// "corlenn".
TEST(ConfigService, EditionTable) {
  struct Case {
    Json appType;
    int number;
    const char* site;
    const char* bundle;
  };
  for (const auto& c : std::vector<Case>{{"VelMora", 1, "velmora", "velmora"},
                                         {"CorLen", 2, "corlen", "corlenn"},
                                         {"FennRow", 6, "fennrow", "fennrow"},
                                         {"QuilLam", 7, "quillam", "quillam"},
                                         {"quillam", 7, "quillam", "quillam"},
                                         {"velmora", 7, "quillam", "quillam"},
                                         {"", 7, "quillam", "quillam"},
                                         {nullptr, 7, "quillam", "quillam"},
                                         {42, 7, "quillam", "quillam"}}) {
    Json info = Json::object();
    // The null row leaves the key out altogether, so it tests absent info and not a JSON null.
    if (!c.appType.is_null()) info["kAppType"] = c.appType;
    ConfigService config(info);
    EXPECT_EQ(config.getAppType(), c.number) << c.appType;
    EXPECT_EQ(config.site(), c.site) << c.appType;
    EXPECT_EQ(config.getCurrentBundleName(), c.bundle) << c.appType;
  }
}

TEST(ConfigService, ChosenSiteAndCountyFlag) {
  ConfigService config(Json{{"kAppType", "VelMora"}});
  EXPECT_FALSE(config.isCounty());
  config.setSite("tamsel");
  EXPECT_FALSE(config.isCounty());  // only a read of site decides
  // This read has a side effect the next line depends on: it settles the county flag for the
  // chosen site. Swapping the two lines would make the flag check fail.
  EXPECT_EQ(config.site(), "tamsel");
  EXPECT_TRUE(config.isCounty());
  config.setSite(std::nullopt);
  // With the choice cleared, site() returns to the edition's own value, and the same read turns
  // the flag back off.
  EXPECT_EQ(config.site(), "velmora");
  EXPECT_FALSE(config.isCounty());
}

// Text comes back as it stands, a JSON number comes back as its digits (12345 as "12345"), and an
// absent key gives no value, not an empty text. The welcome page flag is true for "1" and false
// when its key is absent.
TEST(ConfigService, InfoGettersReturnValuesUnchangedOrNone) {
  ConfigService config(
      Json{{"kAppType", "BriSsa"}, {"kEncryptKey", "k1"}, {"kIsShowWelComePage", "1"}, {"kAPPID", 12345}});
  EXPECT_EQ(config.getEncryptKey(), "k1");
  EXPECT_EQ(config.getAppId(), "12345");
  EXPECT_FALSE(config.getGameKey().has_value());
  EXPECT_TRUE(config.isShowWelComePage());
  EXPECT_FALSE(ConfigService(Json::object()).isShowWelComePage());
}

TEST(ConfigService, EveryEditionShipsItsInfoAndBundle) {
  for (const char* appType : {"VelMora", "CorLen", "BriSsa", "TamSel", "OderWick", "FennRow", "QuilLam"}) {
    std::string text;
    // Asserted, not expected, because the next line dereferences the parse result and has nothing
    // to work on without the file's text.
    ASSERT_TRUE(foundation::paths::readFile(foundation::paths::resources() + "/editions/" + appType + ".json", text));
    ConfigService config(*foundation::parseJson(text));
    EXPECT_EQ(config.value("kAppType"), appType);
    // The same length as the key the LoginScrambler test uses.
    EXPECT_EQ(config.getLoginKey().size(), 22u) << appType;
    for (const char* key : {"kEncryptKey", "kGameKey", "kWebkey", "kUserAgent", "webUserAgent", "kJPushKey",
                            "CFBundleShortVersionString", "CFBundleIdentifier"})
      EXPECT_TRUE(config.value(key).has_value()) << appType << " " << key;
    auto bundle = config.getCurrentBundle();
    ASSERT_NE(bundle, nullptr) << appType;
    // The prize notice page, filled per edition by the build, is found in the bundle and names it.
    auto page = bundle->pathForResource("mystore", "html");
    std::string html;
    ASSERT_TRUE(page && foundation::paths::readFile(*page, html)) << appType;
    // An edition without a display name is searched for as "?", so it fails as a plain mismatch
    // naming the edition.
    EXPECT_NE(html.find("<h1>" + config.value("CFBundleDisplayName").value_or("?") + " · 我的奖品须知</h1>"),
              std::string::npos)
        << appType;
    // The page may hold no "@" at all, so wording added to it that contains one would fail here
    // too.
    EXPECT_EQ(html.find('@'), std::string::npos) << appType;
  }
}

// The analytics mirror's key by edition number: the city and two counties have their own, the
// others start the mirror with an empty key.
TEST(ConfigService, EveryEditionShipsItsMirrorKey) {
  struct Case {
    const char* appType;
    int number;
    const char* key;
  };
  for (const auto& c : std::vector<Case>{{"VelMora", 1, "IR4JDU9WSF7L"},
                                         {"CorLen", 2, ""},
                                         {"BriSsa", 3, ""},
                                         {"TamSel", 4, "IM3HVB6TNY2R"},
                                         {"OderWick", 5, ""},
                                         {"FennRow", 6, ""},
                                         {"QuilLam", 7, "IQ7TRW2MZP8H"}}) {
    std::string text;
    ASSERT_TRUE(foundation::paths::readFile(foundation::paths::resources() + "/editions/" + c.appType + ".json", text));
    ConfigService config(*foundation::parseJson(text));
    EXPECT_EQ(config.getAppType(), c.number) << c.appType;
    // An empty key must still be present in the file: an absent kMTAKey gives no value, which does
    // not equal "".
    EXPECT_EQ(config.value("kMTAKey"), c.key) << c.appType;
  }
}

TEST(ConfigService, FileImageRule) {
  testing_support::TempDir dir;
  // The resources path is shared by the whole process, so it is kept here and put back at the end
  // for the tests that read the shipped editions.
  std::string saved = foundation::paths::resources();
  foundation::paths::setResources(dir.path());
  std::filesystem::create_directories(dir.file("corlenn.bundle"));
  auto png = ui::Image::filled(4, 4, 0xff0000ff)->pngData();
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("corlenn.bundle/adver_bg_1.png"), png));
  // The logo has scaled files and no plain one, the reverse of adver_bg_1, so each picture can be
  // found by just one half of the rule.
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("corlenn.bundle/logo@2x.png"), png));
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("corlenn.bundle/logo@3x.png"), png));
  ConfigService config(Json{{"kAppType", "CorLen"}});
  auto& device = device::Device::current();
  device.setScreenForTesting({375, 667, 2});
  auto plain = EditionImages::getCurrentBundleFileImage("adver_bg_1", config);  // no @2x file: the plain one
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->name(), "adver_bg_1.png");
  EXPECT_EQ(EditionImages::getCurrentBundleFileImage("logo", config)->name(), "logo@2x.png");
  device.setScreenForTesting({414, 736, 3});
  EXPECT_EQ(EditionImages::getCurrentBundleFileImage("logo", config)->name(), "logo@3x.png");
  EXPECT_EQ(EditionImages::getCurrentBundleFileImage("missing", config), nullptr);
  foundation::paths::setResources(saved);
}

// The class follows height times scale: 480 at 2 is 960 pixels, class 1, while 481 at 2 is 962 and
// already class 2. The largest here, 736 at 3, is 2208 pixels, class 4.
TEST(DeviceResolution, ScreenClassByPixelHeight) {
  struct Case {
    double height, scale;
    unsigned cls;
  };
  for (auto c : {Case{480, 2, 1}, Case{568, 2, 2}, Case{667, 2, 3}, Case{736, 3, 4}, Case{481, 2, 2}}) {
    device::Device::current().setScreenForTesting({320, c.height, c.scale});
    EXPECT_EQ(DeviceResolution::currentResolution(), c.cls) << c.height << "@" << c.scale;
  }
  // The screen the application is tried on.
  device::Device::current().setScreenForTesting(device::ScreenInfo{});
  EXPECT_EQ(DeviceResolution::currentResolution(), 3u);
}

TEST(DataEncrypt, SignatureOrderAndEmptyValues) {
  Json params = {{"C", "abc"}, {"a", 0}, {"b", ""}};
  // Values are joined in byte order of their keys, C, a, b, and the function key goes last: "abc",
  // then "0", then nothing for the empty b. A zero is signed; an empty value adds nothing.
  EXPECT_EQ(DataEncrypt::signedText(params, "funkey"), "abc0funkey");
  EXPECT_EQ(DataEncrypt::toStringWithFunKey(params, "funkey"), "696bd8343722fbd4a4731e2fcef9f0ff");
  // "_lk" sorts after capitals and before small letters; booleans sign as 1/0.
  EXPECT_EQ(DataEncrypt::signedText({{"auth", "t"}, {"_lk", "x"}, {"Z", true}}, "funkey"), "1xtfunkey");
  // With no value and no function key there is nothing to sign, and the result is empty text, not
  // a digest.
  EXPECT_EQ(DataEncrypt::toStringWithFunKey({{"a", ""}}, ""), "");
}

TEST(DataEncrypt, LoginScrambler) {
  const std::string key = "Tv7Kasp2Lm9Qr4Ws8Xz3Nb";
  // "abc" is "YWJj" in Base64: A[0] G[0] A[3] H[0] A[1] G[1] A[2] H[1].
  EXPECT_EQ(DataEncrypt::scramble("abc", key), "Y5jfW9J1");
  // Longer than 64 Base64 characters would reuse G and H; this one checks a real credential pair.
  EXPECT_EQ(DataEncrypt::scramble("13800138000\tsecret123", key),
            "M5zfT9I1M8T040M4M30dD1V2Aem4x2ceM4j2zaV4gc2ew9c2MfJdDaAe");
  EXPECT_EQ(DataEncrypt::scramble("", key), "");
  std::string longText(100, 'x');
  // Each Base64 symbol is followed by one symbol derived from the key, which doubles the length.
  // 100 bytes make 136 Base64 symbols and so 272 here, past the 64 at which G and H start over.
  EXPECT_EQ(DataEncrypt::scramble(longText, key).size(), 2 * base64EncodingTolve(longText).size());
  EXPECT_EQ(DataEncrypt::stringReverse("abc"), "cba");
  EXPECT_EQ(DataEncrypt::stringReverse(""), "");
}

TEST(Base64Tolve, EncodingAndLenientDecoding) {
  EXPECT_EQ(base64EncodingTolve(""), "");
  EXPECT_EQ(base64EncodingTolve("a"), "YQ==");
  EXPECT_EQ(base64EncodingTolve("ab"), "YWI=");
  EXPECT_EQ(base64EncodingTolve("abc"), "YWJj");
  struct Case {
    const char* text;
    // No value means the text was refused, which differs from the empty bytes that empty text
    // decodes to. A single symbol left over carries 6 bits, too few for a byte, so "YWJjZ" is
    // refused whole and not cut to "abc".
    std::optional<std::string> bytes;
  };
  for (const auto& c : std::vector<Case>{{"", ""},
                                         {"YWJj", "abc"},
                                         {"YWI", "ab"},  // no padding
                                         {"YQ", "a"},
                                         {"YW\nJj\t", "abc"},      // broken by white space
                                         {"Y=W=Jj", "abc"},        // "=" skipped wherever it stands
                                         {"YWJjZ", std::nullopt},  // a single symbol after the last group
                                         {"YW*j", std::nullopt},
                                         {"YWJj\xc3\xa9", std::nullopt}})
    EXPECT_EQ(dataWithBase64EncodedStringTolve(c.text), c.bytes) << c.text;
}

TEST(MD5AdditionTolve, HexOrAbsent) {
  EXPECT_EQ(stringFromMD5Tolve("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // Both functions must agree on text outside ASCII too, where one character takes several bytes.
  EXPECT_EQ(stringFromMD5("新闻"), stringFromMD5Tolve("新闻"));
  // MD5 does define a digest for empty input, but callers get no value here and must handle that.
  EXPECT_FALSE(stringFromMD5Tolve("").has_value());
}
