// The life page: the icon grid's geometry and what a tap on each kind of entry opens.
#include "ScreensWorld.h"

#include "program/JumpService.h"
#include "view/services/LifeCenterController.h"
#include "view/services/PubServiceMiniController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/AlertTaps.h"

namespace screens_test {
namespace {

// Makes a menu of the given number of entries, named 入口0, 入口1 and so on. None has an icon; a case
// that needs one adds it to the raw JSON in sub_menu before the page is made.
std::shared_ptr<MenuModel> lifeMenu(size_t entries) {
  Json sub = Json::array();
  for (size_t i = 0; i < entries; ++i)
    sub.push_back({{"name", "入口" + std::to_string(i)}, {"type", "menu4"}, {"type_value", "http://a.cn/"}});
  return BaseModel::make<MenuModel>(Json{{"name", "生活"}, {"type", "menu5"}, {"sub_menu", sub}});
}

// A square's side is a quarter of the width rounded down, and the height is that side times the
// number of started rows of four. On 375 points 93.75 becomes 93, and five entries need two rows,
// so 186. No entries means no rows and height 0.
TEST(LifeGridGeometry, SquaresAreWholePointsAndTheGridHoldsEveryRow) {
  struct Case {
    double width;
    size_t entries;
    double side, height;
  };
  for (auto c : std::initializer_list<Case>{{320, 0, 80, 0},
                                            {320, 1, 80, 80},
                                            {320, 4, 80, 80},
                                            {320, 5, 80, 160},
                                            {320, 8, 80, 160},
                                            {320, 9, 80, 240},
                                            {320, 12, 80, 240},
                                            {375, 5, 93, 186},
                                            {414, 3, 103, 103}}) {
    EXPECT_DOUBLE_EQ(LifeCenterController::squareSide(c.width), c.side) << c.width;
    EXPECT_DOUBLE_EQ(LifeCenterController::gridHeight(c.entries, c.width), c.height)
        << c.entries << " entries on " << c.width;
  }
}

TEST_F(ScreensWorld, LifePageShowsFourIconsARowWithoutAskingTheServers) {
  // Set before the page is built: every frame checked below follows from squares of 320 / 4 = 80
  // points.
  setScreenWidth(320);
  // Compared with the log at the end. The grid is filled from the menu alone, so showing it may
  // add no entry, even though the first icon has a station address.
  const size_t before = station.requestLog().size();
  auto menu = lifeMenu(6);
  menu->sub_menu[0]["icon"] = station.hostUrl("mob") + "pictures/news_1.png";
  auto page = LifeCenterController::initWith(menu);
  showInNavigation(page);
  sb.advance(1);
  settle();

  EXPECT_EQ(page->titleLabel()->text(), "生活");
  EXPECT_TRUE(page->backBtn()->isHidden());  // a side-menu page: the menu button instead
  // Six entries fill one row and start a second, so 2 × 80.
  EXPECT_DOUBLE_EQ(page->topHeightConstraint(), 160);
  auto* grid = page->topCollectionView();
  ASSERT_NE(grid, nullptr);
  EXPECT_DOUBLE_EQ(grid->frame().height(), 160);
  ASSERT_EQ(grid->numberOfItemsInSection(0), 6);
  // Row by row: the fifth entry starts the second row.
  auto* fifth = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0));
  auto* sixth = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(5, 0));
  ASSERT_TRUE(fifth && sixth);
  EXPECT_EQ(fifth->frame(), ui::Rect(0, 80, 80, 80));
  EXPECT_EQ(sixth->frame(), ui::Rect(80, 80, 80, 80));
  EXPECT_TRUE(sb.driver.isShowing("入口5"));

  // The icon sits on the 80-pt square at x = (80 − 34) / 2 in whole points; an entry without an
  // icon shows the placeholder.
  auto* box = sixth->contentView().subviews().front().get();
  // The casts rely on the order in which the square adds its subviews: the icon first, the caption
  // second.
  auto* icon = dynamic_cast<ui::ImageView*>(box->subviews()[0].get());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->frame(), ui::Rect(23, 15, 34, 34));
  ASSERT_TRUE(icon->image());
  EXPECT_EQ(icon->image()->name(), LifeCenterController::kPlaceholderImage);
  auto* caption = dynamic_cast<ui::Label*>(box->subviews()[1].get());
  ASSERT_NE(caption, nullptr);
  // The caption starts one point below the icon, which ends at 15 + 34 = 49, and reaches the
  // bottom edge at 50 + 30 = 80.
  EXPECT_EQ(caption->frame(), ui::Rect(0, 50, 80, 30));
  EXPECT_EQ(caption->textColor(), ui::Color::rgb255(128, 128, 128));
  EXPECT_EQ(station.requestLog().size(), before);
}

