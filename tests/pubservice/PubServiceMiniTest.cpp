// The mini page against the sample station: the list request and its pages, the banner, the
// child-menu bar with its columns and pop-up, the two message sources and the bar coming back.
#include "PubServiceFixture.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "view/common/PubMenuView.h"
#include "view/common/PubServiceListLayout.h"
#include "view/common/SpecialVideoCell.h"
#include "view/services/PubServiceMiniController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "support/AlertTaps.h"
#include "support/SpoiledReplies.h"

namespace pubservice_test {
namespace {

// Drives the mini page through its whole life against the local station: first load, further
// pages, the bar of child menus, its pop-up, refusals and reloads. Each load sends the list
// request first, and the menu tree follows once the list has succeeded and a menu id is set. Tests
// that need other replies replace a station action before they trigger the load. After each step
// that sends requests, settle has to run before anything is asserted, since replies arrive on the
// test's loop.
class PubServiceMiniTest : public PubServiceWorld {
 protected:
  std::shared_ptr<PubServiceMiniController> open(const std::string& catId, const std::string& menuId) {
    auto mini = std::make_shared<PubServiceMiniController>();
    mini->setCatId(catId);
    if (!menuId.empty()) mini->setMenuId(menuId);
    nav = showInNavigation(mini);
    // Waits for both request objects: the list goes through MobService, the menu tree through the
    // page's own one.
    settle(&mini->netService());
    return mini;
  }
  // The bar's buttons by column, and the x of each column's line.
  static std::vector<ui::Button*> barButtons(ui::View& bar) {
    std::vector<ui::Button*> out;
    // Looks at two levels, because a single child menu puts its button straight into the bar,
    // while several menus get a cell each that holds the button and a line.
    for (const auto& cell : bar.subviews()) {
      if (auto* button = dynamic_cast<ui::Button*>(cell.get())) out.push_back(button);
      for (const auto& sub : cell->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(sub.get())) out.push_back(button);
    }
    return out;
  }
};

TEST_F(PubServiceMiniTest, ListRequestBannerAndPages) {
  setScreenWidth(320);
  auto mini = open("501", "41");
  auto sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["catid"], "501");
  EXPECT_EQ(sent[0].params["pagesize"], 20);
  EXPECT_EQ(sent[0].params["page"], 1);
  EXPECT_EQ(sent[0].params["_nk"], "catid,catname,child,description,image,itv_setting,itv_other,full_path");
  EXPECT_EQ(sent[0].params["_lk"], PubServiceMiniController::kItemKeys);
  ASSERT_EQ(requests(kMenuTreeAction).size(), 1u);
  EXPECT_EQ(requests(kMenuTreeAction)[0].params["menu_id"], "41");

  EXPECT_EQ(mini->titleLabel()->text(), "办事指南");
  EXPECT_EQ(mini->datas().size(), 20u);
  EXPECT_DOUBLE_EQ(mini->topImageHeightConstraint(), 320 / 3.75);
  ASSERT_TRUE(mini->topImageView());
  EXPECT_NE(mini->topImageView()->url().find("slide_1.png"), std::string::npos);
  // The table is as tall as all its rows, since the outer scroll view does the scrolling; the
  // expected height comes from the same layout function, so this checks that the page applies it
  // to the loaded items.
  EXPECT_DOUBLE_EQ(mini->tableViewHeightConstraint(),
                   static_cast<double>(PubServiceListLayout::listHeight(mini->datas(), false, 320)));
  EXPECT_EQ(mini->tableView()->numberOfRowsInSection(0), 20);

