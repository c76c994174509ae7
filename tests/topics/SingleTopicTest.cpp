// The single-topic page against the station: its two requests and their order, the header
// picture, the measured description, the table's whole-number height in both row styles, the
// two-item rows, paging, plain-list mode, the push flag on opened items and the failure paths.
#include "TopicFixture.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "view/common/SpecialVideoCell.h"
#include "view/common/ViewTool.h"
#include "view/news/SpecialMiniController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "support/AlertTaps.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace topics_test {
namespace {

class SingleTopicTest : public TopicWorld {
 protected:
  std::shared_ptr<SpecialMiniController> open(const std::string& catId, bool fromPush = false) {
    auto page = std::make_shared<SpecialMiniController>();
    page->setCatId(catId);
    page->setIsFromPush(fromPush);
    show(page);
    return page;
  }
  static SpecialVideoCell* videoRow(SpecialMiniController& page, int64_t row) {
    return dynamic_cast<SpecialVideoCell*>(page.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }
  // The height the text measurer gives a description at the description box's width.
  static double measured(const std::string& text, double width) {
    ui::TextView view(ui::Rect(0, 0, width, 0));
    view.setText(text);
    return ViewTool::heightNSString(text, &view, 5, ui::Font::systemFont(17), ui::Color::rgb255(111, 111, 111),
                                    static_cast<float>(width));
  }
};

TEST_F(SingleTopicTest, ListThenCategoryThenTheLaidOutPage) {
  auto page = open("301");
  // The list first, then the category, each asked exactly as the servers expect.
  const auto order = actions();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], kListsAction);
  EXPECT_EQ(order[1], kCategoryAction);
  const Json list = requests(kListsAction)[0].params;
  EXPECT_EQ(list["pagesize"], 20);
  EXPECT_EQ(list["catid"], "301");
  EXPECT_EQ(list["page"], 1);
  EXPECT_EQ(list["_nk"], kTopicKeys);
  EXPECT_EQ(list["_lk"], SpecialMiniController::kItemKeys);
  const Json category = requests(kCategoryAction)[0].params;
  EXPECT_EQ(category["catid"], "301");
  EXPECT_EQ(category["_nk"], kTopicKeys);

  EXPECT_EQ(page->titleLabel()->text(), "城市更新进行时");
  ASSERT_EQ(page->datas().size(), 20u);
  // The topic has both a picture and a "det_img" option: the option's icon wins.
  ASSERT_TRUE(page->topImageView());
  EXPECT_NE(page->topImageView()->url().find("winter_festival.png"), std::string::npos);
  EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 100);
  EXPECT_DOUBLE_EQ(page->topImageView()->frame().height(), 100);
  // The description at the text view's width, 17-pt type with 5-pt line spacing, plus 10.
  const std::string description = page->currentCategory()->description.value_or("");
  const double text = measured(description, page->desTextView()->frame().width());
  EXPECT_DOUBLE_EQ(page->desTextView()->frame().width(), 355);
  EXPECT_GT(text, 20);
  EXPECT_DOUBLE_EQ(page->desTextViewHeightConstraint(), text);
  EXPECT_DOUBLE_EQ(page->desViewHeightConstraint(), text + 10);
  // 18 articles and two picture sets on page 1: 18 × 89 + 136 + 136.
  EXPECT_DOUBLE_EQ(page->tableViewHeightConstraint(), 1874);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 20);
  EXPECT_DOUBLE_EQ(page->tableView()->frame().height(), 1874);
  EXPECT_DOUBLE_EQ(page->scrollView()->contentSize().height, 100 + text + 10 + 1874);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(SingleTopicTest, LoadMoreAppendsAndAnEmptyPageStillAdvances) {
  auto page = open("301");
  // The page's own footer asks for page 2: the two items left.
  auto* footer = ui::refreshFooter(*page->scrollView());
  ASSERT_NE(footer, nullptr);
  footer->beginRefreshing();
  settle();
  ASSERT_EQ(requests(kListsAction).size(), 2u);
  EXPECT_EQ(requests(kListsAction)[1].params["page"], 2);
  EXPECT_EQ(page->currentPage(), 2);
  EXPECT_EQ(page->datas().size(), 22u);
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 22);
  // Load-more never asks for the category again.
  EXPECT_EQ(requests(kCategoryAction).size(), 1u);

  page->loadMore();
  settle();
  EXPECT_EQ(page->currentPage(), 3);
  EXPECT_EQ(page->datas().size(), 22u);
  page->loadMore();
  settle();
  EXPECT_EQ(requests(kListsAction).back().params["page"], 4);

  // A pull-down starts at page 1 again, replaces the list and asks for the category again.
  page->loadData();
  settle();
  EXPECT_EQ(requests(kListsAction).back().params["page"], 1);
  EXPECT_EQ(page->currentPage(), 1);
  EXPECT_EQ(page->datas().size(), 20u);
  EXPECT_EQ(requests(kCategoryAction).size(), 2u);
}

