// Times and counts the service spoiled, as the list, its filter and the detail show them: a time
// that is no date shows nothing, a count below 0 shows 0.
#include "mysubmissions/MySubmissionsWorld.h"

#include "view/upload/MyShotDetaViewController.h"

namespace mysubmissions_test {
namespace {

class MyShotFiguresTest : public MySubmissionsWorld {
 protected:
  // The list's and the detail's one submission, with the given submission time.
  void answerSubmission(const Json& addtime) {
    // List and detail are answered from this same row, so both screens must format one identical
    // `article_addtime`. The value keeps its JSON type, text or number.
    const Json row = {{"article_id", "1001"},        {"channel_id", "1"},        {"channel_name", "民生"},
                      {"article_title", "路灯坏了"}, {"article_status", "6"},    {"article_addtime", addtime},
                      {"article_img_num", "0"},      {"article_video_num", "0"}, {"files", Json::array()}};
    answer("api/article/lists/",
           {{"code", 0}, {"data", {{"list", Json::array({row})}, {"total", 1}, {"nowpage", 1}, {"pages", 1}}}});
    answer("api/article/get/", {{"code", 0}, {"data", row}});
  }
  // A missing row returns a marker instead of an empty string, because empty is the expected text
  // for a spoiled time and would hide the missing row.
  std::string listTime() const {
    auto* row = dynamic_cast<MyShotTableViewCell*>(list->myShotTableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    return row ? row->timeLabel->text() : "(no row)";
  }
  // Looks at the first row of each section until one is the title cell, so the test does not
  // depend on the title's section number. The marker again keeps "no cell" apart from "no time".
  static std::string detailTime(MyShotDetaViewController& detail) {
    auto& table = *detail.detailTableView();
    for (int64_t section = 0; section < detail.numberOfSectionsInTableView(table); ++section)
      if (auto* title = dynamic_cast<ShotDetailTitieCell*>(table.cellForRowAtIndexPath(ui::IndexPath{section, 0})))
        return title->timeLabel->text();
    return "(no title row)";
  }
};

TEST_F(MyShotFiguresTest, ASubmissionTimeThatIsNoDateShowsNothing) {
  signIn();
  struct Case {
    const char* name;
    Json addtime;
    const char* shown;
  };
  // 1700000000 is 14 November 2023, 22:13:20 UTC, shown as 06:13 on the 15th at UTC+8. The same
  // moment in milliseconds, read as seconds, lies tens of thousands of years ahead and shows
  // nothing. 1e20 and 1e300 exceed a 64-bit integer, so the range must be checked before any
  // conversion.
  const std::vector<Case> cases = {
      {"a date", "1700000000", "11月15日  06:13"},
      {"a date as a number", 1700000000, "11月15日  06:13"},
      {"negative", "-6919439311", ""},
      {"before 1970 by a second", "-1", ""},
      {"milliseconds", "1700000000000", ""},
      {"beyond any integer", 1e20, ""},
      {"exponent text", "1e300", ""},
      {"the largest integer", "9223372036854775807", ""},
      {"not a number", "昨天", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answerSubmission(c.addtime);
    // The page is opened anew for each case, after the reply is set, so that it loads this case's
    // time.
    openList();
    EXPECT_EQ(listTime(), c.shown);
    auto detail = openDetail("1001");
    ASSERT_TRUE(detail->detailTableView());
    sb.window->layoutIfNeeded();
    EXPECT_EQ(detailTime(*detail), c.shown);
  }
}

TEST_F(MyShotFiguresTest, AFilterCountBelowZeroShowsZero) {
  signIn();
  struct Case {
    const char* name;
    Json num;
    const char* shown;
  };
  // Text and number must give the same result, and -5 is raised to 0. -1e20 is below the smallest
  // 64-bit integer (about -9.2e18), so it has to be clamped before it is converted.
  const std::vector<Case> cases = {
      {"a count", 7, "7条"},          {"a count as text", "7", "7条"}, {"negative", -5, "0条"},
      {"negative text", "-5", "0条"}, {"far below 0", -1e20, "0条"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All four entries carry the same count, so one expected text serves every row of the
    // drop-down.
    answer("api/article/user_count", {{"code", 0},
                                      {"data", Json::array({{{"id", -1}, {"name", "全部"}, {"num", c.num}},
                                                            {{"id", 6}, {"name", "审核中"}, {"num", c.num}},
                                                            {{"id", 7}, {"name", "已采用"}, {"num", c.num}},
                                                            {{"id", 8}, {"name", "未采用"}, {"num", c.num}}})}});
    openList();
    // Opens the drop-down; its cells can be read only after the layout that follows.
    list->allButtonClick();
    sb.window->layoutIfNeeded();
    auto drop = list->alertView();
    ASSERT_TRUE(drop);
    for (int64_t row = 0; row < 4; ++row) {
      auto* entry =
          dynamic_cast<MyShotAlertTableViewCell*>(drop->alertTableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
      ASSERT_NE(entry, nullptr) << row;
      EXPECT_EQ(entry->numberLabel->text(), c.shown) << row;
    }
    // Closes the drop-down before the next case opens the list again.
    list->disMissAlertView();
  }
}

}  // namespace
}  // namespace mysubmissions_test
