// The live and schedule records built from server dictionaries, and the one clock rule of the
// schedule screens.
#include "lib/DataCenter/models/media/BillcontentModel.h"
#include "lib/DataCenter/models/media/LiveModel.h"
#include "lib/DataCenter/models/media/PlaybillModel.h"
#include "lib/DataCenter/models/media/ReplayModel.h"
#include "lib/DataCenter/models/media/SeriesModel.h"
#include "lib/DataCenter/models/media/TVProgramModel.h"
#include "view/media/ProgrammeClock.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace live_records_test {

// Takes a C string, so text put together with std::string is passed through c_str(); the temporary
// lives until the full expression ends, which is long enough for the parse.
Json parse(const char* text) { return Json::parse(text); }

// Mixes numbers, texts, nulls and an unknown key in one reply to pin down how each field is read.
// Text fields accept numbers, number fields accept decimal text, and the unknown key does no harm.
TEST(LiveModelRecord, TelevisionChannelFromReply) {
  auto channel = BaseModel::make<LiveModel>(parse(R"({
    "id": 901, "catid": "12", "title": "新闻综合频道", "description": null, "ios_url": "http://h/live/1.m3u8?k=1",
    "playbillid": 7, "timeout": "3600", "tvorfm": "tv", "a_new_server_field": {"x": 1},
    "billcontent": [
      {"title": "早间新闻", "start_time": 1000, "end_time": "1999", "start_time_str": "06:00"},
      "not a programme",
      {"title": "午间新闻", "start_time": "2000", "end_time": 2999, "start_time_str": null, "end_time_str": 1230}
    ]})"));
  EXPECT_EQ(channel->id, "901");  // a number in a text field becomes its decimal text
  EXPECT_EQ(channel->catid, "12");
  EXPECT_EQ(channel->title, "新闻综合频道");
  // A null leaves the optional without a value, which differs from holding an empty text.
  EXPECT_FALSE(channel->description.has_value());
  EXPECT_EQ(channel->playbillid, "7");
  EXPECT_EQ(channel->timeout, 3600);
  // The string in the middle is dropped, so three entries give two records and index 1 is the
  // third entry of the reply.
  ASSERT_EQ(channel->billcontent.size(), 2u);
  EXPECT_EQ(channel->billcontent[0]->title, "早间新闻");
  EXPECT_EQ(channel->billcontent[0]->start_time, 1000);
  EXPECT_EQ(channel->billcontent[0]->end_time, 1999);
  EXPECT_EQ(channel->billcontent[1]->start_time, 2000);
  EXPECT_EQ(channel->billcontent[1]->end_time, 2999);
  EXPECT_FALSE(channel->billcontent[1]->start_time_str.has_value());
  EXPECT_EQ(channel->billcontent[1]->end_time_str, "1230");
  // The reply has no "programe" key, yet the field is an empty array and not null, so code that
  // walks it needs no special case.
  EXPECT_TRUE(channel->programe.is_array());
  EXPECT_EQ(channel->programeDayCount(), 0);
}

// Null, a dictionary, a text, a number and a truly empty array must all behave alike, in the
// channel, in the playbill day and in the catalogue entry.
TEST(LiveModelRecord, ListsThatAreNotArraysCountAsEmpty) {
  for (const char* value : {"null", "{}", "\"text\"", "12", "[]"}) {
    auto channel = BaseModel::make<LiveModel>(
        parse((std::string(R"({"billcontent": )") + value + R"(, "programe": )" + value + "}").c_str()));
    EXPECT_TRUE(channel->billcontent.empty()) << value;
    EXPECT_TRUE(channel->programe.is_array()) << value;
    EXPECT_EQ(channel->programeDayCount(), 0) << value;
    EXPECT_FALSE(channel->hasReplayableSchedule()) << value;
    EXPECT_EQ(channel->currentBillcontentAt(1500), nullptr) << value;
    // Asking for day 0 of an empty schedule must answer null, not index into it.
    EXPECT_EQ(channel->programmeAt(0, 0), nullptr) << value;

    auto day = BaseModel::make<PlaybillModel>(parse((std::string(R"({"billcontent": )") + value + "}").c_str()));
    EXPECT_TRUE(day->billcontent.empty()) << value;
    auto entry = BaseModel::make<TVProgramModel>(parse((std::string(R"({"itv_other": )") + value + "}").c_str()));
    EXPECT_TRUE(entry->itv_other.empty()) << value;
    EXPECT_FALSE(entry->liveTimeStr().has_value()) << value;
  }
}

