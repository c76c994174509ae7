// The traffic cameras and the hall of fame against the station: what they ask for, what they
// show, and what a row opens.
#include "CountyWorld.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/AutoZoomImageView.h"
#include "view/media/MediaTVVideoController.h"
#include "view/services/MingRenBaseTableViewCell.h"
#include "view/services/MingRenTangPageViewController.h"
#include "view/services/MingRenTangViewController.h"
#include "view/services/SSJTNextViewController.h"
#include "view/services/ShiShiJiaoTongViewController.h"

#include "platform/media/ClockMedia.h"
#include "platform/media/Player.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace county_test {
namespace {

constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category";

class TrafficAndFameTest : public CountyWorld {
 protected:
  // The base class builds the station and the window first. The clock backend is chosen here,
  // before a test body runs, because one of the tests opens the player page.
  void SetUp() override {
    CountyWorld::SetUp();
    media::setBackend(media::BackendKind::Clock);
  }
};

// Follows the ids from page to page: the first page asks for category 700, the tapped row hands
// its 702 and its name to the camera page, and a camera passes 702 on to the player together with
// an id of its own.
TEST_F(TrafficAndFameTest, CategoriesThenCamerasThenThePlayerInTrafficMode) {
  auto page = std::make_shared<ShiShiJiaoTongViewController>();
  page->setMenu(editionEntry("menu11"));
  showInNavigation(page);
  // No service is named because waitForRequests() waits for MobService in any case, and that is
  // what carries the mob.php actions.
  waitForRequests(kCategoryAction, 1);
  auto asked = requests(kCategoryAction);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].params["catid"], "700");
  EXPECT_EQ(asked[0].params["_ck"], "catid,catname,child,full_path");
  EXPECT_EQ(page->titleLabel()->text(), "实时路况");
  ASSERT_EQ(page->lists().size(), 3u);
  EXPECT_TRUE(sb.driver.isShowing(ShiShiJiaoTongViewController::kNoticeText));
  EXPECT_TRUE(page->backBtn()->isHidden());  // a side-menu page: the menu button instead

  ASSERT_TRUE(sb.driver.tap("高速出入口"));
  settle();
  auto* cameras = dynamic_cast<SSJTNextViewController*>(nav->topViewController());
  ASSERT_NE(cameras, nullptr);
  waitForRequests(kOldListsAction, 1);
  auto first = requests(kOldListsAction).back();
  EXPECT_EQ(first.params["catid"], "702");
  EXPECT_EQ(first.params["page"], "1");
  EXPECT_EQ(first.params["pagesize"], "15");
  EXPECT_EQ(first.params["order"], "n");
  EXPECT_EQ(first.params["_lk"], SSJTNextViewController::kListFields);
  EXPECT_EQ(cameras->titleLabel()->text(), "高速出入口");
  // 15 rows make one full page at the pagesize asked for above.
  EXPECT_EQ(cameras->lists().size(), 15u);
  EXPECT_TRUE(sb.driver.isShowing(ShiShiJiaoTongViewController::kNoticeText));

  // The third camera has no content id: the player opens it by its own id.
  cameras->openCamera(2);
  settle();
  auto* player = dynamic_cast<MediaTVVideoController*>(nav->topViewController());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->catid(), "702");
  EXPECT_EQ(player->contentid(), "70203");
  EXPECT_TRUE(player->isSSJT());
  // Returns to the camera page first, so that the next player is a new page and not the one just
  // checked.
  nav->popViewController(false);
  settle();
  cameras->openCamera(0);
  settle();
  player = dynamic_cast<MediaTVVideoController*>(nav->topViewController());
  ASSERT_NE(player, nullptr);
  // The first camera has a content id and the player gets that one, where the third had to fall
  // back on its own 70203.
  EXPECT_EQ(player->contentid(), "970201");
}

TEST_F(TrafficAndFameTest, TheNoticeStripReachesAcrossTheScreenOnBothPages) {
  auto categories = std::make_shared<ShiShiJiaoTongViewController>();
  categories->setMenu(editionEntry("menu11"));
  showInNavigation(categories);
  waitForRequests(kCategoryAction, 1);
  // The camera page gets its category by hand and is pushed without a tap, so both tables are
  // there to be measured in one loop.
  auto cameras = std::make_shared<SSJTNextViewController>();
  cameras->setCatid("701");
  cameras->setCatname("市区主干道");
  nav->pushViewController(cameras, false);
  settle();
  waitForRequests(kOldListsAction, 1);
  for (ui::TableView* table : {categories->tableView().get(), cameras->tabelView().get()}) {
    ASSERT_NE(table, nullptr);
    ui::View* header = table->headerViewForSectionForTesting(0);
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(header->subviews().size(), 1u);
    // The strip's picture covers the header the table widened to the screen: no bare grey band
    // is left at the right.
    const ui::Rect picture = header->subviews().front()->frame();
    // Header and picture are measured apart: a header widened to 375 around a picture that kept a
    // smaller width would still leave a band.
    EXPECT_EQ(header->frame().width(), 375);
    EXPECT_EQ(picture.x(), 0);
    EXPECT_EQ(picture.width(), 375);
    EXPECT_EQ(picture.height(), ShiShiJiaoTongViewController::kHeaderHeight);
  }
}

