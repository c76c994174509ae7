// The news home against the sample station: its channel request, the tabs in server or
// subscription order, the guess tab's rule and the tab width.
#include "NewsFixture.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/NotificationNames.h"
#include "view/news/NewsCenterController.h"
#include "view/news/NewsListController.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace news_test {
namespace {

class NewsCenterTest : public NewsWorld {
 protected:
  std::shared_ptr<NewsCenterController> openHome(bool recommend = false, const std::string& typeValue = "11;0") {
    auto home = std::make_shared<NewsCenterController>();
    home->setMenu(BaseModel::make<MenuModel>(Json{{"name", "新闻"}, {"type_value", typeValue}}));
    home->setIsRecommend(recommend);
    nav = showInNavigation(home);
    settle();
    return home;
  }
  static std::vector<std::string> tabNames(const NewsCenterController& home) {
    std::vector<std::string> out;
    for (const auto& c : home.categorys()) out.push_back(c->catname.value_or("?"));
    return out;
  }
};

TEST_F(NewsCenterTest, TabsFromTheServerWithTheGuessTabLast) {
  auto home = openHome();
  auto sent = requests(kCategoryAction);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["catid"], "11");
  EXPECT_EQ(sent[0].params["_ck"], "catid,catname,child,full_path,itv_other");
  EXPECT_EQ(sent[0].params["_nk"], "catid,catname,full_path,itv_setting,itv_other");
  EXPECT_EQ(tabNames(*home), (std::vector<std::string>{"要闻", "本地", "社会", "文娱", "体育", "视频", "猜你喜欢"}));
  EXPECT_EQ(home->tabCount(), 7u);
  // The first tab's list asked for its banner, then its first page.
  auto lists = requests(kListsAction);
  ASSERT_GE(lists.size(), 2u);
  EXPECT_EQ(lists[0].params["catid"], "101");
  EXPECT_EQ(lists[1].params["catid"], "12");
  // The server's channels became the catalogue and the first subscriptions, the first fixed.
  auto rows = MenuRssStoreService::sharedInstance().fetchAllLocalRss();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].fixed(), "1");
  EXPECT_EQ(rows[1].fixed(), "0");
  EXPECT_EQ(rows[0].banner_catid(), 101);
  ASSERT_TRUE(MenuService::sharedInstance().getRss());
  EXPECT_EQ(MenuService::sharedInstance().getRss()->lists.at(0)->name, "新闻");
}

// The avatar at the bar's right shows a picture and no text: it has a name, by which the shell
// and an assistive tool find it, and a tap there opens the user centre.
TEST_F(NewsCenterTest, TheAvatarIsFoundByItsNameAndATapOpensTheUserCentre) {
  auto home = openHome();
  ui::View* avatar = sb.driver.findPath("#userAvatar");
  ASSERT_TRUE(avatar) << sb.driver.dump();
  const ui::Rect drawn = avatar->convertRectToView(avatar->bounds(), nullptr);
  ASSERT_TRUE(sb.driver.tapAt({drawn.midX(), drawn.midY()}));
  ASSERT_TRUE(sb.loop.runUntil(
      [&] {
        settle();
        return nav->topViewController() && nav->topViewController()->className() == "UserCenterController";
      },
      60));
}

TEST_F(NewsCenterTest, SubscriptionOrderNamesTheTabsAfterAnEdit) {
  auto home = openHome();
  auto rows = MenuRssStoreService::sharedInstance().fetchAllLocalRss();
  ASSERT_EQ(rows.size(), 6u);
  // The user keeps 要闻, 体育 and 本地, in that order.
  auto keep = [&](size_t i) {
    auto channel = std::make_shared<RssCateModel>();
    channel->rss_id = rows[i].rss_id();
    channel->name = rows[i].name();
    channel->fixed = rows[i].fixed();
    return channel;
  };
  MenuRssStoreService::sharedInstance().saveRss({keep(0), keep(4), keep(1)});
  foundation::NotificationCenter::defaultCenter().post(notifications::kUpdateRssMenuNotification);
  settle();
  EXPECT_EQ(requests(kCategoryAction).size(), 2u);
  EXPECT_EQ(tabNames(*home), (std::vector<std::string>{"要闻", "体育", "本地", "猜你喜欢"}));
}

TEST_F(NewsCenterTest, NoGuessTabForRecommendOrACounty) {
  auto recommend = openHome(true);
  EXPECT_EQ(tabNames(*recommend).back(), "视频");
  EXPECT_TRUE(MenuRssStoreService::sharedInstance().fetchAllLocalRss().empty()) << "menu35 leaves the store alone";
  ConfigService::sharedInstance().setSite("linxi");
  auto county = openHome();
  EXPECT_EQ(tabNames(*county).back(), "视频");
  ConfigService::sharedInstance().setSite(std::nullopt);
}

TEST_F(NewsCenterTest, AFailedRequestLeavesThePagerEmpty) {
  auto home = openHome(false, "99");
  EXPECT_TRUE(home->categorys().empty());
  EXPECT_EQ(home->tabCount(), 0u);
}

