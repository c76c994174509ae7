/*
 * Drives a paged screen with a strip of tabs through simulated taps, drags and flings, then checks
 * the strip offset, the active tab, the page shown and the calls that come back from the pager.
 * The screen under test is its own data source and delegate: it supplies titles, pages and option
 * values, and logs the calls in vectors that the tests read afterwards. Each test configures its
 * screen before it is shown, because loading the view already builds the tabs from those settings.
 * Some tests open several screens one after another in the same world.
 */
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "support/UiWorld.h"
#include "view/common/TabView.h"
#include "view/common/ViewPagerController.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A pager screen as the subclasses build it: it is its own data source and delegate.
class Pager : public ViewPagerController, public ViewPagerDataSource, public ViewPagerDelegate {
 public:
  // The position in this list is the tab index, and tests tap by text, so reordering breaks them:
  // "视频" is 2 and "直播" is 3. Ten titles at 80 pt make a strip 800 pt wide, which the offset checks
  // rely on.
  std::vector<std::string> titles{"要闻", "本地", "视频", "直播", "图片", "体育", "财经", "科技", "汽车", "房产"};
  std::map<int64_t, double> options{{ViewPagerDelegate::TabWidth, 80}};
  std::vector<uint64_t> changes, transforms;
  // Page indexes in the order of creation; a page built twice would appear twice.
  std::vector<uint64_t> made;
  // Matches none of the ten tabs, so nothing is vetoed unless a test sets a real index.
  uint64_t vetoed = 99;
  bool useDelegate = true;

  void viewDidLoad() override {
    ViewPagerController::viewDidLoad();
    setDataSource(this);
    // Has to precede reloadData, so that the first build of the tabs can already use the
    // delegate's options.
    if (useDelegate) setDelegate(this);
    reloadData();
  }
  uint64_t numberOfTabsForViewPager(ViewPagerController&) override { return titles.size(); }
  std::shared_ptr<ui::View> viewPagerViewForTabAtIndex(ViewPagerController&, uint64_t i) override {
    auto label = std::make_shared<ui::Label>();
    label->setText(titles[i]);
    label->setFrame(ui::Rect(0, 0, 60, 30));
    return label;
  }
  ui::ViewControllerRef viewPagerContentViewControllerForTabAtIndex(ViewPagerController&, uint64_t i) override {
    made.push_back(i);
    auto page = std::make_shared<ui::ViewController>();
    auto label = std::make_shared<ui::Label>();
    label->setText("page " + std::to_string(i));
    label->setFrame(ui::Rect(20, 100, 200, 30));
    page->view()->addSubview(label);
    return page;
  }
  double viewPagerValueForOption(ViewPagerController&, int64_t option, double value) override {
    // An option missing from the map returns the value the pager passed in, so a test overrides
    // just the options it names.
    auto it = options.find(option);
    return it == options.end() ? value : it->second;
  }
  void viewPagerDidChangeTabToIndex(ViewPagerController&, uint64_t i) override { changes.push_back(i); }
  void onDidFinishTransform(uint64_t i) override { transforms.push_back(i); }
  bool isCanActiveTab(uint64_t i) override { return i != vetoed; }
};

class PagerTest : public UiWorld {
 protected:
  // The callback runs between construction and show, the last moment at which titles, options and
  // useDelegate still affect the first load.
  std::shared_ptr<Pager> open(std::function<void(Pager&)> configure = {}) {
    auto pager = std::make_shared<Pager>();
    if (configure) configure(*pager);
    show(pager);
    return pager;
  }
  ui::View* tab(Pager& p, uint64_t i) { return p.tabViewAtIndex(i); }
  // Reads the page from the page controller instead of activeTabIndex, so a test can notice when
  // the two disagree. No current page and a page the pager doesn't know both give "none".
  std::string shownPage(Pager& p) {
    auto current = p.pageViewController()->viewControllers();
    uint64_t i = current.empty() ? ViewPagerController::kNotFound : p.indexForViewController(current.front().get());
    return i == ViewPagerController::kNotFound ? "none" : "page " + std::to_string(i);
  }
};