// Category 701 gives 15 rows, then 3, then none. Rows and page() are checked together after each
// pull, because a counter moved on by an empty or failed page would make the next pull-up skip
// one.
TEST_F(TrafficAndFameTest, CameraPagesLoadOnceEachAndAFailedPageIsAskedAgain) {
  auto cameras = std::make_shared<SSJTNextViewController>();
  cameras->setCatid("701");
  cameras->setCatname("市区主干道");
  showInNavigation(cameras);
  waitForRequests(kOldListsAction, 1);
  ASSERT_EQ(cameras->lists().size(), 15u);

  cameras->loadMore();
  waitForRequests(kOldListsAction, 2);
  EXPECT_EQ(requests(kOldListsAction).back().params["page"], "2");
  // The second page is appended, 15 + 3 = 18; replacing the rows would leave 3.
  EXPECT_EQ(cameras->lists().size(), 18u);
  EXPECT_EQ(cameras->page(), 2);

  // Past the end: nothing added, and the page is asked again next time.
  cameras->loadMore();
  waitForRequests(kOldListsAction, 3);
  EXPECT_EQ(requests(kOldListsAction).back().params["page"], "3");
  EXPECT_EQ(cameras->lists().size(), 18u);
  EXPECT_EQ(cameras->page(), 2);

  // A refused page-1 pull-down keeps the rows; the next pull-down replaces them.
  station.addAction("mob", kOldListsAction, [](const station::Request&) { return station::Reply::failure(1, "x"); });
  // The pull-down asks for page 1, but neither the 18 rows nor the counter may change before a
  // good reply. With the counter already back at 1 and the rows kept, the next pull-up would ask
  // for page 2 again and show its 3 cameras twice.
  cameras->refresh();
  waitForRequests(kOldListsAction, 4);
  EXPECT_EQ(cameras->lists().size(), 18u);
  EXPECT_EQ(cameras->page(), 2);

  std::vector<std::string> titles;
  for (auto& c : cameras->lists()) titles.push_back(c->title.value_or(""));
  // unique() drops equal neighbours, hence the sort, and returns the end only when it dropped
  // nothing. A camera without a title reads as an empty string, so two of those would count as a
  // repeat.
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(std::unique(titles.begin(), titles.end()), titles.end()) << "no camera twice";
}

TEST_F(TrafficAndFameTest, HallOfFameTabsListPeopleAndReportEachTabChange) {
  auto pager = std::make_shared<MingRenTangPageViewController>();
  pager->setMenu(editionEntry("menu34"));
  showInNavigation(pager);
  waitForRequests(kOldListsAction, 1);
  ASSERT_EQ(pager->tabCount(), 3u);
  EXPECT_EQ(pager->titleLabel()->text(), "名人堂");
  EXPECT_DOUBLE_EQ(pager->tabsView()->frame().height(), 36);
  // The three tabs share the width evenly: 375 / 3 = 125 on the default screen.
  EXPECT_DOUBLE_EQ(pager->tabViewAtIndex(1)->frame().width(), ui::Screen::mainBounds().width() / 3);

  auto list = std::dynamic_pointer_cast<MingRenTangViewController>(pager->viewControllerAtIndex(0));
  ASSERT_TRUE(list);
  // The list sits inside the pager, so it is given the outer navigation controller to open a
  // person on; the row selected at the end relies on it.
  EXPECT_EQ(list->nav(), nav.get());
  auto asked = requests(kOldListsAction).front();
  EXPECT_EQ(asked.params["catid"], "801");
  EXPECT_EQ(asked.params["page"], "1");
  EXPECT_EQ(asked.params["pagesize"], "15");
  ASSERT_EQ(list->lists().size(), 15u);
  const std::string firstName = list->lists()[0]->title.value_or("");
  EXPECT_TRUE(sb.driver.isShowing(firstName));
  auto* cell =
      dynamic_cast<MingRenBaseTableViewCell*>(list->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_DOUBLE_EQ(cell->headerImge->layer().cornerRadius, 25);
  EXPECT_EQ(cell->nameLabel->textColor(), ui::Color::rgb255(209, 21, 51));
  // The grey descriptions stand on the list's white, not on the pager's half-clear grey over the
  // window's black.
  EXPECT_EQ(cell->label1->textColor(), ui::Color::rgb255(153, 155, 156));
  // A missing colour and a fully clear one both pass, since either lets the table's white show
  // through.
  EXPECT_FALSE(cell->backgroundColor() && cell->backgroundColor()->alpha > 0);
  EXPECT_EQ(list->tableView()->backgroundColor(), ui::Color::white());

  // The event mirror is a shared object and may already hold clicks, so the checks count from here
  // instead of from zero.
  const size_t before = events("nav_click").size();
  ASSERT_TRUE(sb.driver.tap("道德模范"));
  sb.advance(1);
  settle();
  auto clicks = events("nav_click");
  ASSERT_EQ(clicks.size(), before + 1);
  // The reported name joins the start page, the pager's title and the tapped tab's title with
  // slashes.
  EXPECT_EQ(clicks.back().properties["pagename"], "首页/名人堂/道德模范");
  ASSERT_TRUE(sb.driver.tap("非遗传人"));
  sb.advance(1);
  // Two tab changes make two events; a tab that reported twice, or not at all, would break the
  // sum.
  EXPECT_EQ(events("nav_click").size(), before + 2);

  // A person opens through the content jump dispatcher, on the pager's navigation.
  list->tableViewDidSelectRowAtIndexPath(*list->tableView(), ui::IndexPath::forRow(0, 0));
  settle();
  // The row was selected directly on the first tab's list, although the third tab was tapped last.
  // The stack then holds the pager and the person's page.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  // The newest click now carries the person's own full_path, not a tab's path as in the checks
  // above.
  EXPECT_EQ(events("nav_click").back().properties["pagename"], list->lists()[0]->full_path.value_or(""));
}

}  // namespace
}  // namespace county_test