  mini->loadMore();
  settle(&mini->netService());
  // The log is fetched again because the earlier result is a copy that does not grow with new
  // requests.
  sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["page"], 2);
  EXPECT_EQ(mini->currentPage(), 2);
  // The second page brings 10 more items, and they are added behind the first 20.
  EXPECT_EQ(mini->datas().size(), 30u);
  // An empty page still moves the counter on; a reload asks for page 1 again and replaces all.
  mini->loadMore();
  settle(&mini->netService());
  EXPECT_EQ(mini->currentPage(), 3);
  EXPECT_EQ(mini->datas().size(), 30u);
  // A reload starts over from page 1 although the counter stands at 3, and the 30 items give way
  // to the first 20.
  mini->loadData();
  settle(&mini->netService());
  EXPECT_EQ(requests(kListsAction).back().params["page"], 1);
  EXPECT_EQ(mini->currentPage(), 1);
  EXPECT_EQ(mini->datas().size(), 20u);
  EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
}

TEST_F(PubServiceMiniTest, TwoUpListWithItsHeaderStrip) {
  setScreenWidth(320);
  auto mini = open("502", "");
  EXPECT_EQ(mini->datas().size(), 7u);
  EXPECT_EQ(mini->tableView()->numberOfRowsInSection(0), 4);
  // Seven items need four rows, so the height is 4 * 175.75 + 18 = 721. The 18 belongs to the list
  // height; the header itself measures 14 below.
  EXPECT_DOUBLE_EQ(mini->tableViewHeightConstraint(), std::trunc(4 * 175.75 + 18));
  auto* first = dynamic_cast<SpecialVideoCell*>(mini->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->secondItem(), mini->datas()[1]);
  auto* last = dynamic_cast<SpecialVideoCell*>(mini->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0)));
  ASSERT_TRUE(last);
  // Row r shows items 2r and 2r + 1. Row 3 therefore gets item 6 and has no item 7, so its second
  // half has to be empty and hidden.
  EXPECT_EQ(last->firstItem(), mini->datas()[6]);
  EXPECT_FALSE(last->secondItem());
  EXPECT_TRUE(last->second.view->isHidden());
  EXPECT_DOUBLE_EQ(mini->tableView()->rectForHeaderInSectionForTesting(0).height(), 14);
  // Without a menu id: no child-menu request, and the bar collapses.
  EXPECT_TRUE(requests(kMenuTreeAction).empty());
  EXPECT_DOUBLE_EQ(mini->bottomOperViewConstraint(), 0);
}

TEST_F(PubServiceMiniTest, ThreeColumnsAndThePopUpAboveTheirColumn) {
  setScreenWidth(320);
  auto mini = open("501", "41");
  ASSERT_EQ(mini->childMenus().size(), 3u);
  auto* bar = mini->bottomOperView();
  ASSERT_TRUE(bar);
  EXPECT_DOUBLE_EQ(mini->bottomOperViewConstraint(), 50);
  auto buttons = barButtons(*bar);
  ASSERT_EQ(buttons.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* cell = buttons[i]->superview();
    ASSERT_TRUE(cell);
    // Three columns of 106 cover 318 of the 320 points, so the last two points on the right stay
    // free.
    EXPECT_DOUBLE_EQ(cell->frame().x(), 106.0 * static_cast<double>(i));
    EXPECT_DOUBLE_EQ(cell->frame().width(), 106);
    ASSERT_EQ(cell->subviews().size(), 2u);
    // The line is the cell's second subview and sits on the column's last point, 106 - 1 = 105.
    EXPECT_DOUBLE_EQ(cell->subviews()[1]->frame().x(), 105);
    EXPECT_EQ(buttons[i]->tag(), static_cast<int64_t>(i));
  }
  EXPECT_EQ(buttons[0]->imageForState(ui::ControlStateNormal), nullptr);
  // The second button carries an image where the first has none, and tapping it opens a pop-up and
  // not a page.
  EXPECT_NE(buttons[1]->imageForState(ui::ControlStateNormal), nullptr);

  ASSERT_TRUE(sb.driver.tap(buttons[1]));
  sb.loop.drain();
  auto popUp = mini->pubMenuView();
  ASSERT_TRUE(popUp);
  ASSERT_EQ(popUp->menus().size(), 3u);
  EXPECT_TRUE(sb.driver.isShowing("生活提示"));
  // A row opens its target (a mini page of its own) and closes the pop-up.
  ASSERT_TRUE(sb.driver.tap("生活提示"));
  sb.loop.drain();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto next = std::dynamic_pointer_cast<PubServiceMiniController>(nav->viewControllers().back());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->catId(), "503");
  // The row hands over its menu id along with the category, so the opened page can load child
  // menus of its own.
  EXPECT_EQ(next->menuId(), "4121");
  EXPECT_FALSE(popUp->superview());
}

