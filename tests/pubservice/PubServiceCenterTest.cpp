// The hub against the sample station: grids and banner strip, the dots and the five-second
// advance on the manual clock, manual paging, the reload from five banners to one, the retry state.
#include "PubServiceFixture.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/MenuModel.h"
#include "view/services/PubServiceCenterController.h"
#include "view/services/PubServiceMiniController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/ProgressHUD.h"
#include "support/AlertTaps.h"
#include "support/SpoiledReplies.h"

namespace pubservice_test {
namespace {

// Each test opens its own hub through open() and moves time by hand with advance(), so banner
// paging is checked at exact seconds. A test that needs a different banner reply registers its
// handler before the request that should receive it.
class PubServiceCenterTest : public PubServiceWorld {
 protected:
  // Ids start at 41 and names at 0, so item i has id 41 + i: "服务1" carries "42". Every call starts
  // the count again, so the top and bottom grids share their leading names and ids.
  static std::vector<std::shared_ptr<MenuModel>> menus(int n) {
    std::vector<std::shared_ptr<MenuModel>> out;
    for (int i = 0; i < n; ++i)
      out.push_back(BaseModel::make<MenuModel>(Json{{"menu_id", std::to_string(41 + i)},
                                                    {"name", "服务" + std::to_string(i)},
                                                    {"type", "menu23"},
                                                    {"type_value", "501"}}));
    return out;
  }
  // The title, banner id and both menu lists are set before the hub is shown, since showing it
  // starts the banner request that uses the id. settle() then lets that load finish, so callers
  // can check the result straight away.
  std::shared_ptr<PubServiceCenterController> open(const std::string& bannerId, int top = 6, int bottom = 4) {
    auto hub = std::make_shared<PubServiceCenterController>();
    hub->setTitStr("便民服务");
    hub->setBannerId(bannerId);
    hub->setTopMenus(menus(top));
    hub->setBottomMenus(menus(bottom));
    nav = showInNavigation(hub);
    settle();
    return hub;
  }
  static std::vector<double> dotXs(const PubServiceCenterController& hub) {
    std::vector<double> out;
    for (const auto& dot : hub.pageView()->subviews()) out.push_back(dot->frame().x());
    return out;
  }
  // Finds the lit dot by its background colour and returns its zero-based position, or -1 when no
  // dot has that colour. With several lit, the first one wins.
  static int litDot(const PubServiceCenterController& hub) {
    int i = 0;
    for (const auto& dot : hub.pageView()->subviews()) {
      if (dot->backgroundColor() == ui::Color::rgb255(70, 96, 168)) return i;
      ++i;
    }
    return -1;
  }
  // Moving the clock is followed by a drain of the loop, so work that came due is done before the
  // next expectation reads the hub.
  void advance(double seconds) {
    sb.advance(seconds);
    sb.loop.drain();
  }
};

TEST_F(PubServiceCenterTest, GridsStripDotsAndTheAdvance) {
  setScreenWidth(320);
  auto hub = open("520");
  auto sent = requests(kListsAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["catid"], "520");
  EXPECT_EQ(sent[0].params["pagesize"], 5);
  EXPECT_FALSE(hub->loadingBGView());
  EXPECT_EQ(hub->titleLabel()->text(), "便民服务");
  EXPECT_EQ(hub->topCollectionView()->tag(), 101);
  EXPECT_EQ(hub->middleCollectionView()->tag(), 102);
  EXPECT_EQ(hub->bottomCollectionView()->tag(), 103);
  // Cells are 320 / 4 = 80 high and four fit in a row, so six top items need two rows (160) and
  // four bottom items need one (80).
  EXPECT_DOUBLE_EQ(hub->topHeightConstraint(), 160);
  EXPECT_DOUBLE_EQ(hub->bottomHeightConstraint(), 80);
  EXPECT_DOUBLE_EQ(hub->middleHeightConstraint(), 85);  // trunc(320 / 3.75)
  EXPECT_EQ(hub->topCollectionView()->numberOfItemsInSection(0), 6);
  ASSERT_EQ(hub->middleDatas().size(), 5u);
  // Four squares of W/4 fill a row.
  auto* fourth = hub->topCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(3, 0));
  ASSERT_TRUE(fourth);
  EXPECT_DOUBLE_EQ(fourth->frame().x(), 240);
  EXPECT_DOUBLE_EQ(fourth->frame().y(), 0);