TEST_F(NewsCenterTest, TheTabStripEndsWhereThePlusBeginsAndEveryTabIsTappedWhereItIsDrawn) {
  auto home = openHome();
  ui::ScrollView* strip = home->tabsView();
  ui::Button* plus = home->rssAddBtn().get();
  ASSERT_TRUE(strip && plus);
  const ui::Rect stripInWindow = strip->convertRectToView(strip->bounds(), nullptr);
  const ui::Rect plusInWindow = plus->convertRectToView(plus->bounds(), nullptr);
  EXPECT_EQ(stripInWindow.maxX(), plusInWindow.minX());
  EXPECT_EQ(plusInWindow.maxX(), ui::Screen::mainBounds().width());
  // The fifth tab, which the "+" used to cover, shows in part at the strip's end and answers a tap
  // on what shows of it.
  ui::View* sports = sb.driver.find("体育");
  ASSERT_TRUE(sports);
  const ui::Rect sportsInWindow = sports->superview()->convertRectToView(sports->superview()->bounds(), nullptr);
  ASSERT_LT(sportsInWindow.minX(), stripInWindow.maxX());
  ASSERT_TRUE(sb.driver.tapAt({(sportsInWindow.minX() + stripInWindow.maxX()) / 2, sportsInWindow.midY()}));
  settle();
  EXPECT_EQ(home->activeTabIndex(), 4u);
  // The last tab, once the strip is dragged far enough left, shows whole and answers too.
  ASSERT_TRUE(sb.driver.drag(strip, -400, 0));
  settle();
  ui::View* guess = sb.driver.find(NewsCenterController::kGuessName);
  ASSERT_TRUE(guess);
  const ui::Rect guessInWindow = guess->superview()->convertRectToView(guess->superview()->bounds(), nullptr);
  // Dragged to its end, the strip ends with the last tab, at the button's edge.
  EXPECT_NEAR(guessInWindow.maxX(), plusInWindow.minX(), 0.001);
  ASSERT_TRUE(sb.driver.tap(guess));
  settle();
  EXPECT_EQ(home->activeTabIndex(), 6u);
}

// A server that names thousands of channels: the home shows at once with the tabs in sight built
// (the others as the strip comes to them) and only the first channel's list made, and the
// subscriptions take every channel. The first tab, a tab further on and a far one all work.
TEST_F(NewsCenterTest, ThousandsOfChannelsShowWithOnlyWhatIsInSightBuilt) {
  constexpr size_t kChannels = 5000;
  Json children = Json::array();
  for (size_t i = 0; i < kChannels; ++i) {
    const std::string id = std::to_string(1000 + i);
    children.push_back({{"catid", id},
                        {"catname", "频道" + std::to_string(i)},
                        {"child", "0"},
                        {"full_path", "首页/新闻/频道" + std::to_string(i)},
                        {"itv_other", Json::array({{{"type", "banner"}, {"value", "101"}}})}});
  }
  station.addAction("mob", kCategoryAction, [children](const station::Request&) {
    return station::Reply::ok({{"catid", "11"}, {"catname", "新闻"}, {"children", children}});
  });
  // Every channel has one item of its own.
  station.addAction("mob", kListsAction, [](const station::Request& request) {
    const std::string catid = request.params.value("catid", "");
    return station::Reply::ok({{"lists", Json::array({{{"id", catid + "01"},
                                                       {"catid", catid},
                                                       {"title", "栏目" + catid + "的新闻"},
                                                       {"contenttype", "2"},
                                                       {"inputtime", "1699999400"}}})}});
  });
  auto home = openHome();
  ASSERT_EQ(home->tabCount(), kChannels + 1);
  EXPECT_EQ(home->categorys().back()->catname, NewsCenterController::kGuessName);
  EXPECT_EQ(MenuRssStoreService::sharedInstance().fetchAllLocalRss().size(), kChannels);
  auto built = [&] {
    size_t n = 0;
    for (const auto& tab : home->tabs()) n += tab ? 1 : 0;
    return n;
  };
  auto pages = [&] {
    size_t n = 0;
    for (const auto& page : home->contents()) n += page ? 1 : 0;
    return n;
  };
  // Whether a channel's list asked for its items.
  auto asked = [&](size_t channel) {
    for (const auto& r : requests(kListsAction))
      if (r.params.value("catid", "") == std::to_string(1000 + channel)) return true;
    return false;
  };
  EXPECT_LT(built(), 30u);
  EXPECT_EQ(pages(), 1u);
  EXPECT_TRUE(sb.driver.isShowing("频道0"));
  EXPECT_TRUE(asked(0));
  EXPECT_FALSE(asked(1));
  EXPECT_TRUE(sb.driver.isShowing("栏目1000的新闻"));

  ASSERT_TRUE(sb.driver.tap("频道2")) << sb.driver.dump();
  settle();
  EXPECT_EQ(home->activeTabIndex(), 2u);
  EXPECT_TRUE(asked(2));
  EXPECT_TRUE(sb.driver.isShowing("栏目1002的新闻"));
  EXPECT_LE(pages(), 3u);

  // Dragged along, the strip builds the tabs it comes to, and one of them answers a tap.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(sb.driver.drag(home->tabsView(), -300, 0));
  settle();
  const auto seen = static_cast<uint64_t>(home->tabsView()->contentOffset().x / home->tabWidth());
  ASSERT_GT(seen, 10u);
  const std::string far = "频道" + std::to_string(seen + 1);
  ASSERT_TRUE(sb.driver.tap(far)) << sb.driver.dump();
  settle();
  EXPECT_EQ(home->activeTabIndex(), seen + 1);
  EXPECT_TRUE(asked(seen + 1));
  EXPECT_LT(built(), 60u);
  EXPECT_LE(pages(), 4u);
}

TEST_F(NewsCenterTest, ParentCategoryAndTabWidth) {
  EXPECT_EQ(NewsCenterController::parentCatid("11;0"), "11");
  EXPECT_EQ(NewsCenterController::parentCatid("12"), "12");
  EXPECT_EQ(NewsCenterController::parentCatid("abc;1"), "0");
  auto home = openHome(true);  // six tabs
  const double w = ui::Screen::mainBounds().width();
  EXPECT_EQ(home->getRssWith(5), static_cast<int>(w / 5));
  EXPECT_EQ(home->getRssWith(8), static_cast<int>(w / 6));
}

}  // namespace
}  // namespace news_test