// The windows overlap on purpose. Second 200 belongs to A and B, and 250 to 300 belongs to B and
// C; the earlier entry in the list wins.
TEST(LiveModelRecord, CurrentProgrammeIsTheFirstWhoseWindowHoldsNowBothEndsIncluded) {
  auto channel = BaseModel::make<LiveModel>(parse(R"({"billcontent": [
      {"title": "A", "start_time": 100, "end_time": 200},
      {"title": "B", "start_time": 200, "end_time": 300},
      {"title": "C", "start_time": 250, "end_time": 400}]})"));
  struct Case {
    int64_t now;
    const char* title;  // nullptr: none
  };
  // Traced through the windows: 200 is still A because A's end counts, 201 is B, 260 lies in both
  // B and C and gives B, and 301 is past B's end and gives C. 99 and 401 fall outside all three.
  for (auto c : std::initializer_list<Case>{{99, nullptr},
                                            {100, "A"},
                                            {150, "A"},
                                            {200, "A"},
                                            {201, "B"},
                                            {260, "B"},
                                            {301, "C"},
                                            {400, "C"},
                                            {401, nullptr}}) {
    auto current = channel->currentBillcontentAt(c.now);
    if (!c.title) {
      EXPECT_EQ(current, nullptr) << c.now;
    } else {
      // Stops the test before the title is read through a null pointer.
      ASSERT_NE(current, nullptr) << c.now;
      EXPECT_EQ(current->title, c.title) << c.now;
    }
  }
}

// Unlike billcontent, the radio schedule is kept as raw JSON. Malformed entries keep their place,
// so callers must go through the checked accessors instead of indexing directly.
TEST(LiveModelRecord, StationScheduleStaysDictionariesAndIndexesAreChecked) {
  auto station = BaseModel::make<LiveModel>(parse(R"({
    "fc_id": 3, "fc_name": "交通广播", "fc_ios_liveurl": "http://h/fm/3.m3u8",
    "programe": [
      {"week": "周一", "playdate": "05-04"},
      "junk",
      {"week": "周二", "playdate": "05-05", "content": {"not": "an array"}},
      {"week": "周三", "playdate": "05-06", "content": [
         {"program_name": "早安", "host_name": "小雨", "starttime": "1000", "endtime": 1999},
         7,
         {"program_name": null, "starttime": 2000.0, "endtime": "x"}]}]})"));
  EXPECT_EQ(station->fc_id, "3");
  // All four entries count as days, including "junk". Dropping it would move the later days to
  // other indexes.
  EXPECT_EQ(station->programeDayCount(), 4);
  EXPECT_TRUE(station->hasReplayableSchedule());
  EXPECT_TRUE(station->programeContent(0).empty());  // a day without content has no programmes
  EXPECT_TRUE(station->programeContent(1).empty());
  // A dictionary under "content" is treated like a missing list.
  EXPECT_TRUE(station->programeContent(2).empty());
  // The stray 7 is counted too, which keeps the third programme at index 2.
  EXPECT_EQ(station->programeContent(3).size(), 3u);
  // The day exists by count but is not a dictionary, so the accessor answers null.
  EXPECT_EQ(station->programeDay(1), nullptr);

  const Json* first = station->programmeAt(3, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(LiveModel::programmeText(*first, "program_name"), "早安");
  EXPECT_EQ(LiveModel::programmeStart(*first), 1000);
  EXPECT_EQ(LiveModel::programmeEnd(*first), 1999);
  EXPECT_EQ(station->programmeAt(3, 1), nullptr);  // not a dictionary
  const Json* third = station->programmeAt(3, 2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(LiveModel::programmeText(*third, "program_name"), "");
  // A start written as 2000.0 reads as the whole number 2000.
  EXPECT_EQ(LiveModel::programmeStart(*third), 2000);
  // Text that is not a number reads as 0 instead of failing.
  EXPECT_EQ(LiveModel::programmeEnd(*third), 0);
  // The pairs are a day below the range, a day past the end, a programme past the end, a programme
  // below the range, and the first programme of a day that has no content.
  for (auto [d, p] : std::initializer_list<std::pair<int64_t, int64_t>>{{-1, 0}, {4, 0}, {3, 3}, {3, -1}, {0, 0}})
    EXPECT_EQ(station->programmeAt(d, p), nullptr) << d << "," << p;
}

// Building from a list that is kept and from one that may be used up must give equal records. The
// sample holds a full station, a string, a station with a wrongly shaped schedule, and one with no
// lists.
TEST(LiveModelRecord, TakingAListOverGivesTheSameRecords) {
  const Json list = parse(R"([
    {"fc_id": 3, "fc_name": "交通广播", "programe": [{"week": "周三", "content": [{"program_name": "早安", "starttime": "1"}]}]},
    "junk",
    {"fc_id": "4", "programe": {"not": "an array"}, "billcontent": [{"title": "A", "start_time": 1, "end_time": 2}]},
    {"fc_id": "5"}])");
  auto copied = modelsFromArray<LiveModel>(list);
  // The argument is a temporary copy, so the builder is free to move pieces out of it while `list`
  // stays whole.
  auto taken = modelsFromArray<LiveModel>(Json(list));
  // Three of the four entries survive, since the string is skipped. Both sizes are checked first
  // because the loop indexes both results.
  ASSERT_EQ(taken.size(), 3u);
  ASSERT_EQ(copied.size(), taken.size());
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i]->fc_id, copied[i]->fc_id) << i;
    EXPECT_EQ(taken[i]->fc_name, copied[i]->fc_name) << i;
    EXPECT_EQ(taken[i]->programe, copied[i]->programe) << i;
    EXPECT_EQ(taken[i]->billcontent.size(), copied[i]->billcontent.size()) << i;
  }
  // Equality alone would also hold if both results had lost their data, so the actual contents are
  // checked as well.
  EXPECT_EQ(LiveModel::programmeText(*taken[0]->programmeAt(0, 0), "program_name"), "早安");
  // The dictionary under "programe" has been replaced by an empty array.
  EXPECT_EQ(taken[1]->programe, Json::array());
  EXPECT_EQ(taken[1]->billcontent.at(0)->title, "A");
}