TEST_F(SingleTopicTest, TableHeightsAtWidth375) {
  struct Case {
    const char* label;
    Json items;
    Json options;
    double table;
    int64_t rows;
    double rowHeight;
    double header;
  };
  const std::vector<Case> cases = {
      {"20 ordinary items", topicItems(20), Json::array(), 1780, 20, 89, 0},
      {"two picture sets, each 136.25, truncated after each", topicItems(2, 3), Json::array(), 272, 2, 136.25, 0},
      {"20 items in video style", topicItems(20), Json::array({listStyle("1")}), 1981, 10, 196.375, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    serveList(c.items);
    serveCategory({{"catid", "900"}, {"catname", "专题"}, {"itv_other", c.options}});
    auto page = open("900");
    EXPECT_DOUBLE_EQ(page->tableViewHeightConstraint(), c.table);
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), c.rows);
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRow(ui::IndexPath::forRow(0, 0)).height(), c.rowHeight);
    EXPECT_DOUBLE_EQ(page->tableView()->rectForHeaderInSectionForTesting(0).height(), c.header);
    // No description and no picture: both areas collapse.
    EXPECT_DOUBLE_EQ(page->desViewHeightConstraint(), 0);
    EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 0);
  }
}

TEST_F(SingleTopicTest, CategoryOptionsDecideRowsAndHeaderPicture) {
  struct Case {
    const char* label;
    Json category;
    bool video;
    std::string picture;  // a part of the header picture's address; "" for none
  };
  const std::vector<Case> cases = {
      {"value 1", {{"itv_other", {listStyle("1")}}}, true, ""},
      {"value 2", {{"itv_other", {listStyle("2")}}}, false, ""},
      {"value 0", {{"itv_other", {listStyle("0")}}}, false, ""},
      {"empty value", {{"itv_other", {listStyle("")}}}, false, ""},
      {"no options", Json::object(), false, ""},
      {"a 1 after a 0", {{"itv_other", {listStyle("0"), listStyle("1")}}}, true, ""},
      {"picture only", {{"image", "http://p.test/image.png"}}, false, "image.png"},
      {"picture and det_img",
       {{"image", "http://p.test/image.png"}, {"itv_other", {detImg("http://p.test/det.png")}}},
       false,
       "det.png"},
      {"two det_img options: the later",
       {{"itv_other", {detImg("http://p.test/a.png"), detImg("http://p.test/b.png")}}},
       false,
       "b.png"},
  };
  serveList(topicItems(3));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Json category = c.category;
    category["catname"] = "专题";
    serveCategory(category);
    auto page = open("900");
    EXPECT_EQ(page->isVideoStyle(), c.video);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), c.video ? 2 : 3);
    if (c.picture.empty()) {
      EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 0);
    } else {
      EXPECT_NE(page->topImageView()->url().find(c.picture), std::string::npos) << page->topImageView()->url();
      EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 100);
    }
  }
}

