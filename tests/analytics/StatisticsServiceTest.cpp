/*
 * Drives the StatisticsService held by the AnalyticsTest fixture and checks the usage records it
 * queues and the copies it hands to the mirror. A call wraps a client_session, action_log or
 * error_log in an envelope string at the back of the queue; the tests unwrap it and compare
 * fields, or in places the raw bytes. The clock is advanced by hand from 1700000000, so times and
 * session ids are fixed numbers. User, device and mirror are shared objects, so a case sets up
 * what it depends on before recording. A record holds the key, session and user known when it is
 * made.
 */
#include "AnalyticsFixture.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/store/Keychain.h"

#include <climits>
#include <thread>

namespace {
// A user saved to the session store and read back, as a sign-in leaves it.
void signIn(const Json& user) {
  // UserService is one shared instance, so the earlier user is removed first; a case that signs in
  // repeatedly would otherwise depend on what the previous pass stored.
  UserService::sharedInstance().removeUserInfo();
  UserService::sharedInstance().saveUserInfo(user);
  UserService::sharedInstance().userInfo();
}
}  // namespace

using analytics_test::AnalyticsTest;
using analytics_test::bytesFromHex;
using analytics_test::envelopeOf;
using analytics_test::hexFromBytes;
using analytics_test::recordOf;

namespace {

// Keeps three outcomes apart: an empty text gives a null Json, valid text gives the parsed object,
// and broken text gives the string "not json". That string equals none of the expected objects, so
// a malformed record fails its comparison instead of ending the test with an exception.
Json extendOf(const action_log& record) {
  if (record.extendinfo().empty()) return nullptr;
  return foundation::parseJson(record.extendinfo()).value_or(Json("not json"));
}

}  // namespace

TEST_F(AnalyticsTest, PageViewBeforeAnySessionOrAddressHasEmptyKeyAndSession) {
  reporter->actionPageView("NewsContentController", "", 1700000000, 1700000005);
  // Stops the test here when nothing was queued, since queue()[0] below would otherwise read past
  // the end.
  ASSERT_EQ(queue().size(), 1u);
  // The worked page view with the app key and the session id set but empty: each is its tag and 0.
  std::string expected = bytesFromHex(
      "12 0f 6d 6f 62 69 6c 65 5f 61 6e 61 6c 79 73 69 73 1a 0a 61 63 74 69 6f 6e 5f 6c 6f 67 22 4b"
      "0a 00 12 06 55 55 49 44 2d 31 1a 00 22 15 4e 65 77 73 43 6f 6e 74 65 6e"
      "74 43 6f 6e 74 72 6f 6c 6c 65 72 2a 00 32 08 70 61 67 65 76 69 65 77 3a 00 40 00 4a 0a 31 37 30"
      "30 30 30 30 30 30 30 52 0a 31 37 30 30 30 30 30 30 30 35 28 00");
  // The pieces of the literal join without a space in places, for instance "4b" and "0a", so the
  // literal itself can't be compared with the helper's output. Turning both sides into bytes and
  // back gives them the same spacing and a readable difference on failure.
  EXPECT_EQ(hexFromBytes(queue()[0]), hexFromBytes(expected));
}

