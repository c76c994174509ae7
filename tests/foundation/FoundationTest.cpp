#include "platform/foundation/Crypto.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/JsonList.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <sys/stat.h>

using namespace foundation;

TEST(UserDefaults, SurvivesReopenButRegisteredDefaultsAreNotStored) {
  testing_support::TempDir dir;
  std::string file = dir.file("defaults.json");
  {
    UserDefaults d(file);
    d.registerDefaults({{"UserAgent", "Mozilla TolveKasp"}, {"isInstall", true}});
    d.setBool("isCanShowOtherWindow", true);
    d.setInteger("localNowTime", 1700000000123LL);
    d.setString("FTPUserName", "pai_user");
    d.setObject("searchHistoryKey", Json::array({"台风", "地铁"}));
    d.setData("blob", std::string("\x00\x01\xff", 3));
    EXPECT_EQ(*d.stringForKey("UserAgent"), "Mozilla TolveKasp");
    ASSERT_TRUE(d.synchronize());
  }
  UserDefaults d(file);
  EXPECT_TRUE(d.boolForKey("isCanShowOtherWindow"));
  EXPECT_EQ(d.integerForKey("localNowTime"), 1700000000123LL);
  EXPECT_EQ(*d.stringForKey("FTPUserName"), "pai_user");
  EXPECT_EQ((*d.arrayForKey("searchHistoryKey"))[1], "地铁");
  EXPECT_EQ(*d.dataForKeyForTesting("blob"), std::string("\x00\x01\xff", 3));
  EXPECT_FALSE(d.stringForKey("UserAgent").has_value());
  EXPECT_FALSE(d.boolForKey("isInstall"));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST(UserDefaults, NumericReadingsOfStoredValues) {
  testing_support::TempDir dir;
  UserDefaults d(dir.file("d.json"));
  d.setString("FTPExpire", "1700000000");
  d.setString("text", "12abc");
  d.setInteger("flag", 2);
  EXPECT_EQ(d.integerForKey("FTPExpire"), 1700000000);
  EXPECT_EQ(d.integerForKey("text"), 12);
  EXPECT_TRUE(d.boolForKey("flag"));
  EXPECT_EQ(d.integerForKey("missing"), 0);
  EXPECT_FALSE(d.boolForKey("missing"));
  EXPECT_EQ(*d.stringForKey("flag"), "2");
  d.removeObjectForKey("flag");
  EXPECT_FALSE(d.hasKey("flag"));
}

TEST(UserDefaults, CorruptFileStartsEmptyAndIsKept) {
  testing_support::TempDir dir;
  std::string file = dir.file("d.json");
  ASSERT_TRUE(paths::writeFileAtomically(file, "{\"a\": 1,"));
  UserDefaults d(file);
  EXPECT_FALSE(d.hasKey("a"));
  EXPECT_TRUE(paths::exists(file + ".corrupt"));
}

// synchronize() writes only what changed: a file changed behind an instance that changed nothing
// is left as it is, until a stored value really changes (the same value again is no change).
TEST(UserDefaults, SynchronizeWritesOnlyAChange) {
  testing_support::TempDir dir;
  std::string file = dir.file("d.json");
  {
    UserDefaults fresh(file);  // no file yet: the first synchronize() makes it
    ASSERT_TRUE(fresh.synchronize());
    EXPECT_TRUE(paths::exists(file));
  }
  UserDefaults d(file);
  d.setString("name", "one");
  ASSERT_TRUE(d.synchronize());
  const std::string behind = "{\"name\": \"written behind\"}";
  ASSERT_TRUE(paths::writeFileAtomically(file, behind));
  auto fileText = [&] {
    std::string text;
    paths::readFile(file, text);
    return text;
  };
  ASSERT_TRUE(d.synchronize());
  d.setString("name", "one");
  d.removeObjectForKey("missing");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(fileText(), behind);
  d.setString("name", "two");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(*UserDefaults(file).stringForKey("name"), "two");
  // An unreadable file is replaced by the values at the first synchronize().
  ASSERT_TRUE(paths::writeFileAtomically(file, "{\"a\": 1,"));
  UserDefaults fromCorrupt(file);
  ASSERT_TRUE(fromCorrupt.synchronize());
  EXPECT_EQ(fileText(), "{}");
}

TEST(NotificationCenter, DeliversInRegistrationOrderAndStopsAfterRemoval) {
  NotificationCenter center;
  std::vector<std::string> seen;
  int owner = 0;
  auto first = center.addObserver("userInfoChangeNotification",
                                  [&](const Notification& n) { seen.push_back("first:" + jsonText(n.object)); });
  center.addObserver(
      "userInfoChangeNotification", [&](const Notification&) { seen.push_back("second"); }, &owner);
  // An observer that removes another during delivery: the removed one is not called.
  center.addObserver("netStatusChangeNotification", [&](const Notification&) { center.removeObserver(first); });
  center.addObserver("netStatusChangeNotification", [&](const Notification& n) { seen.push_back("net"); });
  center.post("userInfoChangeNotification", 7);
  center.post("netStatusChangeNotification", 2);
  center.post("userInfoChangeNotification");
  center.removeObserver(&owner);
  center.post("userInfoChangeNotification");
  EXPECT_EQ(seen, (std::vector<std::string>{"first:7", "second", "net", "second"}));
}

TEST(Text, Readings) {
  struct Case {
    const char* text;
    int64_t integer;
  };
  for (auto c : std::initializer_list<Case>{{"42", 42},
                                            {"  -7x", -7},
                                            {"+3", 3},
                                            {"abc", 0},
                                            {"", 0},
                                            {"12.9", 12},
                                            {"99999999999999999999", INT64_MAX}})
    EXPECT_EQ(integerValue(c.text), c.integer) << c.text;
  EXPECT_DOUBLE_EQ(doubleValue("12.5px"), 12.5);
  EXPECT_TRUE(boolValue("YES"));
  EXPECT_TRUE(boolValue("1"));
  EXPECT_FALSE(boolValue("no"));
  EXPECT_EQ(utf16Length("新闻ab"), 4u);
  EXPECT_EQ(utf16Length("😀"), 2u);
  EXPECT_EQ(utf16Substring("新闻中心", 1, 2), "闻中");
  EXPECT_EQ(utf16Substring("a😀b", 0, 2), "a");  // half a pair is dropped
  EXPECT_EQ(gb18030ByteCount("新闻ab"), 6u);
  EXPECT_TRUE(isValidUtf8("新闻 ok 😀"));
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe6\x96", "\xff", "\xf4\x90\x80\x80"})
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  EXPECT_EQ(stripControlCharacters("velmora\r\nX-Evil: 1"), "velmoraX-Evil: 1");
  EXPECT_EQ(split("12;;34", ";;"), (std::vector<std::string>{"12", "34"}));
  EXPECT_EQ(replaceAllCaseInsensitive("HTTP://a.com/x http://a.com/y", "http://a.com", ""), "/x /y");
}

TEST(Text, IntegersAndCountsAsScreensShowThem) {
  struct Whole {
    double value;
    const char* text;
  };
  for (auto c :
       {Whole{0, "0"}, Whole{-0.0, "0"}, Whole{12.9, "12"}, Whole{-12.9, "-12"}, Whole{1e20, "100000000000000000000"},
        Whole{9007199254740993.0, "9007199254740992"}, Whole{std::nan(""), "0"}, Whole{HUGE_VAL, "0"}})
    EXPECT_EQ(integerText(c.value), c.text) << c.value;

  struct Count {
    const char* text;
    const char* shown;
  };
  for (auto c :
       {Count{"5", "5"}, Count{"-5", "0"}, Count{"0", "0"}, Count{"-0", "0"}, Count{" 007 ", "7"}, Count{"+12", "12"},
        Count{"100000000000000000000", "100000000000000000000"}, Count{"-100000000000000000000", "0"},
        Count{"12.7", "12"}, Count{"-1.5", "0"}, Count{"3件", "3"}, Count{"", "0"}, Count{"many", "0"}})
    EXPECT_EQ(countText(std::string_view(c.text)), c.shown) << c.text;
  EXPECT_EQ(countText(int64_t{-5}), "0");
  EXPECT_EQ(countText(INT64_MIN), "0");
  EXPECT_EQ(countText(INT64_MAX), "9223372036854775807");
}

TEST(Json, TextFormsAndTolerantReads) {
  EXPECT_EQ(jsonText(Json("abc")), "abc");
  EXPECT_EQ(jsonText(Json(15)), "15");
  EXPECT_EQ(jsonText(Json(true)), "1");
  EXPECT_EQ(jsonText(Json(2.0)), "2");
  EXPECT_EQ(jsonText(Json(2.5)), "2.5");
  // Whole numbers in digits however large, as a balance or a count sent as a JSON number.
  EXPECT_EQ(jsonText(*parseJson("1e20")), "100000000000000000000");
  EXPECT_EQ(jsonText(*parseJson("-3.0e16")), "-30000000000000000");
  EXPECT_EQ(jsonText(*parseJson("18446744073709551615")), "18446744073709551615");
  EXPECT_EQ(jsonText(*parseJson("-0.0")), "0");
  EXPECT_EQ(jsonText(*parseJson("1e308")).size(), 309u);
  EXPECT_EQ(jsonText(Json::array({1, "a"})), "[1,\"a\"]");
  EXPECT_EQ(jsonText(Json{{"b", 1}, {"a", 2}}), "{\"a\":2,\"b\":1}");
  EXPECT_FALSE(parseJson("{oops").has_value());
  EXPECT_EQ(*parseJson("3"), Json(3));
  Json o = {{"catid", "12"}, {"n", nullptr}, {"list", Json::array()}};
  EXPECT_EQ(jsonInt(o, "catid"), 12);
  EXPECT_EQ(jsonInt(o, "n", -1), -1);
  EXPECT_EQ(jsonString(o, "list", "x"), "x");
}

static std::string nested(size_t depth, const std::string& inner = "0") {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += i % 2 ? "{\"k\":" : "[";
  text += inner;
  for (size_t i = depth; i-- > 0;) text += i % 2 ? "}" : "]";
  return text;
}

// Outside JSON nested past the limit is refused at parse time with a readable reason, before any
// walk over it (a copy, the printer, the secret masking) could recurse ten thousand levels deep.
TEST(Json, NestingPastTheLimitIsRefusedWithAReason) {
  auto atLimit = parseJson(nested(kMaxJsonDepth));
  ASSERT_TRUE(atLimit.has_value());
  Json copy = *atLimit;
  EXPECT_FALSE(toCompactJson(copy).empty());

  for (size_t depth : {kMaxJsonDepth + 1, size_t(10000), size_t(200000)}) {
    log::ScopedCapture log;
    auto refused = parseJson(nested(depth));
    EXPECT_FALSE(refused.has_value()) << depth;
    EXPECT_EQ(refused.kind(), ErrorKind::Malformed);
    const std::string& error = refused.error();
    EXPECT_NE(error.find("nests deeper than 256 levels"), std::string::npos) << error;
    EXPECT_TRUE(log.contains("nests deeper than")) << depth;
  }
  // Depth is of one branch: many deep siblings, each within the limit, are taken.
  std::string siblings = "[";
  for (int i = 0; i < 100; ++i) siblings += (i ? "," : "") + nested(kMaxJsonDepth - 1);
  siblings += "]";
  ASSERT_TRUE(parseJson(siblings).has_value());
  EXPECT_EQ(parseJson(siblings)->size(), 100u);
  // Brackets inside texts are not nesting.
  const std::string brackets(5000, '[');
  EXPECT_EQ(parseJson("{\"a\":\"" + brackets + "\\\"" + brackets + "\"}")->at("a").get<std::string>().size(), 10001u);
  // A text that is not JSON names where it failed.
  auto cut = parseJson("{\"a\":");
  EXPECT_FALSE(cut);
  EXPECT_EQ(cut.kind(), ErrorKind::Malformed);
  EXPECT_NE(cut.error().find("parse error"), std::string::npos) << cut.error();
}

// A reply read with its long list handed out gives, element by element, exactly what the whole
// parse has in that list, and the rest of the value as the whole parse has it; anything that is
// not the list (another list, a list elsewhere, a path that leads nowhere) stays in the value.
TEST(Json, HandedOutElementsAreTheListAndTheRestIsKept) {
  const std::vector<JsonPathStep> path = {"data", "children", size_t{0}, "children"};
  struct Case {
    const char* text;
    size_t handed;
  };
  for (
      auto c : std::initializer_list<Case>{
          {R"({"code":0,"data":{"children":[{"catid":"40","children":[{"a":"x","children":[{"deep":[1,{"k":[]}]}]},)"
           R"(7,"t",null,true,-2.5,[1,[2]],{},[]],"after":{"z":1}},{"children":[{"second":1}]}],"n":1},"message":"ok"})",
           9},
          {R"({"data":{"children":[{"children":[]}]}})", 0},
          {R"({"data":{"children":[]}})", 0},
          {R"({"data":{"children":[{"children":{"0":{"a":1}}}]}})", 0},
          {R"({"data":{"list":[{"children":[1,2]}]}})", 0},
          {R"([{"data":{"children":[{"children":[1]}]}}])", 0},
          {R"({"children":[{"children":[{"a":1}]}],"data":"text"})", 0},
          {R"("just a text")", 0},
      }) {
    const Json whole = *parseJson(c.text);
    std::vector<Json> handed;
    auto kept = parseJsonHandingOut(c.text, path, [&](Json&& element) { handed.push_back(std::move(element)); });
    ASSERT_TRUE(kept.has_value()) << c.text;
    EXPECT_EQ(handed.size(), c.handed) << c.text;
    Json rebuilt = *kept;
    if (!handed.empty()) rebuilt["data"]["children"][0]["children"] = Json(handed);
    EXPECT_EQ(rebuilt, whole) << c.text;
    if (c.handed) {
      EXPECT_TRUE(kept->at("data").at("children").at(0).at("children").empty());
    }
  }
  // Text that is not JSON, or nests too deep, is refused as parseJson refuses it.
  for (const std::string& bad : {std::string(R"({"data":{"children":[{"children":[{"a":1},)"), nested(300)}) {
    auto expected = parseJson(bad);
    auto refused = parseJsonHandingOut(bad, path, [](Json&&) {});
    EXPECT_FALSE(expected.has_value());
    EXPECT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), expected.error());
  }
}