TEST_F(SingleTopicTest, TwoItemRowsThumbnailsPlayMarksAndAnOddLastRow) {
  Json items =
      Json::array({topicItem(1, 2, "http://v.test/1.mp4"), topicItem(2), topicItem(3, 2, "http://v.test/3.mp4"),
                   topicItem(4, 2, "http://v.test/4.mp4"), topicItem(5)});
  serveList(items);
  serveCategory({{"catname", "视频"}, {"itv_other", {listStyle("1")}}});
  auto page = open("900");
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 3);

  auto* first = videoRow(*page, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->firstItem(), page->datas()[0]);
  EXPECT_EQ(first->secondItem(), page->datas()[1]);
  ASSERT_TRUE(first->first.imgView);
  EXPECT_DOUBLE_EQ(first->first.imgView->frame().width(), 166.5);
  EXPECT_DOUBLE_EQ(first->first.imgView->frame().height(), 124.875);
  EXPECT_DOUBLE_EQ(first->first.bgViewHeightConstraint, 124.875);
  EXPECT_DOUBLE_EQ(first->first.viewHeightConstraint, 184.875);
  EXPECT_DOUBLE_EQ(first->second.view->frame().height(), 184.875);
  EXPECT_EQ(first->first.imgView->type(), 2);
  EXPECT_EQ(first->first.imgView->url(), "http://pictures.test/1.png");
  EXPECT_EQ(first->first.titLabel->text(), "条目1");
  // A video address shows the play mark; none hides it.
  EXPECT_FALSE(first->first.playImageView->isHidden());
  EXPECT_TRUE(first->second.playImageView->isHidden());

  // Five items: the last row has its first slot only.
  auto* last = videoRow(*page, 2);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->firstItem(), page->datas()[4]);
  EXPECT_FALSE(last->secondItem());
  EXPECT_FALSE(last->first.view->isHidden());
  EXPECT_TRUE(last->second.view->isHidden());
  EXPECT_FALSE(last->second.button->isEnabled());
  EXPECT_TRUE(last->first.button->isEnabled());

  // A row shown again with an item that has a video shows the mark again.
  first->updateCell(page->datas()[1], page->datas()[2]);
  EXPECT_TRUE(first->first.playImageView->isHidden());
  EXPECT_FALSE(first->second.playImageView->isHidden());

  // A tap on the row outside its buttons opens nothing.
  page->tableView()->tableDelegate()->tableViewDidSelectRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(0, 0));
  sb.loop.drain();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(SingleTopicTest, ItemsOpenedFromAPushedPageCarryTheFlag) {
  for (bool fromPush : {true, false}) {
    SCOPED_TRACE(fromPush ? "opened from a push" : "opened in the application");
    // An ordinary row, by a tap on the row.
    serveList(topicItems(3));
    serveCategory({{"catname", "专题"}});
    auto page = open("900", fromPush);
    page->tableView()->tableDelegate()->tableViewDidSelectRowAtIndexPath(*page->tableView(),
                                                                         ui::IndexPath::forRow(1, 0));
    sb.loop.drain();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(page->datas()[1]->isFromPush, fromPush);

    // Both halves of a two-item row, by their buttons.
    serveCategory({{"catname", "视频"}, {"itv_other", {listStyle("1")}}});
    page = open("900", fromPush);
    auto* row = videoRow(*page, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->firstItem()->isFromPush, fromPush);
    EXPECT_EQ(row->secondItem()->isFromPush, fromPush);
    // The article the first tap opened has no item on this station; its refusal is not tested here.
    testing_support::closeAlerts();
    ASSERT_TRUE(sb.driver.tap(row->second.button.get()));
    sb.loop.drain();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(page->datas()[1]->isFromPush, fromPush);
  }
}

TEST_F(SingleTopicTest, PlainListModeSkipsTheCategory) {
  serveList(topicItems(4));
  serveCategory({{"catname", "不该出现"}, {"description", "不该出现"}, {"itv_other", {listStyle("1")}}});
  auto page = std::make_shared<SpecialMiniController>();
  page->setCatId("900");
  page->setIsOriginal(true);
  page->setTitles("城市记忆");
  show(page);
  EXPECT_TRUE(requests(kCategoryAction).empty());
  EXPECT_EQ(page->titleLabel()->text(), "城市记忆");
  EXPECT_FALSE(page->isVideoStyle());
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
  EXPECT_DOUBLE_EQ(page->tableViewHeightConstraint(), 4 * 89);
  EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 0);
  EXPECT_DOUBLE_EQ(page->desViewHeightConstraint(), 0);

  // The opener's title is shown even when the list is refused.
  station.addAction("mob", kListsAction, [](const station::Request&) { return refusal("栏目已下线"); });
  page = std::make_shared<SpecialMiniController>();
  page->setCatId("900");
  page->setIsOriginal(true);
  page->setTitles("城市记忆");
  show(page);
  EXPECT_EQ(alertText(), "栏目已下线");
  EXPECT_EQ(page->titleLabel()->text(), "城市记忆");
}