// What reaches the log server for an action with extra keys, signed in and in a session: byte for
// byte the envelope protobuf itself writes around the record, the extra keys as four-space JSON in
// key order. Built here from the literal values, not through the reporter's own helpers.
TEST_F(AnalyticsTest, ContentViewEnvelopeIsByteForByteTheRawRecord) {
  // The order of these steps fixes the expected values: the user is stored before any record, the
  // session id is made at 1700000000, and the clock then moves 7 seconds, so the action ends at
  // 1700000007 while the session id keeps the earlier second.
  signIn(Json{{"userid", "88"}, {"auth", "a"}});
  reporter->connection("", 0, "APPKEY");
  reporter->clientSession("STATKEY");
  clock.advance(7);
  // The null argument leaves no "fromlocal" key in the expected text, and "news" does not appear
  // there either. The flags are written in two ways: is_push and istop as the strings "1" and "0",
  // from_interest and from_relation as the numbers 0 and 1.
  reporter->actionContentView("NewsContentController", "要闻", 1700000001, 11, "标题", 3, 1, "news", true, 30, false,
                              "首页", nullptr, false, true, 2);
  // The session record comes first, so the content view is entry 1.
  ASSERT_EQ(queue().size(), 2u);

  action_log record;
  record.set_appkey("APPKEY");
  record.set_uuid("UUID-1");
  record.set_sessionid("Statictics_UUID-1_1700000000");
  record.set_ctx("NewsContentController");
  record.set_pagename("要闻");
  record.set_action("content_view");
  record.set_extendinfo(
      "{\n"
      "    \"cat_id\": 3,\n"
      "    \"content_id\": 11,\n"
      "    \"content_title\": \"标题\",\n"
      "    \"content_type\": 1,\n"
      "    \"from_interest\": 0,\n"
      "    \"from_relation\": 1,\n"
      "    \"is_push\": \"1\",\n"
      "    \"istop\": \"0\",\n"
      "    \"ppage\": \"首页\",\n"
      "    \"type\": 2,\n"
      "    \"view_time\": 30\n"
      "}");
  record.set_userid(88);
  record.set_datetime("1700000001");
  record.set_enddatetime("1700000007");
  ostrel_common envelope;
  // SerializePartialAsString leaves out protobuf's check for required fields, so the comparison is
  // about the bytes alone. The inner record must be complete before this line, because msgdata
  // takes its serialized form.
  envelope.set_msgdata(record.SerializePartialAsString());
  envelope.set_msgrequest("action_log");
  envelope.set_msgresponse(0);
  envelope.set_msgtype("mobile_analysis");
  EXPECT_EQ(hexFromBytes(queue()[1]), hexFromBytes(envelope.SerializePartialAsString()));

  // The mirror hears the same action with the same texts.
  auto event = services::AnalyticsMirror::shared().events().back();
  EXPECT_EQ(event.eventId, "content_view");
  // The expected object stands in its own parentheses because the preprocessor would otherwise
  // split the macro's arguments at the commas between the braces.
  EXPECT_EQ(event.properties, (Json{{"pagename", "要闻"},
                                    {"extendinfo", record.extendinfo()},
                                    {"ctx", "NewsContentController"},
                                    {"uuid", "UUID-1"},
                                    {"sessionid", "Statictics_UUID-1_1700000000"},
                                    {"userId", "88"},
                                    {"end_datetime", "1700000007"},
                                    {"datetime", "1700000001"}}));
}

TEST_F(AnalyticsTest, RecordsCarryTheKeyAndSessionOnceKnown) {
  reporter->connection("", 0, "APPKEY");  // an empty host connects nowhere, the key is kept
  reporter->clientSession("STATKEY");
  // Moving the clock between the session and the two later records lets the checks tell the times
  // apart: the session is dated 1700000000, the error 1700000003, and the click starts at the time
  // passed in but ends at 1700000003.
  clock.advance(3);
  reporter->actionNavClick("MainViewController", "要闻", 1700000001, "要闻");
  reporter->clientErrLogWithCtx("Ctx", "boom");
  auto q = queue();
  ASSERT_EQ(q.size(), 3u);
  auto session = recordOf<client_session>(q[0]);
  // Two keys are in play: the session record carries the one given to clientSession(), while the
  // action and error records below carry the one given to connection().
  EXPECT_EQ(session.appkey(), "STATKEY");
  EXPECT_EQ(session.sessionid(), "Statictics_UUID-1_1700000000");
  EXPECT_EQ(session.channel(), 1007);
  EXPECT_EQ(session.appversion(), "3.2.0");
  EXPECT_EQ(session.datetime(), "1700000000");
  // IsInitialized() is true when the required fields are all present, which also covers fields
  // that this case does not compare one by one.
  EXPECT_TRUE(session.IsInitialized());

  auto action = recordOf<action_log>(q[1]);
  EXPECT_EQ(action.appkey(), "APPKEY");
  EXPECT_EQ(action.sessionid(), "Statictics_UUID-1_1700000000");
  EXPECT_EQ(action.ctx(), "MainViewController");
  EXPECT_EQ(action.pagename(), "要闻");
  EXPECT_EQ(action.action(), "nav_click");
  EXPECT_EQ(action.datetime(), "1700000001");
  EXPECT_EQ(action.enddatetime(), "1700000003");  // the time of the call
  EXPECT_EQ(extendOf(action), (Json{{"label", "要闻"}}));

  auto error = recordOf<error_log>(q[2]);
  EXPECT_EQ(envelopeOf(q[2]).msgrequest(), "error_log");
  EXPECT_EQ(error.appkey(), "APPKEY");
  EXPECT_EQ(error.errmsg(), "boom");
  EXPECT_EQ(error.datetime(), "1700000003");
  EXPECT_TRUE(error.IsInitialized());
}

