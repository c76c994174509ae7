/*
 * Checks how the list of menu entries becomes the side menu shell and how its rows, gates and
 * gestures move between pages. Apart from the observer test, the ShellTest cases fill menus, call
 * buildShell and then read the container, the left list and the controllers shared by the left and
 * main screens. The start-up view lies over the shell, so a test that taps rows removes it first.
 * A tap goes through the login and verification gates before the page changes and the click is
 * reported. The cell's title style is tested without the shell.
 */
#include "mainscreen/ShellFixture.h"

#include "lib/DataCenter/ConfigService.h"
#include "program/JumpService.h"
#include "view/common/MenuCell.h"
#include "view/common/PzNavigationController.h"
#include "view/common/SideMenuAccess.h"

#include "platform/ui/Application.h"

namespace {

// The unknown entry stands in the middle on purpose: rows and controllers close up over the gap,
// so row 1 belongs to menus[2], not menus[1].
TEST_F(ShellTest, KnownTypesBecomeRowsInOrderAndTheFirstIsTheCentre) {
  menus = {menuEntry("menu0", "要闻"), menuEntry("menu99", "未知"), menuEntry("menu2", "直播")};
  buildShell();

  ASSERT_TRUE(container);
  EXPECT_EQ(sb.window->rootViewController(), container.get());
  ASSERT_TRUE(left());
  EXPECT_EQ(left()->tableView()->numberOfRowsInSection(0), 2);
  ASSERT_EQ(main->controllers()->size(), 2u);
  // Compares the pointers, not the contents: a screen replaced through one side is seen by the
  // other.
  EXPECT_EQ(left()->controllers(), main->controllers());  // one shared list
  EXPECT_EQ(rootOf((*main->controllers())[0].get())->name, "NewsCenterController");
  EXPECT_EQ(rootOf((*main->controllers())[0].get())->menu, menus[0]);
  EXPECT_EQ(rootOf((*main->controllers())[1].get())->name, "ZhiBoPageViewController");
  EXPECT_EQ(left()->titleArr(), (std::vector<std::shared_ptr<MenuModel>>{menus[0], menus[2]}));
  EXPECT_TRUE(dynamic_cast<PzNavigationController*>((*main->controllers())[0].get()));
  EXPECT_EQ(container->centerViewController(), (*main->controllers())[0].get());
  EXPECT_EQ(main->currentController(), (*main->controllers())[0]);
  // The menu takes two thirds of the screen's width, for example 213.3 points of 320.
  EXPECT_DOUBLE_EQ(container->leftMenuWidthForTesting(), ui::Screen::mainBounds().width() * 2 / 3);
  EXPECT_EQ(container->panModeForTesting(), ui::SideMenuPanMode::SideMenu);
  EXPECT_EQ(SideMenuAccess::menuController().get(), static_cast<ui::SideMenuControl*>(container.get()));

  // The start-up view still covers the shell.
  ASSERT_GE(sb.window->subviews().size(), 2u);
  // The last subview is drawn on top, so the advert at the back of the list hides the container at
  // its front.
  EXPECT_EQ(sb.window->subviews().back(), advert);
  EXPECT_EQ(sb.window->subviews().front().get(), container->view());

  // The rows show the entries' names and load their icons.
  openMenu();
  // The cover goes before the rows are looked for.
  advert->removeFromSuperview();
  EXPECT_TRUE(sb.driver.isShowing("要闻"));
  EXPECT_TRUE(sb.driver.isShowing("直播"));
  EXPECT_FALSE(sb.driver.isShowing("未知"));
  auto* cell = dynamic_cast<MenuCell*>(left()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->iconImgView()->url(), menus[2]->icon.value());
}

// Two things are fixed for each type: the screen it opens and the inputs that screen gets. Most
// types hand over the menu entry itself, while menu4 and menu7 get single values and no entry.
TEST_F(ShellTest, EachMenuTypeGetsItsScreenAndInputs) {
  struct Case {
    const char* type;
    const char* screen;
  };
  const std::vector<Case> cases = {
      {"menu0", "NewsCenterController"},
      {"menu2", "ZhiBoPageViewController"},
      {"menu4", "WebController"},
      {"menu5", "LifeCenterController"},
      {"menu7", "SearchController"},
      {"menu8", "ScreenPageViewController"},
      {"menu11", "ShiShiJiaoTongViewController"},
      {"menu34", "MingRenTangPageViewController"},
      {"menu35", "NewsCenterController"},
      {"site", "CountyController"},
  };
  // Every entry carries "7;8", but only the search screen is expected to take it as its type.
  for (const auto& c : cases) menus.push_back(menuEntry(c.type, std::string("entry ") + c.type, false, false, "7;8"));
  buildShell();
  ASSERT_EQ(main->controllers()->size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].type);
    auto* screen = rootOf((*main->controllers())[i].get());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->name, cases[i].screen);
    const std::string type = cases[i].type;
    if (type == "menu4") {
      EXPECT_EQ(screen->titStr, "entry menu4");
      EXPECT_TRUE(screen->isNav);
      // The forum address passes through authUrl, and a missing one counts as an empty string on
      // both sides of the comparison.
      EXPECT_EQ(screen->url,
                JumpService::sharedInstance().authUrl(ConfigService::sharedInstance().getBBSUrl().value_or("")));
      EXPECT_FALSE(screen->menu);
    } else if (type == "menu7") {
      EXPECT_EQ(screen->type, "7;8");
      EXPECT_FALSE(screen->menu);
    } else {
      EXPECT_EQ(screen->menu, menus[i]);
    }
    // menu0 and menu35 open the same screen class; this flag is what tells them apart.
    EXPECT_EQ(screen->isRecommend, type == "menu35");
  }
}

