#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ScrollView.h"
#include "view/common/BaseViewController.h"
#include "view/common/TabView.h"
#include "view/common/ViewPagerDataSource.h"
#include "view/common/ViewPagerDelegate.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The base of every screen with a strip of tabs over swipeable pages. The subclass (or another
// object) is the data source and delegate; tabs and pages are built when first needed; the strip
// keeps the active tab in sight and follows the finger during a swipe. Tabs of one width are built
// as they come into the strip's sight (a server may name thousands); tabs fitted to their texts are
// all built at once, since each one's place depends on the widths before it.
//
// The pager takes the delegate seat of its page view controller's scroll view and forwards every
// scroll message to whoever sat there before.
class ViewPagerController : public BaseViewController,
                            public ui::PageViewControllerDataSource,
                            public ui::PageViewControllerDelegate,
                            public ui::ScrollViewDelegate {
 public:
  static constexpr uint64_t kNotFound = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  static constexpr int64_t kContentViewTag = 34;
  static constexpr double kRssButtonWidth = 54;

  ViewPagerController() { defaultSettings(); }
  explicit ViewPagerController(std::string nibName) : BaseViewController(std::move(nibName)) { defaultSettings(); }
  ~ViewPagerController() override;

  void defaultSettings();
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  void reloadData();
  // The tab at `index`, built and put in its place in the strip when it was not yet.
  TabView* tabViewAtIndex(uint64_t index);
  ui::ViewControllerRef viewControllerAtIndex(uint64_t index);
  uint64_t indexForTabView(const ui::View* tab) const;
  uint64_t indexForViewController(const ui::ViewController* controller) const;
  void setActiveTabIndex(uint64_t index);
  void handleTapGesture(ui::TapGestureRecognizer* recognizer);
  // Text width for text-fitted tabs, widened by one point for every one-byte (ASCII) character.
  double width(const std::string& text, double height, const ui::Font& font) const;
  // The tab strip's width in a view this wide: it ends where the subscription button begins.
  double stripWidth(double viewWidth) const;
  void didRotateFromInterfaceOrientation() { setActiveTabIndex(activeTabIndex_); }
  void beginAppearanceTransition(bool appearing, bool animated) override;
  void endAppearanceTransition() override;

  // Page view controller.
  ui::ViewControllerRef pageViewControllerViewControllerBefore(ui::PageViewController&, ui::ViewController&) override;
  ui::ViewControllerRef pageViewControllerViewControllerAfter(ui::PageViewController&, ui::ViewController&) override;
  void pageViewControllerWillTransitionTo(ui::PageViewController&, const std::vector<ui::ViewControllerRef>&) override {
  }
  void pageViewControllerDidFinishAnimating(ui::PageViewController&, bool finished,
                                            const std::vector<ui::ViewControllerRef>& previous,
                                            bool completed) override;

  // The page scroll view's messages.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(ui::ScrollView& s) override;
  void scrollViewWillEndDragging(ui::ScrollView& s, ui::Point velocity, ui::Point& target) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) override;
  std::optional<bool> scrollViewShouldScrollToTop(ui::ScrollView& s) override;
  void scrollViewDidScrollToTop(ui::ScrollView& s) override;
  void scrollViewWillBeginDecelerating(ui::ScrollView& s) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
  ui::View* viewForZoomingInScrollView(ui::ScrollView& s) override;
  void scrollViewWillBeginZooming(ui::ScrollView& s, ui::View* view) override;
  void scrollViewDidEndZooming(ui::ScrollView& s, ui::View* view, double scale) override;
  void scrollViewDidZoom(ui::ScrollView& s) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& s) override;

  // Properties.
  ViewPagerDataSource* dataSource() const { return dataSource_.get(); }
  void setDataSource(ViewPagerDataSource* d) { dataSource_.set(d); }
  ViewPagerDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(ViewPagerDelegate* d) { delegate_.set(d); }
  double tabHeight() const { return tabHeight_; }
  double tabOffset() const { return tabOffset_; }
  double tabWidth() const { return tabWidth_; }
  double tabLocation() const { return tabLocation_; }
  double topHeight() const { return topHeight_; }
  void setTopHeight(double v) { topHeight_ = v; }
  int32_t startFromIndexTab() const { return startFromIndexTab_; }
  double centerCurrentTab() const { return centerCurrentTab_; }
  double leftOffset() const { return leftOffset_; }
  void setLeftOffset(double v) { leftOffset_ = v; }
  int32_t tabViewWidthType() const { return tabViewWidthType_; }
  void setTabViewWidthType(int32_t v) { tabViewWidthType_ = v; }
  bool isShowRssMenu() const { return isShowRssMenu_; }
  void setIsShowRssMenu(bool v) { isShowRssMenu_ = v; }
  const std::shared_ptr<ui::Button>& rssAddBtn() const { return rssAddBtn_; }
  bool isNScrollEnable() const { return isNScrollEnable_; }
  void setIsNScrollEnable(bool v) { isNScrollEnable_ = v; }
  const ui::Color& indicatorColor() const { return indicatorColor_; }
  void setIndicatorColor(const ui::Color& c) { indicatorColor_ = c; }
  const ui::Color& tabsViewBackgroundColor() const { return tabsViewBackgroundColor_; }
  const ui::Color& contentViewBackgroundColor() const { return contentViewBackgroundColor_; }
  const std::optional<ui::Color>& selectTextColor() const { return selectTextColor_; }
  void setSelectTextColor(std::optional<ui::Color> c) { selectTextColor_ = std::move(c); }
  const std::optional<ui::Color>& unSelectTextColor() const { return unSelectTextColor_; }
  void setUnSelectTextColor(std::optional<ui::Color> c) { unSelectTextColor_ = std::move(c); }
  const std::optional<ui::Color>& selectBgColor() const { return selectBgColor_; }
  void setSelectBgColor(std::optional<ui::Color> c) { selectBgColor_ = std::move(c); }
  const std::optional<ui::Color>& unSelectBgColor() const { return unSelectBgColor_; }
  void setUnSelectBgColor(std::optional<ui::Color> c) { unSelectBgColor_ = std::move(c); }
  // The application's tabs: grey titles, red when selected, on white.
  void useHouseTabColours();
  // The application's pager that is its own data source and delegate: the house tab colours, laid
  // out under the bars.
  void useHouseTabs(ViewPagerDataSource* dataSource, ViewPagerDelegate* delegate);
  // A tab that shows a title as the application's pagers do: 15 points, centred, sized to fit.
  static std::shared_ptr<ui::View> titleTab(const std::string& title);
  // One centred line of a schedule day's tab: where it stands, its font size and its text.
  struct TabLine {
    double y = 0, height = 0, fontSize = 0;
    std::string text;
  };
  // A schedule day's tab: two centred lines on a clear tab of the given size.
  static std::shared_ptr<ui::View> twoLineTab(double width, double height, const TabLine& top, const TabLine& bottom);
  // The width of `count` tabs sharing the screen's width; `otherwise` without tabs.
  static double evenTabWidth(size_t count, double otherwise);
  ui::ScrollView* tabsView() const { return tabsView_.get(); }
  ui::View* contentView() const { return contentView_.get(); }
  ui::PageViewController* pageViewController() const { return pageViewController_.get(); }
  ui::ScrollViewDelegate* origPageScrollViewDelegate() const { return origPageScrollViewDelegate_; }
  const std::vector<std::shared_ptr<TabView>>& tabs() const { return tabs_; }
  const std::vector<ui::ViewControllerRef>& contents() const { return contents_; }
  uint64_t tabCount() const { return tabCount_; }
  uint64_t activeTabIndex() const { return activeTabIndex_; }
  bool isAnimatingToTab() const { return animatingToTab_; }

 private:
  // Follows the strip's scrolling to build the tabs that come into sight.
  class StripWatcher : public ui::ScrollViewDelegate {
   public:
    explicit StripWatcher(ViewPagerController& pager) : pager_(pager) {}
    void scrollViewDidScroll(ui::ScrollView&) override { pager_.buildTabsInSight(); }

   private:
    ViewPagerController& pager_;
  };

  void colorTab(TabView& tab, const std::optional<ui::Color>& background, const std::optional<ui::Color>& text);
  std::shared_ptr<TabView> makeTab(uint64_t index);
  void placeTab(uint64_t index, double x, double width);
  // The tabs of one width that the strip shows, and a strip's width on either side.
  void buildTabsInSight();

  ui::DelegateRef<ViewPagerDataSource> dataSource_;
  ui::DelegateRef<ViewPagerDelegate> delegate_;
  double tabHeight_ = 36, tabOffset_ = 56, tabWidth_ = 10, tabLocation_ = 1, topHeight_ = 0;
  int32_t startFromIndexTab_ = 0;
  double centerCurrentTab_ = 0, leftOffset_ = 0;
  int32_t tabViewWidthType_ = 0;
  bool isShowRssMenu_ = false, isNScrollEnable_ = false, animatingToTab_ = false;
  std::shared_ptr<ui::Button> rssAddBtn_;
  ui::Color indicatorColor_ = ui::Color::rgb255(234, 25, 22, 0.75);
  ui::Color tabsViewBackgroundColor_ = ui::Color::rgb255(234, 234, 234, 0.75);
  ui::Color contentViewBackgroundColor_ = ui::Color::rgb255(248, 248, 248, 0.75);
  std::optional<ui::Color> selectTextColor_, unSelectTextColor_, selectBgColor_, unSelectBgColor_;
  std::shared_ptr<ui::ScrollView> tabsView_;
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::PageViewController> pageViewController_;
  ui::ScrollViewDelegate* origPageScrollViewDelegate_ = nullptr;
  std::vector<std::shared_ptr<TabView>> tabs_;
  std::vector<ui::ViewControllerRef> contents_;
  uint64_t tabCount_ = 0, activeTabIndex_ = 0;
  StripWatcher stripWatcher_{*this};
};