// A session id is built from the identifier and the whole second, so two sessions at 1700000000
// get the same id and the one made a second later ends in 1700000001. The mirror notes one report
// strategy per session, three in all, even when the ids are equal.
TEST_F(AnalyticsTest, SessionsInOneSecondShareTheirId) {
  reporter->clientSession("K");
  reporter->clientSession("K");
  clock.advance(1);
  reporter->clientSession("K");
  auto q = queue();
  EXPECT_EQ(recordOf<client_session>(q[0]).sessionid(), recordOf<client_session>(q[1]).sessionid());
  EXPECT_EQ(recordOf<client_session>(q[2]).sessionid(), "Statictics_UUID-1_1700000001");
  EXPECT_EQ(services::AnalyticsMirror::shared().reportStrategiesForTesting(), (std::vector<int>{1, 1, 1}));
}

TEST_F(AnalyticsTest, UserIdOfTheSignedInUser) {
  struct Case {
    std::optional<std::string> userid;
    int32_t expected;
  };
  // The user id is kept as text and sent as a 32-bit number. Leading blanks are skipped and digits
  // count up to the first other character, so "12abc" gives 12 and "abc" gives 0; a value too
  // large, such as "99999999999", stops at INT32_MAX instead of wrapping round. Signed out also
  // gives 0.
  for (const auto& c : std::vector<Case>{{std::nullopt, 0},
                                         {"123", 123},
                                         {"abc", 0},
                                         {"12abc", 12},
                                         {" 42", 42},
                                         {"-1", -1},
                                         {"99999999999", INT32_MAX}}) {
    if (c.userid) {
      signIn(Json{{"userid", *c.userid}, {"auth", "a"}});
    } else
      UserService::sharedInstance().removeUserInfo();
    reporter->clientSession("K");
    // The queue grows by one record per pass, so the newest entry is the one that belongs to this
    // case.
    EXPECT_EQ(recordOf<client_session>(queue().back()).userid(), c.expected) << c.userid.value_or("(signed out)");
  }
  // -1 goes on the wire as a ten-byte varint.
  signIn(Json{{"userid", "-1"}});
  reporter->clientSession("K");
  std::string inner = envelopeOf(queue().back()).msgdata();
  // Protobuf widens a negative int32 to 64 bits before encoding it. At 7 bits per byte that takes
  // ten bytes: nine ff and a final 01, here after the tag 38, which is field 7 as a varint (7 * 8
  // + 0 = 56).
  EXPECT_NE(hexFromBytes(inner).find("38 ff ff ff ff ff ff ff ff ff 01"), std::string::npos);
}

TEST_F(AnalyticsTest, DeviceInformation) {
  device::Device::current().setMachineForTesting("iPhone7,2");
  // The resolution is sent in pixels, as points times scale: 375 * 2 = 750 and 667 * 2 = 1334,
  // joined as "750_1334".
  device::Device::current().setScreenForTesting({375, 667, 2});
  // The location comes from a callback that must be set before the session is recorded. Both
  // numbers are written with six decimals, so 30.5 becomes "30.500000".
  reporter->setLocationSource([] { return StatisticsService::Coordinate{30.5, 114.25}; });
  reporter->clientSession("K");
  auto info = foundation::parseJson(recordOf<client_session>(queue().back()).deviceinfo());
  // Guards the dereference below, which needs a deviceinfo text that parsed.
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, (Json{{"operate_system", "iOS"},
                         {"system_version", "9.3"},
                         {"mobile_model", "iPhone6"},
                         {"mobile_resolution", "750_1334"},
                         {"device_number", "UUID-1"},
                         {"user_gps", "30.500000:114.250000"},
                         {"network_operator", ""},
                         {"network_operator_name", ""},
                         {"network_type", "WIFI"}}));
}