// Two addresses that differ only after the question mark name the same stream, so a changed query
// does not count as a new one.
TEST(LiveModelRecord, StreamIdentityIsTheAddressBeforeTheQuery) {
  EXPECT_TRUE(LiveModel::isSameStream("http://h/a.m3u8?t=1", "http://h/a.m3u8?t=2&x"));
  EXPECT_TRUE(LiveModel::isSameStream("http://h/a.m3u8", "http://h/a.m3u8?t=2"));
  EXPECT_FALSE(LiveModel::isSameStream("http://h/a.m3u8", "http://h/b.m3u8"));
  EXPECT_EQ(LiveModel::streamIdentity("http://h/a?b?c"), "http://h/a");
}

// Identifiers and names may repeat in a list, and the later station wins. The second one's numeric
// 2 has become "2" on reading, so it matches the same search as the third.
TEST(LiveModelRecord, StationLookupTakesTheLastMatch) {
  std::vector<std::shared_ptr<LiveModel>> stations;
  for (const char* text : {R"({"fc_id": "1", "fc_name": "音乐广播", "programnow": "a"})",
                           R"({"fc_id": 2, "fc_name": "交通广播", "programnow": "b"})",
                           R"({"fc_id": "2", "fc_name": "音乐广播", "programnow": "c"})"})
    stations.push_back(BaseModel::make<LiveModel>(parse(text)));
  EXPECT_EQ(LiveModel::findStationById(stations, "2")->programnow, "c");
  EXPECT_EQ(LiveModel::findStationById(stations, "1")->programnow, "a");
  // The name stands on the first and the third station, so the answer is "c", not "a".
  EXPECT_EQ(LiveModel::findStationByName(stations, "音乐广播")->programnow, "c");
  EXPECT_EQ(LiveModel::findStationById(stations, "9"), nullptr);
  // An empty name finds nothing; no station in this list has one.
  EXPECT_EQ(LiveModel::findStationByName(stations, ""), nullptr);
}

// Start and end times come as text in one place and as a number in another, and both read the
// same.
TEST(ScheduleRecords, PlaybillDayKeepsItsProgrammesInOrder) {
  auto day = BaseModel::make<PlaybillModel>(parse(R"({
    "id": 5, "playdate": "2016-05-04", "playdate2": "05-04", "week": "周三", "unknown": [1],
    "billcontent": [{"title": "一", "start_time": "100", "end_time": 200},
                    {"title": "二", "start_time": 200, "end_time": "300"}]})"));
  EXPECT_EQ(day->id, "5");
  EXPECT_EQ(day->playdate2, "05-04");
  EXPECT_EQ(day->week, "周三");
  ASSERT_EQ(day->billcontent.size(), 2u);
  EXPECT_EQ(day->billcontent[0]->title, "一");
  EXPECT_EQ(day->billcontent[0]->start_time, 100);
  EXPECT_EQ(day->billcontent[1]->title, "二");
  EXPECT_EQ(day->billcontent[1]->end_time, 300);
}

