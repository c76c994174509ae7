/*
 * Checks how JSON becomes submission records and how the shot_records helpers turn raw fields into
 * rows, media flags, review states and time texts. Models are built from Json literals with
 * BaseModel::make, while the other helpers take optional texts directly, so the cases need neither
 * server nor loop.
 */
#include "view/upload/ShotRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(ShotRecordsTest, CountEntryTakesItsIdAsNumberOrDigitText) {
  for (const Json& id : {Json(7), Json("7")}) {
    // The key "extra" has no field checked here; its presence must not keep the other fields from
    // being read.
    auto entry = BaseModel::make<ShotArticleCountModel>(Json{{"id", id}, {"name", "已采用"}, {"num", 3}, {"extra", 1}});
    EXPECT_EQ(entry->article_user_count_id, 7) << id.dump();
    EXPECT_EQ(entry->name, "已采用");
    EXPECT_EQ(entry->num, 3);
  }
}

TEST(ShotRecordsTest, PageWithoutListHasNoRowsAndNullsLeaveFieldsUnset) {
  auto page = BaseModel::make<ShotListModel>(Json{{"total", 0}, {"pages", 0}});
  EXPECT_TRUE(shot_records::rowsOf(*page).empty());
  auto detail = BaseModel::make<ShotDetailModel>(
      Json{{"article_content", nullptr}, {"operating_message", nullptr}, {"article_status", 6}, {"new_field", "x"}});
  EXPECT_FALSE(detail->article_content.has_value());
  EXPECT_FALSE(detail->operating_message.has_value());
  // A code that arrives as a number is compared as its text.
  EXPECT_EQ(detail->article_status, "6");
}

TEST(ShotRecordsTest, NonObjectElementsOfListAndFilesAreSkipped) {
  // Of the four elements only the object survives, so a number, a text or a null in the list costs
  // no valid row.
  auto page = BaseModel::make<ShotListModel>(Json{{"list", Json::array({1, "x", {{"article_id", "5"}}, nullptr})}});
  auto rows = shot_records::rowsOf(*page);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->article_id, "5");
  auto detail = BaseModel::make<ShotDetailModel>(Json{{"files", Json::array({{{"filetype", "2"}}, 3})}});
  EXPECT_EQ(shot_records::filesOf(*detail).size(), 1u);
}

TEST(ShotRecordsTest, OnlyTheExactTextZeroMeansNoMedia) {
  struct Case {
    std::optional<std::string> count;
    bool some;
  };
  // The count is compared as text, not parsed: "00", an empty text and an unset value all count as
  // having media.
  for (const Case& c : {Case{"0", false}, Case{"00", true}, Case{"1", true}, Case{"", true}, Case{std::nullopt, true}})
    EXPECT_EQ(shot_records::hasMedia(c.count), c.some) << c.count.value_or("(unset)");
}

TEST(ShotRecordsTest, ReviewStatesHaveTheirTextsAndColours) {
  struct Case {
    const char* code;
    int32_t type;
    const char* text;
    ui::Color color;
  };
  for (const Case& c :
       {Case{"6", 1, "审核中", ui::Color::rgb255(0, 161, 221)}, Case{"7", 2, "已采用", ui::Color::rgb255(0, 182, 91)},
        Case{"8", 3, "未采用", ui::Color::rgb255(227, 0, 0)}}) {
    auto state = shot_records::reviewState(std::string(c.code));
    ASSERT_TRUE(state) << c.code;
    EXPECT_EQ(state->type, c.type);
    EXPECT_STREQ(state->text, c.text);
    EXPECT_EQ(state->color, c.color);
  }
  // An unknown code and an unset one both give no state, so callers must test the result before
  // using it.
  EXPECT_FALSE(shot_records::reviewState(std::string("5")));
  EXPECT_FALSE(shot_records::reviewState(std::nullopt));
}

TEST(ShotRecordsTest, SubmissionTimeHasTwoBlanksBeforeTheHour) {
  const std::string text = shot_records::submissionTime(std::string("1700000000"));
  // find counts bytes. 1700000000 falls in mid-November 2023, so the two digits of "11" put the
  // month sign at byte 2.
  EXPECT_EQ(text.find("月"), 2u);
  EXPECT_NE(text.find("日  "), std::string::npos);
  EXPECT_EQ(shot_records::submissionTime(std::string("abc")), "");
}

}  // namespace