TEST_F(ScreensWorld, LifePageWithoutEntriesTakesNoRoomAndFromACountyKeepsItsBackButton) {
  auto page = LifeCenterController::initWith(lifeMenu(0));
  // The flag is set before the page is shown. The page in the case above, opened without it as the
  // root, hides the same button.
  page->setIsFromCounty(true);
  auto root = std::make_shared<BaseViewController>();
  showInNavigation(root);
  nav->pushViewController(page, false);
  settle();
  EXPECT_DOUBLE_EQ(page->topHeightConstraint(), 0);
  EXPECT_DOUBLE_EQ(page->topCollectionView()->frame().height(), 0);
  EXPECT_FALSE(page->backBtn()->isHidden());
}

// Each kind of entry, signed out or in: the screen on top after the tap, or the hotline question.
TEST_F(ScreensWorld, LifeEntriesOpenByTypeAndTheStoreEntryPassesTheLoginGate) {
  // An empty "opens" stands for an entry that pushes no screen and asks the hotline question
  // instead.
  struct Case {
    const char* type;
    const char* typeValue;
    bool needlogin;
    bool signedIn;
    const char* opens;
  };
  const std::vector<Case> cases = {
      {"menu20", "", false, false, "StroeViewController"},
      {"menu20", "", true, false, "LoginController"},
      {"menu20", "", true, true, "StroeViewController"},
      {"menu23", "501", false, false, "PubServiceMiniController"},
      {"menu4", "http://127.0.0.1/web/a.html", false, false, "WebController"},
      {"menu4", "http://127.0.0.1/web/a.html", true, false, "LoginController"},
      {"menu24", "96110", false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.needlogin ? " needing login" : "") + (c.signedIn ? " signed in" : ""));
    // The signed-in user is shared by the whole process, so each case starts signed out and signs
    // in only if its row says so. Otherwise the "true, true" row would let later cases past the
    // login gate.
    UserService::sharedInstance().removeUserInfo();
    if (c.signedIn) signIn();
    testing_support::closeAlerts();
    Json entry = {{"name", "入口"},
                  {"type", c.type},
                  {"type_value", c.typeValue},
                  {"menu_id", "41"},
                  {"needlogin", c.needlogin ? "1" : "0"},
                  {"needauth", "0"}};
    auto page = LifeCenterController::initWith(
        BaseModel::make<MenuModel>(Json{{"name", "生活"}, {"sub_menu", Json::array({entry})}}));
    showInNavigation(page);
    auto* grid = page->topCollectionView();
    ASSERT_NE(grid, nullptr);
    // Confirms the starting state before the tap, since a wrong one would make the login gate look
    // broken.
    ASSERT_EQ(UserService::sharedInstance().isLogin(), c.signedIn);
    // The tap goes straight to the page's selection handler, so nothing depends on where the cell
    // lies on the screen.
    page->collectionViewDidSelectItemAtIndexPath(*grid, ui::IndexPath::forItem(0, 0));
    settle();
    if (*c.opens) {
      EXPECT_EQ(topName(), c.opens);
      // Two controllers mean the page and exactly one screen above it. The login screen therefore
      // takes the place of the target instead of being added to it.
      EXPECT_EQ(nav->viewControllers().size(), 2u);
    } else {
      EXPECT_EQ(nav->viewControllers().size(), 1u);
      // (A message of an earlier case's page may still be up as well.)
      bool asked = false;
      for (const auto& alert : ui::AlertView::visibleAlerts())
        asked = asked || alert->title() == JumpService::kHotlineAlertTitle;
      EXPECT_TRUE(asked);
    }
    // Only the menu23 case gets in here; for the others the cast gives null. The entry's
    // type_value becomes the category id and its menu_id is passed along.
    if (auto* mini = dynamic_cast<PubServiceMiniController*>(nav->topViewController())) {
      EXPECT_EQ(mini->catId(), "501");
      EXPECT_EQ(mini->menuId(), "41");
    }
  }
}

}  // namespace
}  // namespace screens_test