// Whether two values are the same down to the kind of every number (an unsigned 1 is not a signed 1
// to the integer reads).
static bool sameValue(const Json& a, const Json& b) {
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !sameValue(*ia, *ib)) return false;
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameValue(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

// The one-pass reader reads what the whole parser reads into the same values, and stops at every
// text the parser refuses (not JSON, cut, nested too deep); the few forms it leaves to the parser
// (a byte order mark, a number out of range) stop it without being refused there. Reading over a
// value stops at the same texts as reading it.
TEST(JsonReader, ReadsAsTheParserOrStops) {
  struct Case {
    std::string text;
    bool read;
  };
  const std::vector<Case> cases = {
      {R"({"code":0,"data":{"children":[{"catid":"40","n":-12,"u":18446744073709551615,"f":-2.5e-3}]}})", true},
      {R"(  [1, -0, 0.5, 1E2, 1e+2, 9223372036854775808, -9223372036854775808, -9223372036854775809] )", true},
      {R"([18446744073709551616, 123456789012345678901234567890, true, false, null, "", {}, []])", true},
      {R"({"esc":"\"\\\/\b\f\n\r\t\u0041\u00e9\u4e2d\ud83d\ude00","中文":"新闻联播，本台精品节目。","k\u0065y":1})",
       true},
      {R"({"a":1,"a":2,"b":{"a":[1,{"c":3}],"a":null}})", true},
      {"\"\xF0\x9F\x98\x80 \xE4\xB8\xAD \xC3\xA9 \xED\x9F\xBF \xF4\x8F\xBF\xBF\"", true},
      {"7", true},
      {nested(kMaxJsonDepth), true},
      {nested(kMaxJsonDepth + 1), false},
      {R"({"data":{"children":[{"children":[{"a":1},)", false},
      {R"({"a":"cut)", false},
      {R"({"a":1,})", false},
      {R"([1,])", false},
      {R"([01])", false},
      {R"([-])", false},
      {R"([1.])", false},
      {R"([1e])", false},
      {R"([.5])", false},
      {R"([+1])", false},
      {R"(["\x"])", false},
      {R"(["\u12"])", false},
      {R"(["\ud83d"])", false},
      {R"(["\ud83d\u0041"])", false},
      {R"(["\ude00"])", false},
      {"[\"a\tb\"]", false},
      {"[\"\xC0\x80\"]", false},
      {"[\"\xED\xA0\x80\"]", false},
      {"[\"\xF5\x80\x80\x80\"]", false},
      {"[\"\xE4\xB8\"]", false},
      {R"({"a" 1})", false},
      {R"({1:2})", false},
      {R"([1 2])", false},
      {R"([1]])", false},
      {R"({"a":nul})", false},
      {R"({"a":truex})", false},
      {"[1] x", false},
      {"", false},
      {"   ", false},
      {"\xEF\xBB\xBF{}", false},  // a byte order mark: the parser takes it, this reader leaves it
      {"[1e400]", false},         // out of range: refused by the parser
      {"[1e-400]", false},        // rounded to nothing by the parser
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    log::ScopedCapture quiet;
    const auto parsed = parseJson(c.text);
    JsonReader reader(c.text);
    Json value;
    const bool read = reader.readValue(value) && reader.finish();
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(reader.failed(), !read);
    if (read) {
      ASSERT_TRUE(parsed.has_value());
      EXPECT_TRUE(sameValue(value, *parsed)) << value.dump();
    } else if (c.text.rfind("\xEF\xBB\xBF", 0) != 0 && c.text != "[1e-400]") {
      EXPECT_FALSE(parsed.has_value());
    }
    JsonReader skipping(c.text);
    EXPECT_EQ(skipping.skipValue() && skipping.finish(), c.read);
  }
  // Members and elements one by one: a key stays as given until the value after it is read.
  JsonReader reader(R"({"a":[1,"x",{"b":null}],"c":"d"})");
  std::string_view key;
  ASSERT_TRUE(reader.enterObject());
  ASSERT_TRUE(reader.nextMember(key));
  EXPECT_EQ(key, "a");
  ASSERT_TRUE(reader.enterArray());
  std::vector<JsonReader::Kind> kinds;
  while (reader.nextElement()) {
    kinds.push_back(reader.peek());
    ASSERT_TRUE(reader.skipValue());
  }
  EXPECT_EQ(kinds, (std::vector{JsonReader::Kind::Number, JsonReader::Kind::String, JsonReader::Kind::Object}));
  ASSERT_TRUE(reader.nextMember(key));
  EXPECT_EQ(key, "c");
  std::string text;
  ASSERT_TRUE(reader.readString(text));
  EXPECT_EQ(text, "d");
  EXPECT_FALSE(reader.nextMember(key));
  EXPECT_TRUE(reader.finish());
  // A caller's refusal stops the reading for good.
  JsonReader refused("[1,2]");
  ASSERT_TRUE(refused.enterArray());
  refused.fail();
  EXPECT_FALSE(refused.nextElement());
  EXPECT_EQ(refused.peek(), JsonReader::Kind::None);
  EXPECT_FALSE(refused.finish());
}

