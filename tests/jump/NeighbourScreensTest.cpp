// The pages that the dispatcher, the push router and the main screen open before their own
// subsystems land: made by interface-file name, titled, showing and keeping their inputs.
#include "JumpFixture.h"

#include "lib/DataCenter/ConfigService.h"
#include "platform/ui/Nib.h"
#include "platform/ui/SideMenuControl.h"
#include "view/common/SideMenuAccess.h"
#include "view/common/WebController.h"
#include "view/content/GraphicLiveController.h"
#include "view/content/NewsContentController.h"
#include "view/content/PhotoViewController.h"
#include "view/media/MediaContentAudioController.h"
#include "view/media/MediaContentVideoController.h"
#include "view/media/MediaTVVideoController.h"
#include "view/media/ZhiBoPageViewController.h"
#include "view/news/NewsCenterController.h"
#include "view/news/SearchController.h"
#include "view/news/SpecialCollectController.h"
#include "view/news/SpecialMiniController.h"
#include "view/services/CountyController.h"
#include "view/services/CountyDetailController.h"
#include "view/services/LifeCenterController.h"
#include "view/services/MingRenTangPageViewController.h"
#include "view/services/PubServiceCollectController.h"
#include "view/services/PubServiceMiniController.h"
#include "view/services/ScreenPageViewController.h"
#include "view/services/ShiShiJiaoTongViewController.h"
#include "view/store/GameCenterController.h"
#include "view/store/GameRoomController.h"
#include "view/store/StoreCenterController.h"
#include "view/store/StoreDetailController.h"
#include "view/user/LoginController.h"
#include "view/user/RegController.h"
#include "view/user/UserCenterController.h"
#include "view/user/UserEditMobileController.h"

#include <typeinfo>

using jump_test::JumpFixture;

namespace {

template <class T>
bool makesItsClass() {
  auto screen = ui::Nib::instantiateController(T::kInterfaceFile);
  return screen && typeid(*screen) == typeid(T) && screen->nibName() == T::kInterfaceFile;
}

class FakeSideMenu : public ui::SideMenuControl {
 public:
  MenuState state = Closed;
  int requests = 0;
  MenuState menuState() const override { return state; }
  void setMenuState(MenuState s, std::function<void()> completion) override {
    ++requests;
    state = s;
    if (completion) completion();
  }
};

}  // namespace

TEST(NeighbourScreens, EachInterfaceFileMakesItsScreen) {
  EXPECT_TRUE(makesItsClass<SpecialCollectController>());
  EXPECT_TRUE(makesItsClass<SpecialMiniController>());
  EXPECT_TRUE(makesItsClass<NewsCenterController>());
  EXPECT_TRUE(makesItsClass<NewsContentController>());
  EXPECT_TRUE(makesItsClass<PhotoViewController>());
  EXPECT_TRUE(makesItsClass<GraphicLiveController>());
  EXPECT_TRUE(makesItsClass<MediaContentVideoController>());
  EXPECT_TRUE(makesItsClass<MediaTVVideoController>());
  EXPECT_TRUE(makesItsClass<MediaContentAudioController>());
  EXPECT_TRUE(makesItsClass<LoginController>());
  EXPECT_TRUE(makesItsClass<UserEditMobileController>());
  EXPECT_TRUE(makesItsClass<RegController>());
  EXPECT_TRUE(makesItsClass<UserCenterController>());
  EXPECT_TRUE(makesItsClass<StoreCenterController>());
  EXPECT_TRUE(makesItsClass<StoreDetailController>());
  EXPECT_TRUE(makesItsClass<GameRoomController>());
  EXPECT_TRUE(makesItsClass<GameCenterController>());
  EXPECT_TRUE(makesItsClass<PubServiceMiniController>());
  EXPECT_TRUE(makesItsClass<PubServiceCollectController>());
  EXPECT_TRUE(makesItsClass<WebController>());
}

namespace {

// A page whose own screen is still to come, as the stand-ins are made.
class ProbeStandIn : public StandInController {
 public:
  ProbeStandIn() : StandInController("ProbeStandIn", "点播") {}
  void setCatid(const std::string& v) { recordInput("catid", v); }
  void setContentid(const std::string& v) { recordInput("contentid", v); }
  void setNowTime(int64_t v) { recordInput("nowTime", v); }
  void setIsTop(bool v) { recordInput("isTop", v); }
};

}  // namespace

