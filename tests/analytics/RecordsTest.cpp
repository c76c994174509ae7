#include "AnalyticsFixture.h"

#include "Common.pb.h"
#include "NorviApp.pb.h"

using analytics_test::bytesFromHex;
using analytics_test::hexFromBytes;

namespace {

// A page view as the reporter writes it, from known inputs: every field set, in field order.
std::string pageViewRecord(const std::string& session) {
  action_log record;
  record.set_appkey("APPKEY");
  record.set_uuid("UUID-1");
  record.set_sessionid(session);
  record.set_ctx("NewsContentController");
  record.set_pagename("");
  record.set_action("pageview");
  record.set_extendinfo("");
  record.set_userid(0);
  record.set_datetime("1700000000");
  record.set_enddatetime("1700000005");
  return record.SerializePartialAsString();
}

std::string wrap(const std::string& name, const std::string& inner) {
  ostrel_common envelope;
  envelope.set_msgdata(inner);
  envelope.set_msgrequest(name);
  envelope.set_msgresponse(0);
  envelope.set_msgtype("mobile_analysis");
  return envelope.SerializePartialAsString();
}

}  // namespace

TEST(AnalyticsRecords, PageViewEnvelopeHasTheExactLayout) {
  std::string expected = bytesFromHex(
      "12 0f 6d 6f 62 69 6c 65 5f 61 6e 61 6c 79 73 69 73 1a 0a 61 63 74 69 6f 6e 5f 6c 6f 67 22 53"
      "0a 06 41 50 50 4b 45 59 12 06 55 55 49 44 2d 31 1a 02 53 31 22 15 4e 65 77 73 43 6f 6e 74 65 6e"
      "74 43 6f 6e 74 72 6f 6c 6c 65 72 2a 00 32 08 70 61 67 65 76 69 65 77 3a 00 40 00 4a 0a 31 37 30"
      "30 30 30 30 30 30 30 52 0a 31 37 30 30 30 30 30 30 30 35 28 00");
  std::string bytes = wrap("action_log", pageViewRecord("S1"));
  EXPECT_EQ(bytes.size(), 116u);
  EXPECT_EQ(hexFromBytes(bytes), hexFromBytes(expected));
}

TEST(AnalyticsRecords, EnvelopeHeadsByRecordName) {
  struct Case {
    const char* name;
    unsigned char length;
  };
  for (auto c : {Case{"client_session", 14}, Case{"action_log", 10}, Case{"error_log", 9}}) {
    std::string bytes = wrap(c.name, "inner");
    std::string head = bytesFromHex("12 0f") + "mobile_analysis" + "\x1a" + std::string(1, char(c.length)) + c.name;
    EXPECT_EQ(bytes.substr(0, head.size()), head) << c.name;
    EXPECT_EQ(bytes.substr(head.size()), std::string("\x22\x05inner\x28\x00", 9)) << c.name;
  }
  // A long inner record takes a two-byte length.
  std::string inner(300, 'x');
  std::string bytes = wrap("action_log", inner);
  EXPECT_EQ(hexFromBytes(bytes.substr(29, 3)), "22 ac 02");
}

TEST(AnalyticsRecords, NegativeUserIdIsATenByteVarint) {
  client_session record;
  record.set_userid(-1);
  EXPECT_EQ(hexFromBytes(record.SerializePartialAsString()), "38 ff ff ff ff ff ff ff ff ff 01");
}

TEST(AnalyticsRecords, SetEmptyTextIsWrittenAndUnsetIsNot) {
  action_log record;
  EXPECT_EQ(record.SerializePartialAsString(), "");
  record.set_sessionid("");
  EXPECT_TRUE(record.has_sessionid());
  EXPECT_EQ(hexFromBytes(record.SerializePartialAsString()), "1a 00");
  record.clear_sessionid();
  EXPECT_FALSE(record.has_sessionid());
  EXPECT_EQ(record.SerializePartialAsString(), "");
  EXPECT_FALSE(record.IsInitialized());
  // The end time is optional: without it the record is still complete.
  action_log full;
  full.ParsePartialFromString(pageViewRecord("S1"));
  full.clear_enddatetime();
  EXPECT_TRUE(full.IsInitialized());
}

TEST(AnalyticsRecords, UnknownFieldsSurviveParsingAndGoLast) {
  // Field 11 is not in the schema; it comes back after the known fields.
  std::string input = bytesFromHex("5a 02 68 69 0a 01 4b");
  action_log record;
  ASSERT_TRUE(record.ParsePartialFromString(input));
  EXPECT_EQ(record.appkey(), "K");
  EXPECT_EQ(hexFromBytes(record.SerializePartialAsString()), "0a 01 4b 5a 02 68 69");
}

TEST(AnalyticsRecords, CommonWritesTheSameBytesAsTheEnvelope) {
  common general;
  general.set_msgtype("mobile_analysis");
  general.set_msgrequest("action_log");
  general.set_msgdata(std::string("\x00\x01", 2));
  general.set_msgresponse(0);
  EXPECT_EQ(general.SerializePartialAsString(), wrap("action_log", std::string("\x00\x01", 2)));
}