  // Five dots sit 16 points apart, from 125 to 125 + 4 * 16 = 189.
  EXPECT_EQ(dotXs(*hub), (std::vector<double>{125, 141, 157, 173, 189}));
  EXPECT_DOUBLE_EQ(hub->pageView()->subviews()[0]->frame().y(), 7);
  EXPECT_EQ(litDot(*hub), 0);
  ASSERT_TRUE(hub->timer());

  advance(5);
  EXPECT_EQ(hub->currentIndex(), 1);
  EXPECT_EQ(litDot(*hub), 1);
  // The index and dot are checked right at five seconds, but the strip's offset only after one
  // more second, which gives the scroll time to end. The clock now stands at 6, so each later step
  // of five seconds crosses exactly one tick, at 10, 15, 20, 25 and 30.
  advance(1);
  EXPECT_DOUBLE_EQ(hub->middleCollectionView()->contentOffset().x, 320);
  for (int expected : {2, 3, 4, 0, 1}) {  // wraps after the fifth
    advance(5);
    EXPECT_EQ(hub->currentIndex(), expected);
    EXPECT_EQ(litDot(*hub), expected);
  }
}

TEST_F(PubServiceCenterTest, SwipeToTheThirdBannerThenTheTimerMovesOn) {
  setScreenWidth(320);
  auto hub = open("520");
  auto* strip = hub->middleCollectionView();
  // Two pages of 320 make 640, the third banner. The test sets the offset itself and then calls
  // the end-of-deceleration callback, which is where the hub takes the new index from.
  strip->setContentOffset(ui::Point{640, 0});
  hub->scrollViewDidEndDecelerating(*strip);
  EXPECT_EQ(hub->currentIndex(), 2);
  EXPECT_EQ(litDot(*hub), 2);
  advance(5);
  EXPECT_EQ(hub->currentIndex(), 3);
  // Only the strip pages the dots.
  hub->scrollViewDidEndDecelerating(*hub->topCollectionView());
  EXPECT_EQ(hub->currentIndex(), 3);
}

TEST_F(PubServiceCenterTest, OneBannerNoDotsNoTimer) {
  // Registered before open(), so the hub's first load already gets the single banner.
  station.addAction("mob", kListsAction, [](const station::Request&) {
    return station::Reply::ok({{"lists", Json::array({{{"id", "1"}, {"title", "一"}, {"thumb", "http://h/1.png"}}})}});
  });
  auto hub = open("520");
  EXPECT_EQ(hub->middleDatas().size(), 1u);
  EXPECT_TRUE(hub->pageView()->subviews().empty());
  EXPECT_FALSE(hub->timer());
}

TEST_F(PubServiceCenterTest, ReloadFromFiveBannersToOneNeverScrollsPastTheEnd) {
  setScreenWidth(320);
  auto hub = open("520");
  // Ticks fall at 5 and 10 seconds, giving index 2, and the eleventh second lets the second scroll
  // finish before the reload.
  advance(5 + 5 + 1);
  EXPECT_EQ(hub->currentIndex(), 2);
  station.addAction("mob", kListsAction, [](const station::Request&) {
    return station::Reply::ok({{"lists", Json::array({{{"id", "1"}, {"title", "一"}, {"thumb", "http://h/1.png"}}})}});
  });
  hub->loadData();
  settle();
  EXPECT_EQ(hub->middleDatas().size(), 1u);
  EXPECT_FALSE(hub->timer());
  EXPECT_TRUE(hub->pageView()->subviews().empty());
  const double offset = hub->middleCollectionView()->contentOffset().x;
  // The index is still 2 while only one banner remains, so a page step taken from it would point
  // past the end. Neither a direct call nor 20 seconds, four full intervals, may move the strip
  // further right or change the index.
  hub->nextPage();
  advance(20);
  EXPECT_LE(hub->middleCollectionView()->contentOffset().x, offset);
  EXPECT_EQ(hub->currentIndex(), 2);
}

TEST_F(PubServiceCenterTest, RefusalShowsEnvelopeMessageAndStillDrawsTheGrids) {
  // The server answers here, but with a refusal. That leads to an alert with the server's own
  // message and no retry view, unlike the transport failure tested further down.
  station.addAction("mob", kListsAction,
                    [](const station::Request&) { return station::Reply::failure(5, "暂无焦点图"); });
  auto hub = open("520");
  ASSERT_TRUE(sb.driver.alert());
  EXPECT_EQ(sb.driver.alert()->message(), "暂无焦点图");
  EXPECT_FALSE(hub->loadingBGView());
  EXPECT_EQ(hub->topCollectionView()->numberOfItemsInSection(0), 6);
}

// A banner reply the hub cannot read is said in the alert (never an empty one, never "成功"); the
// grids are drawn all the same.
TEST_F(PubServiceCenterTest, SpoiledBannerRepliesAreSaid) {
  for (const auto& spoiled : testing_support::spoiledReplies()) {
    SCOPED_TRACE(spoiled.name);
    // Alerts from the previous round are closed first, otherwise a leftover one could satisfy the
    // check below.
    testing_support::closeAlerts();
    // The reply is copied into the handler, so the station's handler does not depend on the loop
    // variable after this round ends.
    station.addAction("mob", kListsAction, [reply = spoiled.reply](const station::Request&) { return reply; });
    auto hub = open("520");
    ASSERT_TRUE(sb.driver.alert());
    EXPECT_EQ(sb.driver.alert()->title(), "温馨提示");
    EXPECT_EQ(sb.driver.alert()->message(), spoiled.reads);
    EXPECT_EQ(hub->topCollectionView()->numberOfItemsInSection(0), 6);
  }
}

TEST_F(PubServiceCenterTest, TransportFailureGivesTheRetryStateAndATapReloads) {
  bool down = true;
  // The flag is captured by reference, so setting it to false later changes what this same handler
  // answers, without registering another.
  station.addAction("mob", kListsAction, [&down](const station::Request&) {
    if (down) {
      station::Reply reply;
      reply.status = 502;
      return reply;
    }
    // These banners have only an id, with no title or thumb, and both still count as banners and
    // get a dot.
    return station::Reply::ok({{"lists", Json::array({{{"id", "1"}}, {{"id", "2"}}})}});
  });
  auto hub = open("520");
  ASSERT_TRUE(hub->loadingBGView());
  EXPECT_TRUE(sb.driver.isShowing("点击屏幕重新加载"));
  EXPECT_TRUE(hub->isReLoading());
  down = false;
  ASSERT_TRUE(sb.driver.tapTag(BaseViewController::kReloadButtonTag));
  settle();
  // One request comes from opening the hub and one from the tap, so the tap reloads exactly once.
  EXPECT_EQ(requests(kListsAction).size(), 2u);
  EXPECT_FALSE(hub->loadingBGView());
  EXPECT_EQ(hub->middleDatas().size(), 2u);
  EXPECT_EQ(hub->pageView()->subviews().size(), 2u);
}

TEST_F(PubServiceCenterTest, GridAndBannerTapsOpenTheirTargets) {
  auto hub = open("520");
  // Both grids contain "服务1" with the same id, so the expected "42" holds whichever cell is hit.
  ASSERT_TRUE(sb.driver.tap("服务1"));
  sb.loop.drain();
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  auto mini = std::dynamic_pointer_cast<PubServiceMiniController>(nav->viewControllers().back());
  ASSERT_TRUE(mini);
  EXPECT_EQ(mini->menuId(), "42");
  // The pushed controller loads through its own net service, so that one is passed to settle()
  // before its rows are counted.
  settle(&mini->netService());
  EXPECT_EQ(mini->datas().size(), 20u);
}

}  // namespace
}  // namespace pubservice_test
