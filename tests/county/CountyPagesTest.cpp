// The county chooser and a county's menu page against the station: the site each request
// carries, the menu list, the pages a county opens and the checks before them.
#include "CountyWorld.h"

#include "view/common/WebController.h"
#include "view/media/ZhiBoPageViewController.h"
#include "view/news/NewsCenterController.h"
#include "view/news/SearchController.h"
#include "view/services/CountyCell.h"
#include "view/services/CountyController.h"
#include "view/services/CountyDetailController.h"
#include "view/services/LifeCenterController.h"
#include "view/services/MingRenTangPageViewController.h"
#include "view/services/ScreenPageViewController.h"
#include "view/services/ShiShiJiaoTongViewController.h"
#include "view/user/LoginController.h"

#include "platform/device/Device.h"
#include "platform/foundation/Text.h"

namespace county_test {
namespace {

std::string header(const station::Request& r, const char* name) { return r.header(name).value_or("<none>"); }

class CountyPagesTest : public CountyWorld {
 protected:
  // Builds a fresh chooser on a fresh navigation controller and returns once its first menu
  // request is answered. The wait counts requests in the station's whole log, so a test that calls
  // this a second time has to clear the log first; otherwise the old entries satisfy the count of
  // 1 at once.
  std::shared_ptr<CountyController> openChooser() {
    chooser = std::make_shared<CountyController>();
    chooser->setMenu(siteEntry());
    showInNavigation(chooser);
    waitForRequests(kMenusAction, 1, {chooser->netService()});
    return chooser;
  }
  // Looks up the top page on each call and gives null when that is some other page, so a null
  // check also tells whether the county page is on top. The pointer owns nothing: ask again after
  // a push or a pop instead of keeping it.
  CountyDetailController* detail() const { return dynamic_cast<CountyDetailController*>(nav->topViewController()); }