TEST_F(AnalyticsTest, ModelNames) {
  struct Case {
    const char* machine;
    const char* model;
    const char* name;
  };
  // A machine code with a name of its own wins over the model: "iPhone7,2" gives "iPhone6"
  // although the model says "iPhone". "iPhone9,1" has no such name and falls back to the model,
  // and "unknown" with an empty model gives an empty name.
  for (auto c : {Case{"iPhone7,2", "iPhone", "iPhone6"}, Case{"iPhone6,1", "iPhone", "iphone 5s(GSM)"},
                 Case{"x86_64", "iPhone", "iPhone Simulator"}, Case{"iPad2,7", "iPad", "ipad mini (GSM+CDMA)"},
                 Case{"iPod5,1", "iPod touch", "iPod Touch 5G"}, Case{"iPhone9,1", "iPhone", "iPhone"},
                 Case{"unknown", "", ""}}) {
    device::Device::current().setMachineForTesting(c.machine);
    device::Device::current().setModel(c.model);
    EXPECT_EQ(StatisticsService::getDeviceModel(), c.name) << c.machine;
  }
}

TEST_F(AnalyticsTest, NetworkTypes) {
  auto& device = device::Device::current();
  struct Case {
    int code;
    const char* text;
  };
  // Codes 4 and -1 have no text and must give an empty string, not that of a neighbouring code; 4
  // lies between two codes that do have one.
  for (auto c :
       {Case{0, "无网络"}, Case{1, "2G"}, Case{2, "3G"}, Case{3, "4G"}, Case{5, "WIFI"}, Case{4, ""}, Case{-1, ""}}) {
    device.setNetworkTypeCodeForTesting(c.code);
    EXPECT_EQ(StatisticsService::getNetWorkStates(), c.text) << c.code;
  }
  // The loop ends on code -1, whose text is empty anyway. Setting 5 again makes the next check
  // depend on the missing data network item alone, as 5 would otherwise read "WIFI".
  device.setNetworkTypeCodeForTesting(5);
  device.setHasDataNetworkItemForTesting(false);
  EXPECT_EQ(StatisticsService::getNetWorkStates(), "");
}

TEST_F(AnalyticsTest, JsonText) {
  // Null and an empty object both become an empty text, not "null" or "{}". That is what
  // extendOf() relies on when it reads an empty extendinfo as no extra keys.
  EXPECT_EQ(StatisticsService::getJsonWithDic(nullptr), "");
  EXPECT_EQ(StatisticsService::getJsonWithDic(Json::object()), "");
  std::string text = StatisticsService::getJsonWithDic(Json{{"a", 1}, {"b", "二"}});
  EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed
  EXPECT_EQ(foundation::parseJson(text).value_or(Json("not json")), (Json{{"a", 1}, {"b", "二"}}));
}