TEST_F(PubServiceMiniTest, OneChildMenuIsOneFullWidthButton) {
  setScreenWidth(320);
  auto mini = open("501", "43");
  auto* bar = mini->bottomOperView();
  ASSERT_TRUE(bar);
  // With one child menu the button is the bar's first subview, without a cell around it.
  auto* button = dynamic_cast<ui::Button*>(bar->subviews().front().get());
  ASSERT_TRUE(button);
  EXPECT_DOUBLE_EQ(button->frame().width(), 320);
  EXPECT_EQ(bar->subviews().size(), 2u);  // the button and the top line, no column line
  // A child without children opens directly.
  ASSERT_TRUE(sb.driver.tap(button));
  sb.loop.drain();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  // The target has the same category as the page it was opened from, so the count of two
  // controllers is what proves that a new page was pushed.
  EXPECT_EQ(std::dynamic_pointer_cast<PubServiceMiniController>(nav->viewControllers().back())->catId(), "501");
}

TEST_F(PubServiceMiniTest, ListRefusalShowsDataMessageMenuRefusalTheEnvelopes) {
  station.addAction("mob", kListsAction, [](const station::Request&) {
    // The envelope and its data carry different texts, so the alert shows which of the two the
    // page reads.
    auto r = station::Reply::failure(3, "外层说明");
    r.body["data"] = {{"message", "栏目已关闭"}};
    return r;
  });
  auto mini = open("501", "41");
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "栏目已关闭");
  // A refused list stops the load before the menu tree, even though a menu id is set.
  EXPECT_TRUE(requests(kMenuTreeAction).empty());
  // The first alert has to go, or the check after the reload could read the old message.
  testing_support::closeAlerts();

  // The list must succeed now, because the menu tree is asked for only after it; an empty one will
  // do.
  station.addAction("mob", kListsAction, [](const station::Request&) {
    return station::Reply::ok({{"lists", Json::array()}, {"nowcat", {{"catname", "空栏目"}}}});
  });
  station.addAction("maker", kMenuTreeAction, [](const station::Request&) {
    auto r = station::Reply::failure(2, "菜单已下线");
    r.body["data"] = {{"message", "内层说明"}};
    return r;
  });
  mini->loadData();
  settle(&mini->netService());
  ASSERT_TRUE(sb.driver.alert());
  // For the menu tree the envelope's text is shown, not the one inside data, the reverse of the
  // list above.
  EXPECT_EQ(sb.driver.alert()->message(), "菜单已下线");
  // The list's reply was already applied when the menu was refused, so the new title stays and the
  // empty list has no height.
  EXPECT_EQ(mini->titleLabel()->text(), "空栏目");
  EXPECT_DOUBLE_EQ(mini->tableViewHeightConstraint(), 0);
}