TEST_F(SingleTopicTest, RefusalsShowTheServersMessageAndTransportFailuresOnlyEndTheWait) {
  // A refused list: the message, and no category request.
  station.addAction("mob", kListsAction, [](const station::Request&) { return refusal("栏目已下线"); });
  auto page = open("900");
  EXPECT_EQ(alertText(), "栏目已下线");
  EXPECT_TRUE(requests(kCategoryAction).empty());
  EXPECT_TRUE(page->datas().empty());
  testing_support::closeAlerts();

  // A list, then a refused category: its message; the items stay.
  serveList(topicItems(3));
  station.addAction("mob", kCategoryAction, [](const station::Request&) { return refusal("专题不存在"); });
  page = open("900");
  EXPECT_EQ(alertText(), "专题不存在");
  EXPECT_EQ(page->datas().size(), 3u);
  testing_support::closeAlerts();

  // The list's transport failure ends the wait silently; the category's shows the error's text.
  unplug();
  page->loadData();
  settle();
  EXPECT_EQ(sb.driver.alert(), nullptr);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  EXPECT_FALSE(ui::refreshHeader(*page->scrollView())->isRefreshingForTesting());
  EXPECT_EQ(page->datas().size(), 3u);
  page->loadMore();
  settle();
  EXPECT_EQ(sb.driver.alert(), nullptr);
  EXPECT_EQ(page->currentPage(), 1);
  page->loadTopImgeData();
  settle();
  ASSERT_NE(sb.driver.alert(), nullptr);
  EXPECT_FALSE(alertText().empty());
}

TEST_F(SingleTopicTest, AReplyAfterThePageHasGoneDoesNothing) {
  // The station holds the list's reply until the page is gone.
  auto released = std::make_shared<std::atomic<bool>>(false);
  station.addAction("mob", kListsAction, [released](const station::Request&) {
    for (int i = 0; i < 500 && !released->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return refusal("栏目已下线");
  });
  std::weak_ptr<SpecialMiniController> gone;
  {
    auto page = std::make_shared<SpecialMiniController>();
    page->setCatId("900");
    gone = page;
    nav = showInNavigation(page);
    sb.window->setRootViewController(std::make_shared<BaseViewController>());
    nav.reset();
  }
  sb.advance(1);
  ASSERT_TRUE(gone.expired());
  released->store(true);
  settle();
  EXPECT_EQ(requests(kListsAction).size(), 1u);
  EXPECT_EQ(sb.driver.alert(), nullptr);
}

TEST_F(SingleTopicTest, RepliesOfTheWrongShapeLeaveThePage) {
  serveList(topicItems(5));
  serveCategory({{"catname", "专题"}});
  auto page = open("900");
  ASSERT_EQ(page->datas().size(), 5u);
  const std::vector<std::pair<const char*, Json>> shapes = {
      {"data is a list", Json::array({topicItem(1)})},
      {"lists is text", Json{{"lists", "none"}}},
      {"no lists", Json::object()},
      {"data is text", Json("none")},
  };
  for (const auto& [label, data] : shapes) {
    SCOPED_TRACE(label);
    station.addAction("mob", kListsAction, [data](const station::Request&) { return station::Reply::ok(data); });
    page->loadData();
    settle();
    EXPECT_EQ(page->datas().size(), 5u);
    page->loadMore();
    settle();
    EXPECT_EQ(page->datas().size(), 5u);
    EXPECT_EQ(page->currentPage(), 1);
  }
  // A category reply without a category node: the page stays as it was.
  station.addAction("mob", kCategoryAction, [](const station::Request&) { return station::Reply::ok({{"now", 3}}); });
  page->loadTopImgeData();
  settle();
  EXPECT_EQ(page->titleLabel()->text(), "专题");
  EXPECT_EQ(sb.driver.alert(), nullptr);
}

}  // namespace
}  // namespace topics_test