TEST_F(AnalyticsTest, ActionsAndTheirExtraKeys) {
  // A null argument stands for a value the caller does not have, and its key is left out. An empty
  // string or a zero is a value and stays, as "others" in the slide click and "video_length" in
  // the second video case show.
  const Json none = nullptr;
  // Puts the time of the call apart from the start times passed in, so the enddatetime check in
  // the loop can't be met by an argument copied to the wrong field.
  clock.advance(10);  // now 1700000010
  struct Case {
    std::function<void()> record;
    const char* action;
    Json extend;
  };
  // The rows only hold the calls; they run one at a time in the loop below. Values keep the type
  // they were passed with, so a cat_id given as "3" stays a string, while the 3 in the first video
  // case stays a number.
  std::vector<Case> cases = {
      {[&] { reporter->actionFirstStart("C", "App", "ad1", 9, 1700000002); }, "frist_start",
       Json{{"adid", "ad1"}, {"pid", 9}}},
      {[&] { reporter->actionStart("C", "广告页", 1700000002, "ad1", none, "开屏"); }, "start",
       Json{{"adid", "ad1"}, {"name", "开屏"}}},
      {[&] {
         reporter->actionContentView("C", "p", 1700000002, 11, "标题", "3", 1, "news", true, 5, false, "2", none, true,
                                     false, 2);
       },
       "content_view",
       Json{{"content_id", 11},
            {"content_title", "标题"},
            {"cat_id", "3"},
            {"content_type", 1},
            {"is_push", "1"},
            {"view_time", 5},
            {"istop", "0"},
            {"ppage", "2"},
            {"from_interest", 1},
            {"from_relation", 0},
            {"type", 2}}},
      {[&] {
         // With null for title, category, content type and previous page, those four keys vanish,
         // while the flags and the zero view time stay. The last argument, 4, yields no "type" key
         // here, though the 2 in the case before does.
         reporter->actionContentView("C", "p", 1700000002, 11, none, none, none, "news", false, 0, true, none, "local",
                                     false, true, 4);
       },
       "content_view",
       Json{{"content_id", 11},
            {"is_push", "0"},
            {"view_time", 0},
            {"istop", "1"},
            {"fromlocal", "local"},
            {"from_interest", 0},
            {"from_relation", 1}}},
      {[&] {
         // A true last argument is written as with_video 1; the next case passes false and expects
         // no such key.
         reporter->actionVideoPlay("C", "p", 1700000002, 7, "v", 3, 100, 2, 1700000003, 1700000009, none, none, true);
       },
       "video_play",
       Json{{"video_id", 7},
            {"video_title", "v"},
            {"cat_id", 3},
            {"video_length", 100},
            {"loading_length", 2},
            {"start_time", 1700000003},
            {"end_time", 1700000009},
            {"with_video", 1}}},
      {[&] { reporter->actionVideoPlay("C", "p", 1, none, none, none, 0, 0, 0, 0, "1", "0", false); }, "video_play",
       Json{{"ppage", "1"},
            {"fromlocal", "0"},
            {"video_length", 0},
            {"loading_length", 0},
            {"start_time", 0},
            {"end_time", 0}}},
      {[&] { reporter->actionLiveCast("C", "p", 1, "audio", "12", "频道", 0, 1, 2, 3, none, none); }, "live_cast",
       Json{{"cast_type", "audio"},
            {"cast_channel_id", "12"},
            {"cast_channel", "频道"},
            {"video_length", 0},
            {"loading_length", 1},
            {"start_time", 2},
            {"end_time", 3}}},
      {[&] { reporter->actionReliveCast("C", "p", 1, "频道", "2026-01-01", "节目", 4, 5, 6, 7, "p2", "l"); },
       "relive_cast",
       Json{{"cast_channel", "频道"},
            {"cast_datetime", "2026-01-01"},
            {"cast_title", "节目"},
            {"video_length", 4},
            {"loading_length", 5},
            {"start_time", 6},
            {"end_time", 7},
            {"ppage", "p2"},
            {"fromlocal", "l"}}},
      {[&] { reporter->actionShake("C", "p", 1, 1700000004, "5", "gift"); }, "shake",
       Json{{"shake_channel", "5"}, {"shake_gift", "gift"}, {"shake_time", 1700000004}}},
      {[&] { reporter->actionBtnClick("C", "p", 1, "签到"); }, "btn_click", Json{{"label", "签到"}}},
      {[&] { reporter->actionSlideClick("C", "p", 1, "首页", "2", ""); }, "slide_click",
       Json{{"local", "首页"}, {"listnumber", "2"}, {"others", ""}}},
      {[&] { reporter->actionLogin("C", "p", 1, "登录成功"); }, "login", Json{{"result", "登录成功"}}},
      {[&] { reporter->actionSearch("C", "p", 1, "天气"); }, "search", Json{{"keyword", "天气"}}},
      {[&] { reporter->actionGameExchange("C", "p", 1, "ok"); }, "game_exchange", Json{{"result", "ok"}}},
      {[&] { reporter->actionContentShare("C", "分享", 1, "info"); }, "content_share", Json{{"info", "info"}}},
      {[&] { reporter->actionAdClick("C", "p", 1, "a", "b", "c", "d"); }, "ad_click",
       Json{{"adid", "a"}, {"pid", "b"}, {"ppage", "c"}, {"others", "d"}}},
      {[&] { reporter->actionSearch("C", "p", 1, none); }, "search", nullptr},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].record();
    // Read after the call, since lastAction() returns the newest action in the queue. The row
    // index is printed with a failure because several rows share an action name.
    auto record = lastAction();
    EXPECT_EQ(record.action(), cases[i].action) << i;
    EXPECT_EQ(extendOf(record), cases[i].extend) << i;
    EXPECT_EQ(record.enddatetime(), "1700000010") << i;
  }
}