// The reply brings its own window, 5 to 6, and choosing a programme must overwrite it with that
// programme's times.
TEST(ScheduleRecords, ReplayWindowIsTheChosenProgrammes) {
  auto replay = BaseModel::make<ReplayModel>(parse(R"({
    "id": "901", "catid": 12, "ios_url": "http://h/live/1.m3u8", "start_time": 5, "end_time": 6,
    "keywords": ["新闻"], "template": "show", "updatetime": "1462300000", "ifinfavorite": null})"));
  // Here the identifier is a number, so the text "901" is converted; in LiveModel the field is
  // text and the conversion goes the other way.
  EXPECT_EQ(replay->id, 901);
  EXPECT_EQ(replay->catid, "12");
  // The key "template" is stored under another name because the word is reserved in C++.
  EXPECT_EQ(replay->_template, "show");
  EXPECT_EQ(replay->updatetime, 1462300000);
  // Null in a plain number field reads as 0, as there is no optional to leave empty.
  EXPECT_EQ(replay->ifinfavorite, 0);
  EXPECT_EQ(replay->keywords, parse(R"(["新闻"])"));
  auto day = BaseModel::make<PlaybillModel>(parse(R"({"playdate": "2016-05-04"})"));
  auto programme =
      BaseModel::make<BillcontentModel>(parse(R"({"title": "晚间新闻", "start_time": 1000, "end_time": 2000})"));
  replay->applyProgramme(programme, day);
  EXPECT_EQ(replay->start_time, 1000);
  EXPECT_EQ(replay->end_time, 2000);
  // Compares pointers: the replay must hold the very programme and day it was given, not equal
  // copies.
  EXPECT_EQ(replay->billcontentModel, programme);
  EXPECT_EQ(replay->playbillModel, day);
}

// Two options have the type "live_time_str"; the later one, Monday to Friday, must win over the
// earlier Monday. The string between them is skipped, so three records remain out of four entries.
TEST(ScheduleRecords, CatalogueEntryTakesTheLastLiveTimeOption) {
  auto entry = BaseModel::make<TVProgramModel>(parse(R"({
    "catid": 40, "catname": "百姓故事", "lists": [1, 2], "itv_setting": [],
    "itv_other": [{"type": "live_time_str", "icon": "周一;;19:30"}, {"type": "other", "icon": "x"},
                  "junk", {"type": "live_time_str", "icon": "周一至周五;;19:30"}]})"));
  EXPECT_EQ(entry->catid, "40");
  ASSERT_EQ(entry->itv_other.size(), 3u);
  EXPECT_EQ(entry->liveTimeStr(), "周一至周五;;19:30");
  // The "lists" value is kept as the JSON that came, with its elements not turned into records.
  EXPECT_EQ(entry->lists, parse("[1, 2]"));
  auto episode = BaseModel::make<SeriesModel>(parse(R"({"title": 3, "url": null, "extra": 1})"));
  EXPECT_EQ(episode->title, "3");
  EXPECT_FALSE(episode->url.has_value());
}

// Checks the rule itself, apart from any screen. Television is live from S up to but not including
// E, radio from S through E. Flag and tap come from one result, so a row cannot promise something
// its tap does not do.
TEST(ProgrammeClockRule, TelevisionAndRadioAroundTheWindow) {
  constexpr int64_t S = 1000, E = 2000;
  struct Case {
    ProgrammeKind kind;
    int64_t now;
    const char* flag;
    ProgrammeTap tap;
  };
  const auto TV = ProgrammeKind::Television, FM = ProgrammeKind::Radio;
  // The two kinds differ in one row of the table: at E, second 2000, television replays while
  // radio is still live.
  for (auto c : std::initializer_list<Case>{
           {TV, S - 1, "", ProgrammeTap::Nothing},
           {TV, S, "LIVE", ProgrammeTap::Live},
           {TV, E - 1, "LIVE", ProgrammeTap::Live},
           {TV, E, "回放", ProgrammeTap::Replay},  // the row and the tap agree: ended at its end second
           {TV, E + 1, "回放", ProgrammeTap::Replay},
           {FM, S - 1, "", ProgrammeTap::Nothing},
           {FM, S, "LIVE", ProgrammeTap::Live},
           {FM, E - 1, "LIVE", ProgrammeTap::Live},
           {FM, E, "LIVE", ProgrammeTap::Live},
           {FM, E + 1, "回放", ProgrammeTap::Replay},
       }) {
    auto clock = programmeClock(c.kind, S, E, c.now);
    EXPECT_EQ(clock.flag(), c.flag) << (c.kind == TV ? "tv " : "fm ") << c.now - S;
    EXPECT_EQ(clock.tap, c.tap) << (c.kind == TV ? "tv " : "fm ") << c.now - S;
  }
  // Before the start the flag is empty and the tap does nothing; the state is what names the
  // programme as one still to come.
  EXPECT_EQ(programmeClock(TV, S, E, S - 1).state, ProgrammeState::Future);
}

}  // namespace live_records_test
