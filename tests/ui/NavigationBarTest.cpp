#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "support/UiSandbox.h"

#include <gtest/gtest.h>

using namespace ui;
using testing_support::UiSandbox;

namespace {

Rect inWindow(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// A screen with a back button on the left, a share button on the right and a title label of its
// own, as the application's screens set their bars up.
struct BarScreen {
  UiSandbox sandbox;
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<Button> back = std::make_shared<Button>(Rect(0, 0, 60, 44));
  std::shared_ptr<Label> title = std::make_shared<Label>();
  std::shared_ptr<NavigationController> nav;

  BarScreen() {
    back->setTitle("返回", ControlStateNormal);
    screen->navigationItem().setLeftBarButtonItems(
        {BarButtonItem::fixedSpace(-10), BarButtonItem::withCustomView(back)});
    screen->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("分享"));
    title->setFont(Font::boldSystemFont(20));
    nav = std::make_shared<NavigationController>(screen);
    sandbox.window->setRootViewController(nav);
    sandbox.window->layoutIfNeeded();
  }
  void setTitle(const std::string& text) {
    title->setText(text);
    title->sizeToFit();
    screen->navigationItem().setTitleView(title);
    sandbox.window->layoutIfNeeded();
  }
  View* share() const { return screen->navigationItem().rightBarButtonItemForTesting()->barView().get(); }
};

}  // namespace

TEST(NavigationBarLayout, ShortTitleIsCentredLongTitleIsNarrowedBetweenTheButtons) {
  BarScreen s;
  s.setTitle("新闻");
  double natural = s.title->frame().width();
  EXPECT_DOUBLE_EQ(inWindow(*s.title).midX(), 375.0 / 2);

  s.setTitle("这是一条非常非常非常非常非常长的新闻标题");
  double wide = 0;
  {
    Label probe;
    probe.setFont(Font::boldSystemFont(20));
    probe.setText(s.title->text());
    probe.sizeToFit();
    wide = probe.frame().width();
  }
  ASSERT_GT(wide, 375);
  Rect title = inWindow(*s.title), back = inWindow(*s.back), share = inWindow(*s.share());
  EXPECT_GE(title.minX(), back.maxX());
  EXPECT_LE(title.maxX(), share.minX());
  EXPECT_LT(title.width(), wide);
  EXPECT_GT(title.width(), 150);
  // The buttons still take their taps.
  EXPECT_TRUE(s.sandbox.driver.tap(s.back.get()));
  EXPECT_TRUE(s.sandbox.driver.tap(s.share()));

  // Without the share button the title takes the room it leaves, and a short one its own size.
  s.screen->navigationItem().setRightBarButtonItems({});
  s.sandbox.window->layoutIfNeeded();
  EXPECT_GT(s.title->frame().width(), title.width());
  EXPECT_LE(inWindow(*s.title).maxX(), 375 - NavigationBar::kMargin);
  s.setTitle("新闻");
  EXPECT_DOUBLE_EQ(s.title->frame().width(), natural);
}

TEST(NavigationBarLayout, BarTitleTextIsNarrowedToo) {
  UiSandbox sandbox;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("一个没有自己标题视图的页面，它的标题也很长很长很长很长");
  screen->navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("编辑"));
  auto nav = std::make_shared<NavigationController>(screen);
  sandbox.window->setRootViewController(nav);
  sandbox.window->layoutIfNeeded();
  View* title = sandbox.driver.findContaining("一个没有");
  ASSERT_TRUE(title);
  View* edit = screen->navigationItem().rightBarButtonItemForTesting()->barView().get();
  EXPECT_GE(inWindow(*title).minX(), NavigationBar::kMargin);
  EXPECT_LE(inWindow(*title).maxX(), inWindow(*edit).minX());
}

// A screen that keeps clear of the bar once it is shown (as screens say in viewWillAppear) is moved
// below the bar by the next layout pass, before anything is drawn or tapped, and back under it
// when it says so again.
TEST(NavigationBarLayout, AScreenThatKeepsClearOfTheBarWhenShownIsPlacedBelowIt) {
  UiSandbox sandbox;
  auto screen = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(screen);
  sandbox.window->setRootViewController(nav);
  sandbox.window->layoutIfNeeded();
  ASSERT_EQ(inWindow(*screen->view()).minY(), 0);

  screen->setEdgesForExtendedLayout(RectEdgeNone);
  sandbox.window->layoutIfNeeded();
  EXPECT_EQ(inWindow(*screen->view()).minY(), Screen::kStatusBarHeight + NavigationBar::kHeight);

  screen->setExtendedLayoutIncludesOpaqueBars(true);
  screen->setEdgesForExtendedLayout(RectEdgeAll);
  sandbox.window->layoutIfNeeded();
  EXPECT_EQ(inWindow(*screen->view()).minY(), 0);
}