TEST_F(PagerTest, DefaultsWithoutADelegate) {
  auto pager = open([](Pager& p) { p.useDelegate = false; });
  EXPECT_EQ(pager->tabsView()->frame(), ui::Rect(0, 0, 375, 36));
  EXPECT_EQ(pager->contentView()->frame(), ui::Rect(0, 36, 375, 667 - 36));
  EXPECT_EQ(pager->contentView()->tag(), ViewPagerController::kContentViewTag);
  EXPECT_EQ(pager->tabViewWidthType(), 1);
  // Without a delegate the tabs are 10 pt wide: tab 3 starts at 3 × 10 = 30, and ten of them give
  // the content width of 100.
  EXPECT_EQ(tab(*pager, 3)->frame(), ui::Rect(30, 0, 10, 36));
  EXPECT_EQ(pager->tabsView()->contentSize(), (ui::Size{100, 0.5}));
  EXPECT_EQ(pager->activeTabIndex(), 0u);
  EXPECT_TRUE(pager->tabs()[0]->isSelected());
  EXPECT_FALSE(pager->tabViewAtIndex(10));
  EXPECT_FALSE(pager->viewControllerAtIndex(10));
  // The pager took the page scroll view's delegate seat.
  EXPECT_EQ(pager->pageViewController()->scrollView().delegate(), pager.get());
}

TEST_F(PagerTest, PagesAreMadeLazilyAsTheUserSwipes) {
  auto pager = open();
  EXPECT_EQ(pager->made, std::vector<uint64_t>{0});
  EXPECT_TRUE(driver.isShowing("page 0"));
  driver.fling(pager->contentView(), -150, 0);
  EXPECT_EQ(shownPage(*pager), "page 1");
  EXPECT_EQ(pager->activeTabIndex(), 1u);
  EXPECT_EQ(pager->changes.back(), 1u);
  EXPECT_EQ(pager->made, (std::vector<uint64_t>{0, 1}));
  driver.fling(pager->contentView(), 150, 0);  // back: page 0 is kept, not made again
  EXPECT_EQ(shownPage(*pager), "page 0");
  // Page 2 is created during the second fling although it is never the page shown.
  EXPECT_EQ(pager->made, (std::vector<uint64_t>{0, 1, 2}));
}