// With no usable entry there is no centre page, so no container is made and the main screen stays
// the window's root. The count of one build shows that the menu was processed and not skipped.
TEST_F(ShellTest, NoKnownEntryLeavesTheMainScreenInPlace) {
  menus = {menuEntry("menu99", "未知")};
  buildShell();
  EXPECT_FALSE(container);
  EXPECT_EQ(sb.window->rootViewController(), main.get());
  EXPECT_FALSE(main->currentController());
  EXPECT_EQ(main->menuBuilds(), 1);
}

// A choice closes the menu, changes the centre and reports exactly one click that carries the
// row's name.
TEST_F(ShellTest, RowTapShowsItsPageAndReportsTheClick) {
  menus = {menuEntry("menu0", "要闻"), menuEntry("menu2", "直播")};
  buildShell();
  advert->removeFromSuperview();
  tapRow("直播");
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
  ASSERT_TRUE(centerScreen());
  EXPECT_EQ(centerScreen()->name, "ZhiBoPageViewController");
  auto clicks = navClicks();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].properties["ctx"], "LeftViewController");
  EXPECT_EQ(clicks[0].properties["pagename"], "直播");

  // An ordinary row keeps its screen.
  auto* first = rootOf((*main->controllers())[1].get());
  tapRow("要闻");
  tapRow("直播");
  EXPECT_EQ(centerScreen(), first);
}

// Unlike ordinary rows, these two get a new screen on each tap, even when the row is already the
// one showing.
TEST_F(ShellTest, ForumAndSearchStartAfreshOnEveryChoice) {
  menus = {menuEntry("menu0", "要闻"), menuEntry("menu4", "论坛"), menuEntry("menu7", "搜索", false, false, "3")};
  buildShell();
  advert->removeFromSuperview();
  // The screen made with the shell. Even the first tap on the forum replaces it.
  auto* built = rootOf((*main->controllers())[1].get());
  tapRow("论坛");
  auto* firstChoice = centerScreen();
  ASSERT_TRUE(firstChoice);
  EXPECT_NE(firstChoice, built);
  EXPECT_EQ(firstChoice->name, "WebController");
  tapRow("论坛");
  ASSERT_TRUE(centerScreen());
  EXPECT_NE(centerScreen(), firstChoice);
  // The new screen has to be given its inputs again; the title here and the type of the search
  // below show that they are not lost.
  EXPECT_EQ(centerScreen()->titStr, "论坛");

  tapRow("搜索");
  auto* search = centerScreen();
  ASSERT_TRUE(search);
  EXPECT_EQ(search->name, "SearchController");
  EXPECT_EQ(search->type, "3");
  tapRow("搜索");
  EXPECT_NE(centerScreen(), search);
}