// Numbers past the 64-bit range are held at its ends instead of being cast (undefined behaviour).
TEST(Json, IntegerReadsOfOutOfRangeNumbers) {
  struct Case {
    const char* text;
    int64_t value;
  };
  for (auto c : std::initializer_list<Case>{{"1e300", INT64_MAX},
                                            {"-1e300", INT64_MIN},
                                            {"9.3e18", INT64_MAX},
                                            {"-9.3e18", INT64_MIN},
                                            {"18446744073709551615", INT64_MAX},
                                            {"9223372036854775807", INT64_MAX},
                                            {"-9223372036854775808", INT64_MIN},
                                            {"12.9", 12},
                                            {"-12.9", -12},
                                            {"\"99999999999999999999\"", INT64_MAX}}) {
    Json o = {{"n", *parseJson(c.text)}};
    EXPECT_EQ(jsonInt(o, "n"), c.value) << c.text;
  }
}

TEST(Crypto, Md5AndBase64) {
  // RFC 1321's test suite, and lengths around the 56-byte padding boundary checked against
  // md5sum.
  struct Case {
    std::string text;
    const char* digest;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"", "d41d8cd98f00b204e9800998ecf8427e"},
           {"a", "0cc175b9c0f1b6a831c399e269772661"},
           {"abc", "900150983cd24fb0d6963f7d28e17f72"},
           {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
           {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
           {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
           {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a"},
           {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
           {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
           {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
           {"签名 \\x00 x", "463cb28725d140768de5059fe98c6f2a"},
       })
    EXPECT_EQ(md5Hex(c.text), c.digest) << c.text.size() << " bytes";
  EXPECT_EQ(base64Encode("ab"), "YWI=");
  EXPECT_EQ(*base64Decode("YWI="), "ab");
  EXPECT_FALSE(base64Decode("YWI").has_value());
  EXPECT_FALSE(base64Decode("Y=I=").has_value());
}

TEST(Url, EscapingAndParts) {
  EXPECT_EQ(percentEscapeAddress("http://h/a b?x=新&y=1|2"), "http://h/a%20b?x=%E6%96%B0&y=1%7C2");
  EXPECT_EQ(percentEscapeAddress("http://h/a%20b#top"), "http://h/a%20b#top");
  EXPECT_EQ(percentEscape("a b/新"), "a%20b%2F%E6%96%B0");
  EXPECT_EQ(*percentUnescape("%E6%96%B0%20x"), "新 x");
  EXPECT_FALSE(percentUnescape("%E6%96").has_value());
  EXPECT_FALSE(percentUnescape("%zz").has_value());
  auto u = parseUrl("HTTP://User@Example.COM:8080/p/q.html?a=1#f");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "http");
  EXPECT_EQ(u->host, "example.com");
  EXPECT_EQ(u->port, 8080);
  EXPECT_EQ(u->path, "/p/q.html");
  EXPECT_EQ(u->query, "a=1");
  EXPECT_FALSE(parseUrl("not a url"));
}

TEST(DateFormat, ATimeThatIsNoDateFormatsAsNothing) {
  for (double t : {-1.0, -6.9e15, 253402214400.0, 1e20, 9.2e18, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_FALSE(isPlausibleDate(t)) << t;
    EXPECT_EQ(formatDate(t, "yyyy-MM-dd HH:mm"), "") << t;
    EXPECT_EQ(formatDate(t, "MM月dd日  HH:mm"), "") << t;
  }
  EXPECT_TRUE(isPlausibleDate(0));
  EXPECT_EQ(formatDate(0, "yyyy-MM-dd HH:mm"), "1970-01-01 08:00");
  EXPECT_EQ(formatDate(253402214399, "yyyy-MM-dd HH:mm"), "9999-12-31 07:59");
}

TEST(DateFormat, DeviceTimeZone) {
  // 2026-12-13 08:00:00 UTC is 16:00 in Shanghai, where the tests run.
  double t = 1797148800;
  EXPECT_EQ(formatDate(t, "yyyy-MM-dd HH:mm:ss"), "2026-12-13 16:00:00");
  EXPECT_EQ(formatDate(t, "MM月dd日  HH:mm"), "12月13日  16:00");
  EXPECT_EQ(formatDate(t, "yyyyMMddHHmmss"), "20261213160000");
  EXPECT_EQ(*parseDate("20261213160000", "yyyyMMddHHmmss"), t);
  EXPECT_EQ(*parseDate("2026/12/13", "yyyy/MM/dd"), t - 16 * 3600);
  EXPECT_FALSE(parseDate("2026-12", "yyyy-MM-dd"));
}

TEST(Logger, ErrorAndInfoLinesReachTheCapture) {
  log::ScopedCapture capture;
  log::info("----GET 请求地址：http://h/a-----");
  log::error("----访问失败：timeout----");
  log::console("is aready connected");
  EXPECT_TRUE(capture.contains("请求地址"));
  EXPECT_TRUE(capture.contains("访问失败"));
  EXPECT_TRUE(capture.contains("is aready connected"));
}

TEST(Paths, ARelativeHomeIsKeptAbsoluteSoPagesCanAddressItsFiles) {
  // `--home a` or TVAPP_HOME=a: the article bodies' file:// base is built from the home, and
  // "file://a/Library/…" would name a host "a".
  const std::string before = paths::home();
  testing_support::TempDir folder;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  for (const char* given : {"a", "./a/", "b/../a"}) {
    paths::setHome(given);
    EXPECT_EQ(paths::home(), folder.path() + "/a") << given;
    EXPECT_EQ(paths::caches(), folder.path() + "/a/Library/Caches") << given;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/a/Library/Caches")) << given;
  }
  std::filesystem::current_path(cwd);
  paths::setHome(before);
  EXPECT_EQ(paths::home(), before);
}

// A file comes back byte for byte whatever its size, including one larger than its stated size
// (a file of /proc says none); a missing file reads as nothing, a folder as an empty file.
TEST(Paths, ReadFileGivesEveryByte) {
  testing_support::TempDir dir;
  std::string large(70'000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 256);
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const auto& c : std::initializer_list<Case>{{"empty", ""}, {"short", "{\"a\": 1}"}, {"large", large}}) {
    const std::string file = dir.file(c.name);
    ASSERT_TRUE(paths::writeFileAtomically(file, c.bytes)) << c.name;
    std::string read = "left over";
    EXPECT_TRUE(paths::readFile(file, read)) << c.name;
    EXPECT_EQ(read, c.bytes) << c.name;
  }
  std::string status;
  ASSERT_TRUE(paths::readFile("/proc/self/status", status));
  EXPECT_NE(status.find("Name:"), std::string::npos);
  std::string text = "kept";
  EXPECT_FALSE(paths::readFile(dir.file("missing"), text));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(paths::readFile(dir.path(), text));
  EXPECT_EQ(text, "");
}

// A note written without waiting for the disk is written whole all the same, in place of the old.
TEST(Paths, AnUnsyncedWriteReplacesTheFileWhole) {
  testing_support::TempDir dir;
  const std::string file = dir.file("note");
  ASSERT_TRUE(paths::writeFileAtomically(file, "old note"));
  ASSERT_TRUE(paths::writeFileAtomically(file, "new", 0600, paths::Durability::Unsynced));
  std::string text;
  ASSERT_TRUE(paths::readFile(file, text));
  EXPECT_EQ(text, "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file is left";
}