TEST_F(AnalyticsTest, ShareActionsBySourceAndPlatform) {
  struct Case {
    int32_t source;
    int32_t shareType;
    const char* action;
    const char* from;
  };
  // The source selects the action and the share type selects "from", independently of each other:
  // source 5 with type 1 has an empty action but still says "weibo", and source 4 with type 0 has
  // its action but no "from". Unknown values on either side do not stop the record from being
  // queued.
  for (auto c : {Case{1, 1, "content_view_share", "weibo"}, Case{2, 2, "live_cast_share", "singlemessage"},
                 Case{3, 3, "relive_cast_share", "timeline"}, Case{4, 0, "video_play_share", nullptr},
                 Case{0, 4, "", nullptr}, Case{5, 1, "", "weibo"}}) {
    reporter->actionShare("ShareService", "分享", 1, 11, "标题", 3, 1, "news", false, 0, false, nullptr, nullptr, false,
                          false, c.source, c.shareType);
    auto record = lastAction();
    EXPECT_EQ(record.action(), c.action) << c.source;
    Json extend = extendOf(record);
    EXPECT_FALSE(extend.contains("type"));
    EXPECT_FALSE(extend.contains("switch_type"));
    EXPECT_EQ(extend["content_title"], "标题");
    // A null `from` in the table means that the key must be absent, which differs from a key
    // present with an empty value.
    if (c.from)
      EXPECT_EQ(extend["from"], c.from) << c.shareType;
    else
      EXPECT_FALSE(extend.contains("from")) << c.shareType;
    // An unknown source is still mirrored, under the empty event id.
    EXPECT_EQ(services::AnalyticsMirror::shared().events().back().eventId, c.action);
  }
}

TEST_F(AnalyticsTest, PageViewKeepsTheCallersEndTimeAndHasNoExtraKeys) {
  // The clock stands at 1700000100, later than the end time of 1700000050 passed in, so the record
  // and the mirror must show different end times.
  clock.advance(100);
  reporter->actionPageView("BaseViewController", "", 1700000001, 1700000050);
  auto record = lastAction();
  EXPECT_EQ(record.extendinfo(), "");
  // The field is set although its text is empty, so it still goes on the wire as a tag and a zero
  // length; an empty value alone would not prove that.
  EXPECT_TRUE(record.has_extendinfo());
  EXPECT_EQ(record.datetime(), "1700000001");
  EXPECT_EQ(record.enddatetime(), "1700000050");
  // The mirror's end time is the time of the call all the same.
  auto event = services::AnalyticsMirror::shared().events().back();
  EXPECT_EQ(event.properties["end_datetime"], "1700000100");
  EXPECT_EQ(event.properties["datetime"], "1700000001");
}

TEST_F(AnalyticsTest, MirrorStartsOnceWithTheEditionKeyAndGetsEveryAction) {
  auto& mirror = services::AnalyticsMirror::shared();
  // Needs a mirror that has not been started yet. As it is one shared object, a start left over
  // from another case would show up here.
  EXPECT_TRUE(mirror.startedAppKeysForTesting().empty());
  reporter->actionNavClick("C", "p", 1, "x");  // before any session: no session id property
  auto first = mirror.events().back();
  EXPECT_EQ(first.eventId, "nav_click");
  EXPECT_FALSE(first.properties.contains("sessionid"));
  // Signed out, the mirror gets the number 0 as userId; for a signed-in user it gets the stored
  // text, "88" further down.
  EXPECT_EQ(first.properties["userId"], 0);

  // Two connections with different keys start the mirror once, with neither "A" nor "B", while the
  // reporter's own key follows the latest call.
  reporter->connection("", 0, "A");
  reporter->connection("", 0, "B");
  EXPECT_EQ(mirror.startedAppKeysForTesting(), (std::vector<std::string>{"IR4JDU9WSF7L"}));  // the city edition's key
  EXPECT_TRUE(reporter->isConfigedMta());
  EXPECT_EQ(reporter->APPKEY(), "B");

  signIn(Json{{"userid", "88"}});
  reporter->clientSession("K");
  reporter->actionBtnClick("C", "页", 1700000000, "y");
  auto event = mirror.events().back();
  EXPECT_EQ(event.eventId, "btn_click");
  // The extra keys are compared with the text in the queued record, so the mirror and the log
  // server must be given the same string.
  EXPECT_EQ(event.properties, (Json{{"pagename", "页"},
                                    {"extendinfo", lastAction().extendinfo()},
                                    {"ctx", "C"},
                                    {"uuid", "UUID-1"},
                                    {"sessionid", "Statictics_UUID-1_1700000000"},
                                    {"userId", "88"},
                                    {"end_datetime", "1700000000"},
                                    {"datetime", "1700000000"}}));
  // Sessions and errors are not mirrored.
  size_t events = mirror.events().size();
  reporter->clientErrLogWithCtx("C", "e");
  EXPECT_EQ(mirror.events().size(), events);
}