// While nobody is signed in, the tap only presents the login: the centre stays and no click is
// reported. Both follow once the completion has run.
TEST_F(ShellTest, LoginGateOpensTheLoginFirstAndThePageAfterSuccess) {
  menus = {menuEntry("menu0", "要闻"), menuEntry("menu8", "我的", true)};
  buildShell();
  advert->removeFromSuperview();
  tapRow("我的");

  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
  EXPECT_EQ(centerScreen()->name, "NewsCenterController");  // unchanged
  EXPECT_TRUE(navClicks().empty());
  auto* presented = dynamic_cast<PzNavigationController*>(container->presentedViewController());
  ASSERT_TRUE(presented);
  auto* login = rootOf(presented);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->name, "LoginController");
  ASSERT_TRUE(login->loginSuccess);

  // A successful login: the session is held, the login screen leaves and runs its completion.
  signIn(true);
  // The completion is copied out first, because login is a plain pointer and its screen may be
  // gone once it has been dismissed.
  auto done = login->loginSuccess;
  container->dismissViewController(true);
  settle();
  done();
  settle();
  ASSERT_TRUE(centerScreen());
  EXPECT_EQ(centerScreen()->name, "ScreenPageViewController");
  EXPECT_EQ(navClicks().size(), 1u);
}

// The number's verification is asked for only when the entry needs a login too: needauth without
// needlogin opens the page even for a reader who is signed out. The signed-out case with needlogin
// has its own test above.
TEST_F(ShellTest, MobileVerificationGate) {
  struct Case {
    bool needlogin, needauth, signedIn, mobileChecked;
    const char* expectPresented;  // null: the page opens
  };
  const std::vector<Case> cases = {
      {false, true, false, false, nullptr},                   // needauth alone is not looked at
      {true, true, true, false, "UserEditMobileController"},  // unverified number
      {true, true, true, true, nullptr},                      // verified
      {true, false, true, false, nullptr},                    // login only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.needlogin << c.needauth << c.signedIn << c.mobileChecked);
    // Each round sets the session afresh, so a verified reader from one row cannot open the gate
    // for the next.
    UserService::sharedInstance().removeUserInfo();
    if (c.signedIn) signIn(c.mobileChecked);
    menus = {menuEntry("menu0", "要闻"), menuEntry("menu11", "路况", c.needlogin, c.needauth)};
    // Lets go of the previous round's shell, so that the checks below cannot pass on it if no new
    // one is built.
    container.reset();
    buildShell();
    advert->removeFromSuperview();
    tapRow("路况");
    if (c.expectPresented) {
      auto* presented = container->presentedViewController();
      ASSERT_TRUE(presented);
      EXPECT_EQ(rootOf(presented)->name, c.expectPresented);
      EXPECT_EQ(centerScreen()->name, "NewsCenterController");
      // Closes the verification screen before the next round builds its shell.
      container->dismissViewController(false);
      settle();
    } else {
      EXPECT_FALSE(container->presentedViewController());
      EXPECT_EQ(centerScreen()->name, "ShiShiJiaoTongViewController");
    }
  }
}

// Button and pan do the same thing: they open a closed menu and close an open one.
TEST_F(ShellTest, MenuButtonAndEndedPanToggleTheSideMenu) {
  menus = {menuEntry("menu0", "要闻"), menuEntry("menu2", "直播")};
  buildShell();
  advert->removeFromSuperview();
  auto* page = centerScreen();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->menuButton());

  ASSERT_TRUE(sb.driver.tap(page->menuButton()));
  settle();
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::LeftMenuOpen);
  ASSERT_TRUE(sb.driver.tap(page->menuButton()));
  settle();
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);

  // Any ended pan on the page toggles, whatever its direction.
  ASSERT_TRUE(sb.driver.pan(page->view(), -60, 0));
  settle();
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::LeftMenuOpen);
  // With the menu open, the page is measured in window coordinates to find a point that can still
  // be touched. If a 320-point page has moved right by the menu's 213, its middle lies at 373, off
  // the screen, while 60 points inside its left edge is 273.
  const ui::Rect pageFrame = page->view()->convertRectToView(page->view()->bounds(), nullptr);
  ASSERT_TRUE(sb.driver.pan(ui::Point(pageFrame.minX() + 60, pageFrame.midY()), 60, 0));
  settle();
  EXPECT_EQ(container->menuState(), ui::SideMenuControl::Closed);
}