TEST(AnalyticsRecords, NestedClientInfoVectors) {
  client_shake shake;
  shake.set_shakechannel(5);
  EXPECT_EQ(hexFromBytes(shake.SerializePartialAsString()), "10 05");
  EXPECT_TRUE(shake.IsInitialized());
  shake.mutable_clientinfo();
  EXPECT_EQ(hexFromBytes(shake.SerializePartialAsString()), "10 05 1a 00");

  norvi_app_event event;
  event.set_clicklabel("abc");
  event.mutable_clientinfo();
  EXPECT_EQ(hexFromBytes(event.SerializePartialAsString()), "12 03 61 62 63 22 00");
  event.mutable_clientinfo()->set_appversion("1");
  EXPECT_EQ(hexFromBytes(event.SerializePartialAsString()), "12 03 61 62 63 22 03 0a 01 31");

  norvi_app_info empty;
  EXPECT_EQ(empty.SerializePartialAsString(), "");
  EXPECT_TRUE(empty.IsInitialized());
}

TEST(AnalyticsRecords, CompletenessAsksOnlyTheClientInfoFlag) {
  conten_view view;
  view.set_contentid(1);
  view.set_contenttitle("t");
  view.set_catid(2);
  view.set_contenttype(3);
  view.set_switchtype("s");
  view.set_ispush(0);
  view.set_viewtime("v");
  EXPECT_FALSE(view.IsInitialized());  // clientInfo is required
  view.mutable_clientinfo();
  EXPECT_TRUE(view.IsInitialized());  // userid is optional
  EXPECT_EQ(
      hexFromBytes(view.SerializePartialAsString()).substr(hexFromBytes(view.SerializePartialAsString()).size() - 5),
      "4a 00");

  shake_game game;
  game.set_shaketime("t");
  game.set_shakechannel(1);
  game.set_prizetype(2);
  game.set_prizegoodsid(3);
  game.set_prizegoodsnum(4);
  EXPECT_TRUE(game.IsInitialized());  // playerIp and clientInfo are optional here

  shake_exchange exchange;
  exchange.set_exchangetime("t");
  exchange.set_exchangeprizetype(1);
  exchange.set_exchangeprizenum(2);
  exchange.set_spendnum(3);
  EXPECT_FALSE(exchange.IsInitialized());
}

TEST(AnalyticsRecords, RepeatedClientInfoMergesFieldByField) {
  norvi_app_info first;
  first.set_appversion("1.0");
  first.set_userid("7");
  norvi_app_info second;
  second.set_userid("8");
  std::string input = "\x22" + std::string(1, char(first.ByteSizeLong())) + first.SerializeAsString() + "\x22" +
                      std::string(1, char(second.ByteSizeLong())) + second.SerializeAsString();
  norvi_app_event event;
  ASSERT_TRUE(event.ParsePartialFromString(input));
  EXPECT_EQ(event.clientinfo().appversion(), "1.0");
  EXPECT_EQ(event.clientinfo().userid(), "8");
}

TEST(AnalyticsRecords, EmptyClientInfoDiffersFromNone) {
  live_cast a, b;
  a.set_casttype("tv");
  b.set_casttype("tv");
  b.mutable_clientinfo();
  EXPECT_EQ(a.clientinfo().appversion(), b.clientinfo().appversion());
  EXPECT_TRUE(b.has_clientinfo());
  EXPECT_NE(a.SerializePartialAsString(), b.SerializePartialAsString());
  EXPECT_EQ(b.SerializePartialAsString().size(), a.SerializePartialAsString().size() + 2);
  // A cleared field reads as the default instance again.
  b.clear_clientinfo();
  EXPECT_FALSE(b.has_clientinfo());
  EXPECT_EQ(a.SerializePartialAsString(), b.SerializePartialAsString());
}

TEST(AnalyticsRecords, FieldNumbersAndTypesOfTheFurtherSchemas) {
  // One value per field; the bytes show each field's number and wire type.
  relive_cast relive;
  relive.set_castchannel("a");
  relive.set_castdatetime("b");
  relive.set_casttitle("c");
  relive.set_starttime("d");
  relive.set_endtime("e");
  relive.set_userid(-2);
  relive.mutable_clientinfo()->set_phonenumber("p");
  EXPECT_EQ(hexFromBytes(relive.SerializeAsString()),
            "0a 01 61 12 01 62 1a 01 63 22 01 64 2a 01 65 30 fe ff ff ff ff ff ff ff ff 01 3a 03 4a 01 70");

  video_play_time video;
  video.set_videoid(1);
  video.set_videotitle("t");
  video.set_catid(2);
  video.set_starttime("s");
  video.set_endtime("e");
  video.set_userid(3);
  video.mutable_clientinfo()->set_usergps("g");
  EXPECT_EQ(hexFromBytes(video.SerializeAsString()), "08 01 12 01 74 18 02 22 01 73 2a 01 65 30 03 3a 03 3a 01 67");

  norvi_app_action action;
  action.set_userip("i");
  action.set_actiontime("t");
  action.set_onlytag("o");
  action.mutable_clientinfo()->set_devicenumber("d");
  EXPECT_EQ(hexFromBytes(action.SerializeAsString()), "0a 01 69 12 01 74 1a 01 6f 22 03 32 01 64");

  shake_exchange exchange;
  exchange.set_exchangeip("x");
  exchange.set_mobile("m");
  exchange.mutable_clientinfo()->set_mobileresolution("r");
  EXPECT_EQ(hexFromBytes(exchange.SerializePartialAsString()), "2a 01 78 32 01 6d 3a 03 2a 01 72");
}
