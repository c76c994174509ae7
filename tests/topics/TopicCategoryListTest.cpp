// The topic category list against the station: its paged request, the picture rows, the load-more
// counter, refreshes of the wrong shape, taps through the jump dispatcher and its opener there.
#include "TopicFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "program/JumpService.h"
#include "view/news/SpecialCaterotyListCell.h"
#include "view/news/SpecialCaterotyListController.h"

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "support/AlertTaps.h"

namespace topics_test {
namespace {

class TopicCategoryListTest : public TopicWorld {
 protected:
  std::shared_ptr<SpecialCaterotyListController> open(const std::string& catId, const std::string& title) {
    auto page = std::make_shared<SpecialCaterotyListController>();
    page->setCatId(catId);
    page->setTitStr(title);
    show(page);
    return page;
  }
};

TEST_F(TopicCategoryListTest, PagedPictureRows) {
  auto page = open("303", "图说本地");
  EXPECT_EQ(page->titleLabel()->text(), "图说本地");
  auto sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 1u);
  const Json expected = {{"pagesize", 15},
                         {"catid", "303"},
                         {"_lk", SpecialCaterotyListController::kItemKeys},
                         {"order", "n"},
                         {"page", 1}};
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(sent[0].params[key], value) << key;
  ASSERT_EQ(page->datas().size(), 15u);
  auto* table = page->tableView();
  EXPECT_EQ(table->numberOfRowsInSection(0), 15);
  EXPECT_NEAR(table->rectForRow(ui::IndexPath::forRow(0, 0)).height(), 231.04, 0.005);
  auto* cell = dynamic_cast<SpecialCaterotyListCell*>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->imgView());
  EXPECT_DOUBLE_EQ(cell->imgView()->frame().width(), 375);
  EXPECT_NEAR(cell->imgView()->frame().height(), 182.04, 0.005);
  EXPECT_EQ(cell->imgView()->type(), 2);
  EXPECT_EQ(cell->imgView()->url(), page->datas()[0]->thumb.value_or(""));
  EXPECT_EQ(cell->titLabel->text(), page->datas()[0]->title.value_or(""));
  // Shown again, the row keeps one picture view.
  cell->updateCell(page->datas()[1]);
  EXPECT_EQ(cell->imgCollView->subviews().size(), 1u);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());

  // Pull up: page 2 holds the last three; an empty page 3 still moves the counter on.
  ui::refreshFooter(*table)->beginRefreshing();
  settle();
  EXPECT_EQ(requests(kListsAction).back().params["page"], 2);
  EXPECT_EQ(page->datas().size(), 18u);
  page->loadMore();
  settle();
  EXPECT_EQ(page->currentPage(), 3);
  EXPECT_EQ(page->datas().size(), 18u);
  page->loadMore();
  settle();
  EXPECT_EQ(requests(kListsAction).back().params["page"], 4);
}

TEST_F(TopicCategoryListTest, RefreshesRefusalsAndFailures) {
  auto page = open("303", "图说本地");
  ASSERT_EQ(page->datas().size(), 15u);
  // A refusal keeps the list and shows the server's message.
  station.addAction("mob", kListsAction, [](const station::Request&) { return refusal("栏目已关闭"); });
  page->loadData();
  settle();
  EXPECT_EQ(alertText(), "栏目已关闭");
  EXPECT_EQ(page->datas().size(), 15u);
  testing_support::closeAlerts();
  // A successful refresh whose data is no object empties the list.
  station.addAction("mob", kListsAction, [](const station::Request&) { return station::Reply::ok("none"); });
  page->loadData();
  settle();
  EXPECT_TRUE(page->datas().empty());
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
  // A transport failure only ends the running control.
  unplug();
  page->loadData();
  settle();
  EXPECT_EQ(sb.driver.alert(), nullptr);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
  EXPECT_FALSE(ui::refreshHeader(*page->tableView())->isRefreshingForTesting());
  page->loadMore();
  settle();
  EXPECT_EQ(page->currentPage(), 1);
  EXPECT_FALSE(ui::refreshFooter(*page->tableView())->isRefreshingForTesting());
}

TEST_F(TopicCategoryListTest, OpenedByTheDispatcherAndOpeningItsItems) {
  // A "cat_list" item opens the list with the first part of its value and its own title.
  auto root = std::make_shared<BaseViewController>();
  show(root);
  auto opener = BaseModel::make<ContentModel>(Json{{"contenttype", "1"},
                                                   {"switch_type", "cat_list"},
                                                   {"switch_value_iphone", "303;;x"},
                                                   {"title", "图说本地"},
                                                   {"isFromPush", true}});
  JumpService::sharedInstance().direct(opener, nav.get());
  settle();
  auto* page = dynamic_cast<SpecialCaterotyListController*>(nav->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->catId(), "303");
  EXPECT_EQ(page->titleLabel()->text(), "图说本地");
  ASSERT_EQ(page->datas().size(), 15u);

  // A tap opens the item without the push flag: the list has none of its own.
  page->tableView()->tableDelegate()->tableViewDidSelectRowAtIndexPath(*page->tableView(), ui::IndexPath::forRow(2, 0));
  sb.loop.drain();
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  EXPECT_FALSE(page->datas()[2]->isFromPush);
  EXPECT_FALSE(page->tableView()->indexPathForSelectedRowForTesting());
}

}  // namespace
}  // namespace topics_test