// The list and the child-menu tree, spoiled one at a time: a reply that cannot be read or a
// refusal without a reason is said in the alert; a success of the wrong shape changes nothing, as
// such a reply always did.
TEST_F(PubServiceMiniTest, SpoiledListAndMenuTreeRepliesAreSaid) {
  struct Target {
    const char* host;
    const char* action;
  };
  // The list comes first and is restored after its round; a list still spoiled would keep the menu
  // tree from being asked for in the second round.
  for (auto target : {Target{"mob", kListsAction}, Target{"maker", kMenuTreeAction}}) {
    for (const auto& spoiled : testing_support::spoiledReplies()) {
      SCOPED_TRACE(std::string(target.action) + ": " + spoiled.name);
      // Alerts outlive a pass of the loop, so each one starts by closing what the pass before it
      // left open.
      testing_support::closeAlerts();
      // The reply is copied into the handler, which stays registered after this pass of the loop.
      station.addAction(target.host, target.action, [reply = spoiled.reply](const station::Request&) { return reply; });
      auto mini = open("501", "41");
      const bool wrongShape = spoiled.name == "data of the wrong shape";
      if (wrongShape) {
        EXPECT_FALSE(sb.driver.alert());
      } else {
        ASSERT_TRUE(sb.driver.alert());
        EXPECT_EQ(sb.driver.alert()->message(), spoiled.reads);
      }
      EXPECT_FALSE(ui::ProgressHUD::shared().isVisible());
    }
    // The list again as the sample has it, so that the child menus are asked for.
    station.addAction("mob", kListsAction, [](const station::Request&) {
      return station::Reply::ok({{"lists", Json::array()}, {"nowcat", {{"catname", "办事指南"}}}});
    });
  }
}

TEST_F(PubServiceMiniTest, BarComesBackWhenALaterLoadBringsChildMenus) {
  bool withChildren = false;
  // The flag is captured by reference, so setting it later changes the next reply. It is a local
  // of this test, so requests have to be answered before the body ends, which settle sees to.
  station.addAction("maker", kMenuTreeAction, [&withChildren](const station::Request&) {
    Json children = Json::array();
    if (withChildren) children.push_back({{"menu_id", "9"}, {"name", "办事"}, {"type", "menu100"}});
    return station::Reply::ok({{"children", children}});
  });
  auto mini = open("503", "9");
  EXPECT_DOUBLE_EQ(mini->bottomOperViewConstraint(), 0);
  withChildren = true;
  mini->loadData();
  settle(&mini->netService());
  // The constraint was 0 after the first load, so this shows that collapsing the bar can be undone
  // by a reload on the same page.
  EXPECT_DOUBLE_EQ(mini->bottomOperViewConstraint(), 50);
  EXPECT_TRUE(sb.driver.isShowing("办事"));
}

TEST_F(PubServiceMiniTest, PullUpOnTheOuterScrollViewAsksForTheNextPage) {
  auto mini = open("501", "41");
  auto* scroll = mini->scrollView();
  ASSERT_TRUE(scroll);
  // At the end of the outer scroll view (the table itself does not scroll), then pulled on slowly.
  scroll->setContentOffset({0, scroll->contentSize().height - scroll->frame().height()});
  // The middle of the visible part is taken in window coordinates, so the finger goes down inside
  // the scroll view.
  const ui::Rect onScreen = scroll->convertRectToView(scroll->bounds(), nullptr);
  ui::Point p{onScreen.midX(), onScreen.midY()};
  sb.driver.touchDown(p);
  // Ten steps of 8 points move the finger up by 80 in 0.2 seconds.
  for (int i = 1; i <= 10; ++i) {
    sb.driver.wait(0.02);
    sb.driver.touchMove({p.x, p.y - 8.0 * i});
  }
  sb.driver.wait(0.1);
  // The same point is sent again after a rest, so the finger lifts without speed and the drag
  // itself has to ask for the page.
  sb.driver.touchMove({p.x, p.y - 80});
  sb.driver.touchUp({p.x, p.y - 80});
  // Time has to pass before settle, which returns at once when no request is in flight yet.
  sb.driver.wait(0.5);
  settle(&mini->netService());
  auto sent = requests(kListsAction);
  // One request from opening and one from the pull: a single gesture must not ask for two pages.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["page"], 2);
  EXPECT_EQ(mini->datas().size(), 30u);
}

}  // namespace
}  // namespace pubservice_test
