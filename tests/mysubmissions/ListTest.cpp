/*
 * Drives the list of the user's own submissions: its first load, the state filter, paging,
 * refreshing and the way to the detail page. Opening the list sends two requests, one for a page
 * of rows and one for the counts behind the filter. Choosing a filter reloads the rows from page
 * 1, and pulling up asks for the page after the last one that loaded. Canned replies set before
 * opening shape the first load; those set afterwards affect only later requests. `settleShots`
 * comes after each action whose replies are checked.
 */
#include "mysubmissions/MySubmissionsWorld.h"

#include "view/common/VoteIsRadioButton.h"

#include "platform/ui/NavigationController.h"

namespace mysubmissions_test {
namespace {

class MyShotListTest : public MySubmissionsWorld {};

TEST_F(MyShotListTest, OpensOnFifteenRowsOfAllStatesWithCounts) {
  signIn();
  openList();
  auto lists = requests("api/article/lists/");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(param(lists[0], "page"), "1");
  EXPECT_EQ(param(lists[0], "pagesize"), "15");
  // Status -1 stands for all states, matching the 全部 title on the button.
  EXPECT_EQ(param(lists[0], "article_status"), "-1");
  auto counts = requests("api/article/user_count");
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_FALSE(param(counts[0], "auth").empty());
  EXPECT_EQ(list->dataArray().size(), 15u);
  ASSERT_EQ(list->articleCountArray().size(), 4u);
  // The counts keep the order of the drop-down, so index 2 is the adopted state, id 7, which the
  // next test chooses by row.
  EXPECT_EQ(list->articleCountArray()[2]->article_user_count_id, 7);
  EXPECT_EQ(list->allButton()->titleForState(ui::ControlStateNormal), "全部");
  EXPECT_FALSE(spinnerShown());
  auto* row = dynamic_cast<MyShotTableViewCell*>(list->myShotTableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->stateButton->reviewProcessBtnType(), 1);
  EXPECT_FALSE(row->stateImageView->isHidden());
  EXPECT_FALSE(row->videoImageView->isHidden());
}

TEST_F(MyShotListTest, DropDownHighlightsTheFilterAndAChoiceReloadsWithIt) {
  signIn();
  openList();
  list->allButtonClick();
  sb.window->layoutIfNeeded();
  ASSERT_TRUE(list->isShow());
  auto drop = list->alertView();
  ASSERT_TRUE(drop);
  EXPECT_EQ(drop->frame().height(), 208);
  auto& table = *drop->alertTableView();
  EXPECT_FALSE(table.isScrollEnabled());
  for (int64_t row = 0; row < 4; ++row) {
    auto* entry = dynamic_cast<MyShotAlertTableViewCell*>(table.cellForRowAtIndexPath(ui::IndexPath{0, row}));
    ASSERT_NE(entry, nullptr) << row;
    // Only the row of the current filter has the grey background; at first that is row 0, all
    // states.
    EXPECT_EQ(entry->bgGrayView->isHidden(), row != 0) << row;
    // The last row has no separator line below it.
    EXPECT_EQ(entry->lineLabel->isHidden(), row == 3) << row;
  }
  auto* adopted = dynamic_cast<MyShotAlertTableViewCell*>(table.cellForRowAtIndexPath(ui::IndexPath{0, 2}));
  EXPECT_EQ(adopted->titleLabel->text(), "已采用");
  EXPECT_EQ(adopted->numberLabel->text(), "7条");

  // Empties the log so that the checks below count only the requests caused by the choice.
  station.clearRequestLog();
  drop->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath{0, 2});
  settleShots();
  EXPECT_FALSE(list->isShow());
  EXPECT_EQ(drop->superview(), nullptr);
  auto lists = requests("api/article/lists/");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(param(lists[0], "article_status"), "7");
  EXPECT_EQ(param(lists[0], "page"), "1");
  // A choice reloads the rows alone; the counts already loaded are kept.
  EXPECT_TRUE(requests("api/article/user_count").empty());
  EXPECT_EQ(list->allButton()->titleForState(ui::ControlStateNormal), "已采用");
  for (const auto& row : list->dataArray()) EXPECT_EQ(row->article_status, "7");
}

TEST_F(MyShotListTest, WithoutCountsTheFilterAsksToReload) {
  // Set before the list opens, because the counts are requested during opening.
  answer("api/article/user_count", {{"code", 1}, {"message", "计数失败"}});
  signIn();
  openList();
  EXPECT_EQ(alertText(), "计数失败");
  sb.driver.alert()->dismissWithClickedButtonIndex(0, false);
  list->allButtonClick();
  ASSERT_TRUE(sb.driver.alert());
  // Without counts the drop-down has nothing to list, so the button raises a reload prompt and no
  // drop-down view is made.
  EXPECT_EQ(sb.driver.alert()->message(), MyShotViewController::kReloadMessage);
  EXPECT_FALSE(list->isShow());
  EXPECT_FALSE(list->alertView());
  const size_t before = requests("api/article/user_count").size();
  // Button 1 accepts the reload, which must send exactly one more count request.
  sb.driver.alert()->dismissWithClickedButtonIndex(1, false);
  settleShots();
  EXPECT_EQ(requests("api/article/user_count").size(), before + 1);
  EXPECT_FALSE(spinnerShown());
}

TEST_F(MyShotListTest, AFailedPullUpAsksForTheSamePageAgain) {
  signIn();
  openList();
  list->loadMore();
  settleShots();
  list->loadMore();
  settleShots();
  // Page 1 brings 15 rows and the two pull-ups together only 5 more, yet the page number reaches
  // 3: a page that loads counts even when it is not full.
  EXPECT_EQ(list->page(), 3);
  EXPECT_EQ(list->dataArray().size(), 20u);
  answer("api/article/lists/", {{"code", 1}, {"message", "服务繁忙"}});
  list->loadMore();
  settleShots();
  // A refused page must not move the number on. It stays at 3, so the next pull-up asks for page
  // 4; otherwise page 4 would be skipped.
  EXPECT_EQ(list->page(), 3);
  EXPECT_FALSE(spinnerShown());
  EXPECT_FALSE(ui::refreshFooter(*list->myShotTableView())->isRefreshingForTesting());
  station.clearRequestLog();
  list->loadMore();
  settleShots();
  auto lists = requests("api/article/lists/");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(param(lists[0], "page"), "4");
}

TEST_F(MyShotListTest, RefreshIndicatorsEndAfterAFailedFirstPage) {
  signIn();
  openList();
  // Set after the first load succeeded, so there are 15 rows on screen that the failed refresh
  // could lose.
  answer("api/article/lists/", {{"code", 1}, {"message", "服务繁忙"}});
  ui::refreshHeader(*list->myShotTableView())->beginRefreshing();
  settleShots();
  EXPECT_FALSE(ui::refreshHeader(*list->myShotTableView())->isRefreshingForTesting());
  EXPECT_FALSE(spinnerShown());
  // The rows shown stay.
  EXPECT_EQ(list->dataArray().size(), 15u);
}

TEST_F(MyShotListTest, AnEmptyFirstPageHidesTheTableUntilRowsCome) {
  signIn();
  // A successful reply with no rows, and without the paging fields, hides the table instead of
  // raising an error.
  answer("api/article/lists/", {{"code", 0}, {"data", {{"list", Json::array()}}}});
  openList();
  EXPECT_TRUE(list->myShotTableView()->isHidden());
  answer("api/article/lists/",
         {{"code", 0}, {"data", {{"list", Json::array({{{"article_id", "1"}, {"article_title", "标题"}}})}}}});
  // Loading again on the same list must undo the hiding once a row arrives, even one with only an
  // id and a title.
  list->loadData();
  settleShots();
  EXPECT_FALSE(list->myShotTableView()->isHidden());
}

TEST_F(MyShotListTest, RowsKeepAnUnknownBadgeAndShowTheirMedia) {
  signIn();
  answer("api/article/lists/",
         {{"code", 0},
          {"data",
           {{"list",
             Json::array(
                 {{{"article_id", "1"}, {"article_status", "5"}, {"article_img_num", "0"}, {"article_video_num", "0"}},
                  {{"article_id", "2"},
                   {"article_status", "8"},
                   {"article_img_num", "3"},
                   {"article_video_num", "0"}}})}}}});
  openList();
  auto* first = dynamic_cast<MyShotTableViewCell*>(list->myShotTableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
  auto* second =
      dynamic_cast<MyShotTableViewCell*>(list->myShotTableView()->cellForRowAtIndexPath(ui::IndexPath{0, 1}));
  ASSERT_TRUE(first && second);
  // Status 5 has no badge of its own and gives type 0, while status 8 gives type 3.
  EXPECT_EQ(first->stateButton->reviewProcessBtnType(), 0);
  EXPECT_TRUE(first->stateImageView->isHidden());
  EXPECT_TRUE(first->videoImageView->isHidden());
  EXPECT_EQ(second->stateButton->reviewProcessBtnType(), 3);
  // `stateImageView` follows the picture count and `videoImageView` the video count: 3 pictures
  // and 0 videos show the first and hide the second.
  EXPECT_FALSE(second->stateImageView->isHidden());
  EXPECT_TRUE(second->videoImageView->isHidden());
}

// Up to the limit a row is the title height plus 40: 40 gives 80 and 66 gives 106. The limit is
// tested on the title height, not on the sum, so 70 gives 105, one less than 66 does.
TEST(MyShotRowHeightTest, TallTitlesStopAt105) {
  EXPECT_EQ(MyShotTableViewCell::rowHeightForTitleHeight(70), 105);
  EXPECT_EQ(MyShotTableViewCell::rowHeightForTitleHeight(40), 80);
  EXPECT_EQ(MyShotTableViewCell::rowHeightForTitleHeight(66), 106);
}

TEST_F(MyShotListTest, ARowTapClosesTheDropDownAndOpensTheDetail) {
  signIn();
  openList();
  list->allButtonClick();
  ASSERT_TRUE(list->isShow());
  // Read before the tap, so that the detail page is compared with the row as it was when chosen.
  // Row 1 is used so that a page that always opened the first row would fail.
  const std::string id = list->dataArray()[1]->article_id.value_or("");
  list->tableViewDidSelectRowAtIndexPath(*list->myShotTableView(), ui::IndexPath{0, 1});
  settleShots();
  EXPECT_FALSE(list->isShow());
  // The clear button must leave the view tree together with the drop-down.
  EXPECT_EQ(list->clearButton()->superview(), nullptr);
  auto* detail = dynamic_cast<MyShotDetaViewController*>(nav->topViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->article_id(), id);
  auto gets = requests("api/article/get/");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(param(gets[0], "article_id"), id);
}

}  // namespace
}  // namespace mysubmissions_test