TEST_F(ShellTest, MainScreenObservesOnlyWhileItLives) {
  auto& center = foundation::NotificationCenter::defaultCenter();
  // The fixture may have observers of its own for this notification, so the test counts from here
  // and not from zero.
  const size_t before = center.observerCount(notifications::kConfigMenuNotification);
  {
    auto screen = std::make_shared<MainViewController>();
    // Asks for the view first, so that the counts are taken with the screen loaded.
    screen->view();
    EXPECT_EQ(center.observerCount(notifications::kConfigMenuNotification), before + 1);
    EXPECT_EQ(center.observerCount(notifications::kGameCenterNotification), 1u);
    center.post(notifications::kGameCenterNotification, "preset");  // no game page: nothing happens
  }
  EXPECT_EQ(center.observerCount(notifications::kConfigMenuNotification), before);
  EXPECT_EQ(center.observerCount(notifications::kGameCenterNotification), 0u);
}

// Highlighted and selected look alike, 20 points in blue; with neither, the title is 17 points in
// grey.
TEST(MenuCellTest, TitleStyleFollowsSelectionAndHighlight) {
  auto cell = ui::Nib::loadFirst<MenuCell>(MenuCell::kInterfaceFile);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->titleLab());
  ASSERT_TRUE(cell->iconImgView());
  auto check = [&](double size, ui::Color color) {
    EXPECT_DOUBLE_EQ(cell->titleLab()->font().pointSize, size);
    EXPECT_EQ(cell->titleLab()->textColor(), color);
  };
  check(17, ui::Color::rgb255(190, 190, 190));
  cell->setHighlighted(true, false);
  check(20, ui::Color::rgb255(56, 153, 194));
  // The highlight is taken off before the cell is selected, so the large blue title that follows
  // comes from the selection alone.
  cell->setHighlighted(false, false);
  cell->setSelected(true, true);
  check(20, ui::Color::rgb255(56, 153, 194));
  cell->setSelected(false, false);
  check(17, ui::Color::rgb255(190, 190, 190));
}

}  // namespace

#include "view/media/ZhiBoPageViewController.h"
#include "view/news/SearchController.h"
#include "view/services/LifeCenterController.h"

namespace {

// Without an interface file of their name, the pages made with init are the application's own.
TEST_F(ShellTest, PagesMadeWithInitAreTheApplicationsOwn) {
  // Registers an empty entry for each of the three names, which makes the shell fall back on the
  // classes themselves.
  for (const char* name : {"ZhiBoPageViewController", "SearchController", "LifeCenterController"})
    ui::Nib::registerController(name, {});
  menus = {menuEntry("menu2", "直播"), menuEntry("menu7", "搜索", false, false, "5"), menuEntry("menu5", "生活")};
  buildShell();
  ASSERT_EQ(main->controllers()->size(), 3u);
  // Returns the base class, so that the casts below can test for the real page. Without a
  // navigation controller it returns null, the cast stays null and the ASSERT after it fails.
  auto root = [&](size_t i) {
    auto* nav = dynamic_cast<ui::NavigationController*>((*main->controllers())[i].get());
    return nav ? nav->viewControllers().front().get() : nullptr;
  };
  auto* live = dynamic_cast<ZhiBoPageViewController*>(root(0));
  ASSERT_TRUE(live);
  EXPECT_EQ(live->menu(), menus[0]);
  auto* search = dynamic_cast<SearchController*>(root(1));
  ASSERT_TRUE(search);
  EXPECT_EQ(search->type(), "5");
  auto* life = dynamic_cast<LifeCenterController*>(root(2));
  ASSERT_TRUE(life);
  EXPECT_EQ(life->menu(), menus[2]);
}

}  // namespace