TEST_F(PagerTest, TabTapsChangePagesAndAVetoKeepsTheActiveTab) {
  auto pager = open([](Pager& p) { p.vetoed = 2; });
  ASSERT_TRUE(driver.tap("视频"));  // vetoed
  EXPECT_EQ(pager->activeTabIndex(), 0u);
  EXPECT_EQ(shownPage(*pager), "page 0");
  EXPECT_FALSE(pager->isAnimatingToTab());  // a veto leaves the strip free to follow

  ASSERT_TRUE(driver.tap("直播"));
  EXPECT_EQ(pager->activeTabIndex(), 3u);
  EXPECT_EQ(shownPage(*pager), "page 3");
  EXPECT_EQ(pager->pageViewController()->lastDirectionForTesting(), ui::PageViewControllerNavigationDirection::Forward);
  EXPECT_TRUE(pager->pageViewController()->lastAnimatedForTesting());
  EXPECT_TRUE(pager->isAnimatingToTab());
  driver.wait(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(pager->isAnimatingToTab());
  EXPECT_FALSE(pager->pageViewController()->lastAnimatedForTesting());  // set again, without animation

  pager->vetoed = 99;
  // Tab 2 lies before active tab 3, hence the Reverse direction below.
  ASSERT_TRUE(driver.tap("视频"));  // left of the active tab, still in sight
  EXPECT_EQ(shownPage(*pager), "page 2");
  EXPECT_EQ(pager->pageViewController()->lastDirectionForTesting(), ui::PageViewControllerNavigationDirection::Reverse);
  driver.wait(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver.tap("视频"));  // the active tab: no page change, flag cleared
  EXPECT_FALSE(pager->isAnimatingToTab());
  // A tap jumps straight to its page, so page 1 is never built; the vetoed tap and the repeated
  // tap add nothing.
  EXPECT_EQ(pager->made, (std::vector<uint64_t>{0, 3, 2}));
}

TEST_F(PagerTest, StripKeepsTheActiveTabInSight) {
  auto pager = open();
  // Brings x 300 to 675 of the strip into the 375-pt window, so that tab 7 (560 to 640) can be
  // tapped.
  driver.drag(pager->tabsView(), -300, 0);  // the strip scrolls by hand too
  ASSERT_EQ(pager->tabsView()->contentOffset().x, 300);
  ASSERT_TRUE(driver.tap("科技"));                       // tab 7 at x 560 of 800
  // 560 − 56 = 504 would pass the furthest offset, 800 − 375 = 425.
  EXPECT_EQ(pager->tabsView()->contentOffset().x, 425);  // 560 − 56, held at the end of the strip
  driver.wait(1);
  ASSERT_TRUE(driver.tap("财经"));  // tab 6 at 480
  // 480 − 56 = 424, just inside that limit, so this one is not clamped.
  EXPECT_EQ(pager->tabsView()->contentOffset().x, 424);
  auto centred = open([](Pager& p) { p.options[ViewPagerDelegate::CenterCurrentTab] = 1; });
  driver.tap("图片");
  // The middle of tab 4 (320 + 40) is placed at half of the 375-pt width, giving 172.5.
  EXPECT_EQ(centred->tabsView()->contentOffset().x, 320 + 40 - 187.5);
}

TEST_F(PagerTest, DraggingTheFirstPagePastItsEdgeTellsTheDelegate) {
  // 64-pt tabs and a 375-pt page: the first page must move more than 10 × 375 / 64 ≈ 58.6 pt.
  auto pager = open([](Pager& p) {
    p.options[ViewPagerDelegate::TabWidth] = 64;
    p.vetoed = 1;
  });
  ASSERT_TRUE(driver.tap("本地"));  // a vetoed tap does not stop the strip from following
  driver.drag(pager->contentView(), 50, 0);
  EXPECT_TRUE(pager->transforms.empty());
  driver.drag(pager->contentView(), 80, 0);
  ASSERT_FALSE(pager->transforms.empty());
  EXPECT_EQ(pager->transforms.front(), 0u);
  EXPECT_EQ(shownPage(*pager), "page 0");

  auto county = open([](Pager& p) {
    p.options[ViewPagerDelegate::TabWidth] = 64;
    p.setIsFromCounty(true);
  });
  // 120 pt is well past the 58.6 pt threshold, so the silence comes from the county setting and
  // not from a short drag.
  driver.drag(county->contentView(), 120, 0);
  EXPECT_TRUE(county->transforms.empty());
  // Tabs keep their 80 pt here, which puts the threshold at 10 × 375 / 80 ≈ 46.9 pt; the 120-pt
  // drag exceeds it and centring alone suppresses the call.
  auto centred = open([](Pager& p) { p.options[ViewPagerDelegate::CenterCurrentTab] = 1; });
  driver.drag(centred->contentView(), 120, 0);
  EXPECT_TRUE(centred->transforms.empty());
}

TEST_F(PagerTest, StartTabAndSwipingTurnedOff) {
  auto pager = open([](Pager& p) { p.options[ViewPagerDelegate::StartFromIndexTab] = 2; });
  EXPECT_EQ(shownPage(*pager), "page 2");
  EXPECT_EQ(pager->activeTabIndex(), 2u);
  // A negative start index falls back to the first tab.
  auto negative = open([](Pager& p) { p.options[ViewPagerDelegate::StartFromIndexTab] = -1; });
  EXPECT_EQ(shownPage(*negative), "page 0");
  EXPECT_EQ(negative->activeTabIndex(), 0u);
  // Passing true turns swiping off; taps on tabs still change the page.
  auto fixed = open([](Pager& p) { p.setIsNScrollEnable(true); });
  driver.fling(fixed->contentView(), -150, 0);
  EXPECT_EQ(shownPage(*fixed), "page 0");
  driver.tap("本地");
  EXPECT_EQ(shownPage(*fixed), "page 1");
}

TEST_F(PagerTest, TextFittedTabsAddOnePointPerAsciiCharacter) {
  auto pager = open([](Pager& p) {
    p.setTabViewWidthType(2);
    p.titles = {"新闻", "AB新闻"};
  });
  // System 17: each ideograph 17 pt wide; "A" and "B" 11.05 each, plus 1 pt each for their bytes.
  EXPECT_EQ(tab(*pager, 0)->frame(), ui::Rect(0, 0, 2 * 80 + 34, 36));
  // Starts where tab 0 ends, at 160 + 34 = 194. The text measures 22.1 + 34 + 2 = 58.1, which the
  // frame holds as 58; the exact figure is checked through width() below.
  EXPECT_EQ(tab(*pager, 1)->frame(), ui::Rect(194, 0, 2 * 80 + 58, 36));
  EXPECT_NEAR(pager->width("AB新闻", 36, ui::Font::systemFont(17)), 11.05 * 2 + 34 + 2, 1e-9);
  EXPECT_EQ(tab(*pager, 0)->subviews().back()->frame(), ui::Rect(80, 0, 34, 36));
}

TEST_F(PagerTest, TabViewDrawsItsLineOnlyWhenSelected) {
  auto t = TabView::initWithFrame(ui::Rect(0, 0, 80, 36));
  EXPECT_EQ(t->lineLable()->frame(), ui::Rect(0, 35.5, 80, 0.5));
  EXPECT_FALSE(t->drawnLine());
  t->setSelected(true);
  ASSERT_TRUE(t->drawnLine());
  // A 2-pt line centred on y 35.5 reaches up to 34.5, which is the height − 1.5 that the picture
  // test samples against.
  EXPECT_EQ(t->drawnLine()->from, (ui::Point{0, 35.5}));
  EXPECT_EQ(t->drawnLine()->width, 2);
  EXPECT_TRUE(t->needsDisplayForTesting());
}

// The screen picture shows the selection line under the active tab only, and it follows a tap.
TEST_F(PagerTest, ScreenPictureShowsTheActiveTabsLine) {
  auto pager = open();
  // Counts clearly red pixels along one row, 2 pt in from either side, and wants more than half
  // the tab's width. An 80-pt tab gives 76 samples and needs at least 41, so a few red pixels
  // don't pass as a line. The tab's rectangle is converted afresh on each call, so a scrolled
  // strip is still sampled in the right place.
  auto lineAt = [&](const render::Canvas& canvas, uint64_t i) {
    ui::Rect r = tab(*pager, i)->convertRectToView(tab(*pager, i)->bounds(), nullptr);
    // Between the line's top (height − 1.5) and the hairline (height − 0.5).
    int red = 0;
    for (double x = r.x() + 2; x < r.maxX() - 2; x += 1) {
      render::Color c = canvas.pixelAtPointForTesting(x, r.maxY() - 1);
      red += c.red8() > 150 && c.red8() - c.green8() > 80 && c.red8() - c.blue8() > 80;
    }
    return red > r.width() / 2;
  };
  // Samples 4 pt above the bottom edge, clear of the line, with a looser test for red so that even
  // a pale red fill would be noticed.
  auto above = [&](const render::Canvas& canvas, uint64_t i) {
    ui::Rect r = tab(*pager, i)->convertRectToView(tab(*pager, i)->bounds(), nullptr);
    render::Color c = canvas.pixelAtPointForTesting(r.x() + 5, r.maxY() - 4);
    return c.red8() - c.green8() > 40;
  };
  render::Canvas first = render::ViewRenderer().renderApplication();
  EXPECT_TRUE(lineAt(first, 0));
  EXPECT_FALSE(lineAt(first, 1));
  EXPECT_FALSE(above(first, 0));  // a line 2 pt high, not a filled tab

  ASSERT_TRUE(driver.tap(tab(*pager, 1)));
  // Queued work and layout have to finish before the second picture, or it could still show the
  // state before the tap.
  loop.drain();
  window->layoutIfNeeded();
  render::Canvas second = render::ViewRenderer().renderApplication();
  EXPECT_FALSE(lineAt(second, 0));
  EXPECT_TRUE(lineAt(second, 1));
}

}  // namespace