  std::shared_ptr<CountyController> chooser;
};

// Request counts add up over the test, since the log is not cleared: 1 for the chooser's own list,
// 2 after the tap, 3 after the return. X-Type tells the two kinds apart, absent for the edition's
// list and "sudoku" for a county's.
TEST_F(CountyPagesTest, ATileEntersTheCountyAndTheChooserLeavesIt) {
  openChooser();
  EXPECT_EQ(chooser->titleLabel()->text(), "区县");
  // Shown, the chooser asked for the edition's list, without a county.
  auto shown = requests(kMenusAction);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(header(shown[0], "X-Type"), "<none>");
  EXPECT_EQ(app->menuArr().size(), station.data("menus").size());

  ASSERT_TRUE(sb.driver.tap("临溪县"));
  waitForRequests(kMenusAction, 2, {chooser->netService()});
  auto tapped = requests(kMenusAction).back();
  EXPECT_EQ(tapped.method, "POST");
  EXPECT_EQ(header(tapped, "X-Site"), "linxi");
  EXPECT_EQ(header(tapped, "X-Type"), "sudoku");
  ASSERT_NE(detail(), nullptr);
  EXPECT_EQ(detail()->titleLabel()->text(), "临溪县");
  const Json linxi = station.data("menus_linxi");
  ASSERT_EQ(detail()->menuArr().size(), linxi.size());
  // An equal length alone could come from another list, so one entry's name is compared as well.
  EXPECT_EQ(detail()->menuArr()[1]->name, linxi[1]["name"].get<std::string>());
  EXPECT_TRUE(sb.driver.isShowing("实时路况"));
  // The page keeps the navigation's back button.
  EXPECT_FALSE(detail()->backBtn()->isHidden());

  // Back at the chooser: the edition's site again, and its list.
  nav->popViewController(false);
  waitForRequests(kMenusAction, 3, {chooser->netService()});
  EXPECT_EQ(header(requests(kMenusAction).back(), "X-Type"), "<none>");
  EXPECT_EQ(countyNow(), std::nullopt);
  EXPECT_EQ(app->menuArr().size(), station.data("menus").size());
}

// The county's list can fail in two ways after the tap: the station answers with an error, or the
// request never gets there. Either way the chooser must stay the sole page and the county must be
// cleared, or later requests would go out under a county whose page never opened.
TEST_F(CountyPagesTest, AFailedCountyListLeavesNoCountyBehind) {
  struct Case {
    const char* name;
    bool transport;
  };
  for (const Case c : {Case{"refused", false}, Case{"not delivered", true}}) {
    SCOPED_TRACE(c.name);
    station.clearRequestLog();
    openChooser();
    // The failure is set up after openChooser(), so the chooser's own list still loads and just
    // the tap's request fails.
    if (c.transport)
      chooser->netService()->setHostName("http://127.0.0.1:1/");
    else
      station.addAction("config", kMenusAction,
                        [](const station::Request&) { return station::Reply::failure(1, "x"); });
    ASSERT_TRUE(sb.driver.tap("青石县"));
    // An undelivered request leaves no trace in the station's log, so waiting for a second one
    // would time out. The wait for an idle service below covers both cases.
    if (!c.transport) waitForRequests(kMenusAction, 2, {chooser->netService()});
    ASSERT_TRUE(sb.loop.runUntil([&] { return chooser->netService()->requestsInFlight() == 0; }, 10));
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(countyNow(), std::nullopt);
    // The station outlives the round, so the refusal has to be replaced before the next
    // openChooser() asks for its list.
    station.addAction("config", kMenusAction,
                      [this](const station::Request&) { return station::Reply::ok(station.data("menus")); });
  }
}

// The test doesn't wait between the taps. Three requests are the chooser's own and one per tap;
// two controllers are the chooser and a single county page, where a page per tap would make three.
TEST_F(CountyPagesTest, TwoQuickTapsOpenOnePageForTheLastCounty) {
  openChooser();
  ASSERT_TRUE(sb.driver.tap("临溪县"));
  ASSERT_TRUE(sb.driver.tap("青石县"));
  waitForRequests(kMenusAction, 3, {chooser->netService()});
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  ASSERT_NE(detail(), nullptr);
  EXPECT_EQ(detail()->siteTitle(), "青石县");
  EXPECT_EQ(countyNow(), "qingshi");
}

// The stack grows from chooser to county page to nested chooser, then drops back by one. No tile
// is tapped after the pop, so it is the county page's return to the top that has to bring the
// county back.
TEST_F(CountyPagesTest, TheCountyPageSetsItsCountyAgainOnReturn) {
  openChooser();
  ASSERT_TRUE(sb.driver.tap("临溪县"));
  waitForRequests(kMenusAction, 2, {chooser->netService()});
  ASSERT_NE(detail(), nullptr);
  // The county's own chooser clears the site when it shows.
  ASSERT_TRUE(sb.driver.tap("区县"));
  settle();
  auto* nested = dynamic_cast<CountyController*>(nav->topViewController());
  ASSERT_NE(nested, nullptr);
  // Both choosers have the same class; this flag shows that the one on top is the nested one.
  EXPECT_TRUE(nested->isFromCounty());
  EXPECT_EQ(countyNow(), std::nullopt);
  // Lets the nested chooser's list finish before the pop, so that a late reply can't disturb the
  // county check after it.
  waitForRequests(kMenusAction, 3, {nested->netService()});
  nav->popViewController(false);
  settle();
  ASSERT_NE(detail(), nullptr);
  EXPECT_EQ(countyNow(), "linxi");
}

// A county's type_value travels as the X-Site header, where a carriage return and line feed would
// end the line and turn the rest into a header of its own, here X-Evil.
TEST_F(CountyPagesTest, ALineBreakInACountyNeverReachesTheHeaders) {
  // The entry has to be changed before setMenu(), so openChooser(), which takes the station's
  // entry as it is, can't be used here.
  auto entry = siteEntry();
  entry->sub_menu = Json::array({{{"name", "恶意县"}, {"type_value", "linxi\r\nX-Evil: 1"}}});
  chooser = std::make_shared<CountyController>();
  chooser->setMenu(entry);
  showInNavigation(chooser);
  waitForRequests(kMenusAction, 1, {chooser->netService()});
  ASSERT_TRUE(sb.driver.tap("恶意县"));
  waitForRequests(kMenusAction, 2, {chooser->netService()});
  auto sent = requests(kMenusAction).back();
  EXPECT_EQ(sent.header("X-Evil"), std::nullopt);
  const std::string site = header(sent, "X-Site");
  EXPECT_EQ(site.find('\r'), std::string::npos);
  EXPECT_EQ(site.find('\n'), std::string::npos);
}

// The expected widths are a third of the screen cut to whole points, so three tiles fit in a row:
// 320 / 3 = 106.67 gives 106, and 3 * 106 = 318. The heights equal 0.3 of the screen width rounded
// up: 375 gives 112.5 and so 113, 414 gives 124.2 and so 125. The icon scales from 45 at width 320
// without rounding, to 52.734375 at 375.
TEST(CountyTiles, TileAndIconSizeFollowTheScreenWidth) {
  struct Case {
    double width;
    int tileWidth, tileHeight;
    double icon;
  };
  for (auto c :
       {Case{320, 106, 96, 45}, Case{375, 125, 113, 375.0 * 45 / 320}, Case{414, 138, 125, 414.0 * 45 / 320}}) {
    auto tile = CountyController::tileSize(c.width);
    EXPECT_EQ(tile.width, c.tileWidth) << c.width;
    EXPECT_EQ(tile.height, c.tileHeight) << c.width;
    EXPECT_DOUBLE_EQ(CountyCell::iconSide(c.width), c.icon);
  }
}

TEST_F(CountyPagesTest, ASmallScreenShowsThreeTilesARowWithoutSpacing) {
  // The screen is narrowed before the chooser is made, so that its tiles are measured against the
  // new width.
  device::Device::current().setScreenForTesting({320, 568, 2});
  openChooser();
  EXPECT_EQ(chooser->cellWidth(), 106);
  EXPECT_EQ(chooser->cellHeight(), 96);
  auto* tile = sb.driver.find("临溪县");
  ASSERT_NE(tile, nullptr);
  auto cells = chooser->collectionView()->visibleCells();
  ASSERT_EQ(cells.size(), 2u);
  // The second tile starts exactly where the first ends, at 0 + 106; a gap between them would push
  // it further right.
  EXPECT_DOUBLE_EQ(cells[1]->frame().x(), 106);
  EXPECT_DOUBLE_EQ(cells[1]->frame().width(), 106);
  auto* cell = dynamic_cast<CountyCell*>(cells[0].get());
  ASSERT_NE(cell, nullptr);
  EXPECT_DOUBLE_EQ(cell->icon.lock()->frame().width(), 45);
}

// pageForEntry() is static, so the table runs before a chooser is opened; the taps afterwards take
// one entry through the real page. The county mark is read through BaseViewController, the base
// these different pages share.
TEST_F(CountyPagesTest, EveryCountyEntryTypeOpensItsPageMarkedFromTheCounty) {
  struct Case {
    const char* type;
    const char* page;
  };
  const std::vector<Case> table = {{"menu0", "NewsCenterController"},
                                   {"menu2", "ZhiBoPageViewController"},
                                   {"menu4", "WebController"},
                                   {"menu5", "LifeCenterController"},
                                   {"menu7", "SearchController"},
                                   {"menu8", "ScreenPageViewController"},
                                   {"menu11", "ShiShiJiaoTongViewController"},
                                   {"menu34", "MingRenTangPageViewController"},
                                   {"menu35", "NewsCenterController"},
                                   {"site", "CountyController"}};
  for (const auto& c : table) {
    auto entry = BaseModel::make<MenuModel>(Json{{"name", "条目"}, {"type", c.type}, {"type_value", "1"}});
    auto page = CountyDetailController::pageForEntry(entry);
    ASSERT_TRUE(page) << c.type;
    EXPECT_EQ(page->className(), c.page) << c.type;
    auto* base = dynamic_cast<BaseViewController*>(page.get());
    ASSERT_NE(base, nullptr) << c.type;
    EXPECT_TRUE(base->isFromCounty()) << c.type;
  }
  // A type without a page must give null, not some default page.
  for (const char* unknown : {"menu9", "menu23", "", "menu100"})
    EXPECT_FALSE(CountyDetailController::pageForEntry(BaseModel::make<MenuModel>(Json{{"type", unknown}}))) << unknown;

  // A page from the county keeps the back button: its menu button was never added.
  openChooser();
  ASSERT_TRUE(sb.driver.tap("临溪县"));
  waitForRequests(kMenusAction, 2, {chooser->netService()});
  ASSERT_TRUE(sb.driver.tap("实时路况"));
  settle();
  auto* traffic = dynamic_cast<ShiShiJiaoTongViewController*>(nav->topViewController());
  ASSERT_NE(traffic, nullptr);
  EXPECT_TRUE(traffic->isFromCounty());
  // The same page opened from the side menu hides this button, as TrafficAndFameTest checks.
  EXPECT_FALSE(traffic->backBtn()->isHidden());
}

// A county's news and its columns show the county's rows: each channel of its news page and each
// tab of its columns page, tapped as a person taps them, shows the first row the station lists
// for it.
TEST_F(CountyPagesTest, EachCountysNewsChannelsAndColumnTabsShowTheirRows) {
  const Json lists = station.data("lists");
  const Json categories = station.data("news_category");
  // A fatal assertion inside a lambda leaves just the lambda. The calls to this one are not
  // wrapped, so a category without its row is reported and the walk goes on to the next.
  auto showsFirstRowOf = [&](const std::string& catid) {
    ASSERT_TRUE(lists.contains(catid) && !lists[catid].empty()) << "no rows for " << catid;
    const std::string title = lists[catid][0].value("title", "");
    EXPECT_TRUE(sb.loop.runUntil(
        [&] {
          // Handles what has arrived and lays the window out again before each look, since new
          // rows need a layout to be on show.
          settle();
          return sb.driver.isShowing(title);
        },
        60))
        << catid << " " << title << "\n"
        << sb.driver.dump();
  };
  // Taps a tab once it is shown: a page's tabs come with its request.
  auto tapOnceShown = [&](const std::string& text) {
    ASSERT_TRUE(sb.loop.runUntil(
        [&] {
          settle();
          return sb.driver.isShowing(text);
        },
        60))
        << text;
    ASSERT_TRUE(sb.driver.tap(text)) << text;
  };
  for (const char* site : {"linxi", "qingshi"}) {
    SCOPED_TRACE(site);
    // Each round opens a new chooser, and its counts of 1 and 2 have to start from an empty log.
    station.clearRequestLog();
    openChooser();
    const Json menu = station.data(std::string("menus_") + site);
    ASSERT_TRUE(sb.driver.tap(site == std::string("linxi") ? "临溪县" : "青石县"));
    waitForRequests(kMenusAction, 2, {chooser->netService()});
    size_t opened = 0;
    for (const auto& entry : menu) {
      const std::string type = entry.value("type", "");
      // menu0 opens the news page and menu8 the columns page; the menu's other entries are passed
      // over.
      if (type != "menu0" && type != "menu8") continue;
      ASSERT_TRUE(sb.driver.tap(entry.value("name", ""))) << entry.dump();
      settle();
      if (type == "menu0") {
        // type_value can hold several parts joined by ";", and the first is the category id:
        // "12;3" would give "12".
        const std::string catid = foundation::split(entry.value("type_value", ""), ";")[0];
        ASSERT_TRUE(categories.contains(catid)) << "the station has no channels for " << catid;
        const Json& channels = categories[catid]["children"];
        ASSERT_FALSE(channels.empty());
        for (const auto& channel : channels) {
          // Here a fatal failure has to end the test: with the tab not tapped, the row check would
          // look at the wrong list.
          ASSERT_NO_FATAL_FAILURE(tapOnceShown(channel.value("catname", "")));
          showsFirstRowOf(channel.value("catid", ""));
        }
      } else {
        ASSERT_FALSE(entry["sub_menu"].empty());
        for (const auto& tab : entry["sub_menu"]) {
          ASSERT_NO_FATAL_FAILURE(tapOnceShown(tab.value("name", "")));
          showsFirstRowOf(tab.value("type_value", ""));
        }
      }
      ++opened;
      // Goes back to the county page, whose tiles the next turn of the loop taps.
      nav->popViewController(false);
      settle();
    }
    // Catches a walk that skipped its entries: with nothing opened, the loop above would pass
    // without checking a row.
    EXPECT_EQ(opened, 2u);
  }
}

// The choice made by the tap has to survive the login: no second tap follows, yet the hall of fame
// must end up on top and still carry its county mark.
TEST_F(CountyPagesTest, AnEntryThatNeedsLoginOpensAfterTheLogin) {
  openChooser();
  ASSERT_TRUE(sb.driver.tap("临溪县"));
  waitForRequests(kMenusAction, 2, {chooser->netService()});
  ASSERT_TRUE(sb.driver.tap("名人堂"));
  settle();
  EXPECT_NE(dynamic_cast<LoginController*>(nav->topViewController()), nullptr);

  // The session a login stores, then the server's acceptance on the login screen.
  request_test::signIn("tok");
  auto* login = dynamic_cast<LoginController*>(nav->topViewController());
  ResponseModel accepted;
  accepted.setMessage("登录成功");
  // Hands the login screen an accepted reply directly, without a login request to the station. The
  // session is stored before this, so it is in place when the screen acts on the reply.
  login->handleLoginReply(accepted);
  sb.advance(1);
  settle();
  auto* fame = dynamic_cast<MingRenTangPageViewController*>(nav->topViewController());
  ASSERT_NE(fame, nullptr);
  EXPECT_TRUE(fame->isFromCounty());
}

}  // namespace
}  // namespace county_test