// A long run reports every tap to the mirror: it keeps the recent window only, oldest first, and
// counts the rest.
TEST_F(AnalyticsTest, MirrorKeepsARecentWindowOfALongRun) {
  auto& mirror = services::AnalyticsMirror::shared();
  const size_t kept = services::AnalyticsMirror::kEventsKept;
  // The 3 over a multiple makes the window begin somewhere other than at a full round. With a
  // window of 100, for example, 403 taps are sent, the oldest one kept is 303 and the newest is
  // 402.
  const size_t sent = kept * 4 + 3;
  for (size_t i = 0; i < sent; ++i) reporter->actionBtnClick("C", "页" + std::to_string(i), 1700000000, "");
  // The total covers dropped events too, and it must have started at zero for this case.
  EXPECT_EQ(mirror.eventCountForTesting(), sent);
  const auto events = mirror.events();
  ASSERT_EQ(events.size(), kept);
  EXPECT_EQ(events.front().properties["pagename"], "页" + std::to_string(sent - kept));
  EXPECT_EQ(events.back().properties["pagename"], "页" + std::to_string(sent - 1));
}

TEST_F(AnalyticsTest, ActionLogLine) {
  foundation::log::ScopedCapture capture;
  reporter->actionPageView("C", "", 1, 2);
  reporter->actionContentView("C", "p", 1, 11, "标题", 3, 1, "news", false, 0, false, nullptr, nullptr, false, false,
                              0);
  // The line names the content title, not the page name "p", and a page view, which has no title,
  // prints "(null)". The number at the end goes from 1 to 2 over the two actions.
  EXPECT_TRUE(capture.contains("clientActionLogWithCtx:(null)  1"));
  EXPECT_TRUE(capture.contains("clientActionLogWithCtx:标题  2"));
}

#ifndef NDEBUG
// The reporter keeps its queue without a lock because only the main thread touches it; a debug
// build stops a worker that tries.
TEST(StatisticsServiceDeathTest, ARecordFromAWorkerThreadStops) {
  // The statement under test starts a thread. The "threadsafe" style runs the test program afresh
  // for the child process instead of going on from a plain fork, which is unreliable once threads
  // exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child builds its own clock, loop and reporter, as this is a plain TEST without the
  // fixture. If the worker were let through, join() would return, the block would end normally and
  // EXPECT_DEATH would fail.
  EXPECT_DEATH(
      {
        foundation::ManualClock clock;
        foundation::RunLoop loop(clock);
        StatisticsService reporter(foundation::LazyService<UserService>(&UserService::sharedInstance),
                                   foundation::LazyService<ConfigService>(&ConfigService::sharedInstance));
        std::thread worker([&] { reporter.actionNavClick("C", "p", 1, "x"); });
        worker.join();
      },
      "must run on the main thread");
}
#endif

// Without an override the records carry this installation's own identifier, the one kept in the
// keychain, in `uuid`, in the session id and in the device information.
TEST_F(AnalyticsTest, RecordsCarryTheInstallationsIdentifier) {
  device::Device::current().setVendorIdentifierForTesting("");  // no override: the keychain's
  reporter->clientSession("K");
  reporter->actionNavClick("C", "p", 1, "x");
  // Looked up after the records are made, so the entry is found even if making them is what first
  // stored it.
  const auto kept =
      store::Keychain::shared().password(device::Device::kIdentifierService, device::Device::kIdentifierAccount);
  ASSERT_TRUE(kept.has_value());
  auto session = recordOf<client_session>(queue()[0]);
  EXPECT_EQ(session.uuid(), *kept);
  // The identifier is also part of the session id, so both must come from the same source for
  // records of one installation to match.
  EXPECT_EQ(session.sessionid(), "Statictics_" + *kept + "_1700000000");
  EXPECT_EQ(foundation::parseJson(session.deviceinfo())->at("device_number"), *kept);
  EXPECT_EQ(lastAction().uuid(), *kept);
}
