// The collection against the sample station: one request with its keys, the sections and their
// headers, "更多" to the mini page without a bar, and no child-menu request without a menu id.
#include "PubServiceFixture.h"

#include "lib/DataCenter/CategoryModel.h"
#include "view/services/PubServiceCollectController.h"
#include "view/services/PubServiceMiniController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"

namespace pubservice_test {
namespace {

// Shows the collection page in a navigation controller against the local station, then checks both
// the requests that went out and the page built from the replies. Each test starts with open,
// which sets the ids, shows the page and settles, so the assertions read a page whose replies are
// in. The menu tree is asked for only after the index request succeeds, and only when a menu id
// was set.
class PubServiceCollectTest : public PubServiceWorld {
 protected:
  std::shared_ptr<PubServiceCollectController> open(const std::string& catId, const std::string& menuId) {
    auto page = std::make_shared<PubServiceCollectController>();
    page->setCatId(catId);
    if (!menuId.empty()) page->setMenuId(menuId);
    nav = showInNavigation(page);
    // The page's own request object is passed as well, because the menu tree goes to the maker's
    // host and MobService alone would look idle too early.
    settle(&page->netService());
    return page;
  }
};

TEST_F(PubServiceCollectTest, SectionsHeadersAndMore) {
  setScreenWidth(320);
  auto page = open("510", "42");
  auto sent = requests(kIndexAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["catid"], "510");
  EXPECT_EQ(sent[0].params["_ck_c_num"], 11);
  EXPECT_EQ(sent[0].params["_ck"], sent[0].params["_nk"]);
  EXPECT_EQ(sent[0].params["_ck_c_key"], PubServiceCollectController::kItemKeys);
  ASSERT_EQ(requests(kMenuTreeAction).size(), 1u);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());

  EXPECT_EQ(page->titleLabel()->text(), "便民服务集锦");
  ASSERT_EQ(page->categorys().size(), 3u);
  auto* table = page->tableView();
  ASSERT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->numberOfRowsInSection(0), 11);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);  // two-up, 4 items
  EXPECT_EQ(table->numberOfRowsInSection(2), 2);
  EXPECT_DOUBLE_EQ(table->rectForHeaderInSectionForTesting(0).height(), 36);
  // The two-up section's header is 14 taller than the plain one, 36 + 14 = 50, the same 14 that
  // the layout's headerHeight gives a two-up list.
  EXPECT_DOUBLE_EQ(table->rectForHeaderInSectionForTesting(1).height(), 50);
  EXPECT_EQ(page->tableViewHeight(), PubServiceCollectController::sectionsHeight(page->categorys(), 320));
  EXPECT_DOUBLE_EQ(page->tableViewHeightConstraint(), page->tableViewHeight());
  EXPECT_DOUBLE_EQ(page->topImageHeightConstraint(), 320 / 3.75);
  EXPECT_EQ(page->childMenus().size(), 2u);

  // Only the section of 11 items has "更多"; it opens the child in the mini page, without a bar.
  auto* more = dynamic_cast<ui::Button*>(sb.driver.find("更多"));
  ASSERT_TRUE(more);
  EXPECT_EQ(more->tag(), 0);
  ASSERT_TRUE(sb.driver.tap(more));
  sb.loop.drain();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto mini = std::dynamic_pointer_cast<PubServiceMiniController>(nav->viewControllers().back());
  ASSERT_TRUE(mini);
  EXPECT_EQ(mini->catId(), "511");
  EXPECT_EQ(mini->menuId(), "");
  settle(&mini->netService());
  // Still the collection page's own request: the child was opened without a menu id, so its load
  // adds none.
  EXPECT_EQ(requests(kMenuTreeAction).size(), 1u);
  EXPECT_DOUBLE_EQ(mini->bottomOperViewConstraint(), 0);
  EXPECT_EQ(mini->datas().size(), 14u);
  // One load per page.
  EXPECT_EQ(requests(kIndexAction).size(), 1u);
}

TEST_F(PubServiceCollectTest, RefusalShowsDataMessageAndLeavesThePageEmpty) {
  auto page = open("999", "42");
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "栏目不存在");
  EXPECT_TRUE(page->categorys().empty());
  // A menu id was given here, so the absence of this request shows that a refused index reply ends
  // the load.
  EXPECT_TRUE(requests(kMenuTreeAction).empty());
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(PubServiceCollectTest, NoMenuIdNoMenuRequest) {
  auto page = open("510", "");
  EXPECT_TRUE(requests(kMenuTreeAction).empty());
  EXPECT_DOUBLE_EQ(page->bottomOperViewConstraint(), 0);
  EXPECT_EQ(page->categorys().size(), 3u);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

}  // namespace
}  // namespace pubservice_test