TEST_F(JumpFixture, AnOpenedScreenShowsItsTitleAndInputs) {
  auto video = std::make_shared<ProbeStandIn>();
  video->setCatid("12");
  video->setContentid("34");
  video->setNowTime(90);
  nav->pushViewController(video, false);
  sandbox.advance(1);
  EXPECT_TRUE(sandbox.driver.isShowing("点播"));
  auto* label = dynamic_cast<ui::Label*>(sandbox.driver.findTag(StandInController::kInputsLabelTag));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "catid: 12\ncontentid: 34\nnowTime: 90");
  // Inputs given after the page is up show as well.
  video->setIsTop(true);
  EXPECT_EQ(label->text(), "catid: 12\ncontentid: 34\nisTop: true\nnowTime: 90");

  // A menu page is titled with its entry's name.
  // (A recommendation news home shows its entry's name where the city home shows its title picture.)
  auto news = std::make_shared<NewsCenterController>();
  news->setMenu(menu({{"name", "本地新闻"}, {"type", "menu35"}, {"type_value", "3;4"}}));
  news->setIsRecommend(true);
  nav->pushViewController(news, false);
  sandbox.advance(1);
  EXPECT_TRUE(sandbox.driver.isShowing("本地新闻"));
  EXPECT_EQ(news->menu()->name, "本地新闻");

  auto life = LifeCenterController::initWith(menu({{"name", "生活服务"}}));
  EXPECT_EQ(life->menu()->name, "生活服务");
}

TEST_F(JumpFixture, PagersOpenTheSideMenuWhenItIsClosed) {
  auto side = std::make_shared<FakeSideMenu>();
  SideMenuAccess::setSource([side] { return side; });
  NewsCenterController news;
  ZhiBoPageViewController zhibo;
  ScreenPageViewController screens;
  MingRenTangPageViewController fame;
  for (auto transform : std::vector<std::function<void()>>{
           [&] { news.onDidFinishTransform(0); }, [&] { zhibo.onDidFinishTransform(0); },
           [&] { screens.onDidFinishTransform(0); }, [&] { fame.onDidFinishTransform(0); }}) {
    side->state = ui::SideMenuControl::Closed;
    side->requests = 0;
    transform();
    EXPECT_EQ(side->state, ui::SideMenuControl::LeftMenuOpen);
    transform();  // already open: not asked again
    EXPECT_EQ(side->requests, 1);
  }
  SideMenuAccess::setSource({});
  news.onDidFinishTransform(0);  // no side menu yet: nothing happens
}

TEST_F(JumpFixture, LivePageRefusesTheScheduleTabWithoutSchedule) {
  MediaTVVideoController live;
  EXPECT_TRUE(live.isCanActiveTab(0));
  EXPECT_TRUE(live.isCanActiveTab(1));
  EXPECT_EQ(sandbox.driver.alert(), nullptr);
  EXPECT_FALSE(live.isCanActiveTab(2));
  ASSERT_NE(sandbox.driver.alert(), nullptr);
  EXPECT_EQ(sandbox.driver.alert()->message(), "暂无回放节目单");
}

TEST_F(JumpFixture, GamePageTakesThePresetBeforeAndAfterLoading) {
  auto game = std::make_shared<GameCenterController>();
  game->setSwitchValue("c1");
  EXPECT_FALSE(game->isLoadView());
  EXPECT_EQ(game->gameChannel(), "");
  nav->pushViewController(game, false);
  sandbox.advance(1);
  EXPECT_TRUE(game->isLoadView());
  EXPECT_EQ(game->gameChannel(), "c1");
  game->reloadGameCenterView("c2");
  EXPECT_EQ(game->gameChannel(), "c2");
}

TEST_F(JumpFixture, CountyPageClearsTheSiteEachTimeItAppears) {
  ConfigService::sharedInstance().setSite("county_9");
  ASSERT_EQ(ConfigService::sharedInstance().site(), "county_9");
  auto county = std::make_shared<CountyController>();
  county->setMenu(menu({{"name", "区县"}}));
  nav->pushViewController(county, false);
  sandbox.advance(1);
  EXPECT_NE(ConfigService::sharedInstance().site(), "county_9");
}

TEST_F(JumpFixture, ArticleAnswersThePanBackOfItsNavigation) {
  auto article = std::make_shared<NewsContentController>();
  nav->pushViewController(article, false);
  sandbox.advance(1);
  EXPECT_EQ(nav->PzDelegate().get(), static_cast<PzNavigationControllerDelegate*>(article.get()));
}

TEST_F(JumpFixture, PublicServiceMenuCellsGoThroughTheDispatcher) {
  auto mini = std::make_shared<PubServiceMiniController>();
  nav->pushViewController(mini, false);
  sandbox.advance(1);
  mini->onDidTouchMenuCell(menu({{"name", "水费"}, {"type", "menu4"}, {"type_value", "http://h.cn/w"}}));
  EXPECT_EQ(topName(), "WebController");
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  EXPECT_EQ(services::AnalyticsMirror::shared().events().back().properties["pagename"], "水费");
}
