// The live section pager: one tab per sub-menu entry, the list of each tab by its type.
#include "MediaCentreFixture.h"

#include "lib/DataCenter/MenuModel.h"
#include "support/StandInController.h"
#include "view/common/TabView.h"
#include "view/media/RadioStationViewController.h"
#include "view/media/ZhiBoPageViewController.h"
#include "view/media/ZhiBoViewController.h"

#include "platform/ui/Label.h"

namespace media_centre_test {
namespace {

// Builds the parent entry from JSON, so the pager takes its tabs from a parsed model. `subMenu` is
// passed by value and moved in, so a temporary array is not copied.
std::shared_ptr<MenuModel> liveMenu(Json subMenu) {
  return BaseModel::make<MenuModel>(Json{{"name", "直播"}, {"type", "menu2"}, {"sub_menu", std::move(subMenu)}});
}

class LivePagerTest : public MediaCentreWorld {};

TEST_F(LivePagerTest, TabsComeFromTheSubMenuAndEachTypeGetsItsList) {
  auto pager = std::make_shared<ZhiBoPageViewController>();
  // Four elements give three tabs: the last is a bare string rather than an object, and it must be
  // dropped without disturbing the entries before it.
  pager->setMenu(liveMenu(
      Json::array({{{"name", "电视直播"}, {"type", "menu9"}, {"type_value", "30"}, {"full_path", "首页/直播/电视"}},
                   {{"name", "广播直播"}, {"type", "menu28"}, {"type_value", "31"}, {"full_path", "首页/直播/广播"}},
                   {{"name", "其他"}, {"type", "menu99"}, {"full_path", "首页/直播/其他"}},
                   "not an entry"})));
  auto nav = showInNavigation(pager);
  ASSERT_EQ(pager->tabCount(), 3u);
  EXPECT_EQ(pager->titleLabel()->text(), "直播");
  EXPECT_DOUBLE_EQ(pager->tabsView()->frame().height(), 36);
  // The tabs share the window width equally: 375 / 3 = 125 pt each.
  EXPECT_DOUBLE_EQ(pager->tabViewAtIndex(1)->frame().width(), 375.0 / 3);
  EXPECT_EQ(pager->tabsView()->backgroundColor(), ui::Color::white());
  EXPECT_TRUE(sb.driver.isShowing("电视直播"));
  EXPECT_TRUE(sb.driver.isShowing("广播直播"));

  // The type picks the controller class, and each list must receive its own entry and the
  // navigation controller it pushes on.
  auto tv = std::dynamic_pointer_cast<ZhiBoViewController>(pager->viewControllerAtIndex(0));
  ASSERT_TRUE(tv);
  EXPECT_EQ(tv->dictInfo()["type_value"], "30");
  EXPECT_EQ(tv->nav(), nav.get());
  auto radio = std::dynamic_pointer_cast<RadioStationViewController>(pager->viewControllerAtIndex(1));
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->dictInfo()["name"], "广播直播");
  EXPECT_EQ(radio->nav(), nav.get());
  auto other = pager->viewControllerAtIndex(2);
  ASSERT_TRUE(other);
  // Type menu99 matches neither list above, yet index 2 must still yield a controller, and not a
  // StandInController.
  EXPECT_FALSE(std::dynamic_pointer_cast<StandInController>(other));

  ASSERT_TRUE(sb.driver.tap("广播直播"));
  sb.advance(1);
  EXPECT_EQ(pager->activeTabIndex(), 1u);
  // The log may hold earlier clicks, so the last one is compared; its page name is the tapped
  // entry's `full_path`.
  auto clicks = events("nav_click");
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.back().properties["pagename"], "首页/直播/广播");
}

TEST_F(LivePagerTest, AnEntryWithoutSubMenuGivesAPagerWithoutTabs) {
  auto pager = std::make_shared<ZhiBoPageViewController>();
  // The `sub_menu` key is absent here, not an empty array; the title must still show.
  pager->setMenu(BaseModel::make<MenuModel>(Json{{"name", "直播"}, {"type", "menu2"}}));
  showInNavigation(pager);
  EXPECT_EQ(pager->tabCount(), 0u);
  EXPECT_TRUE(sb.driver.isShowing("直播"));
}

}  // namespace
}  // namespace media_centre_test
