/*
 * Runs a strip of tabs above a page view controller and keeps the two on the same index.
 * reloadData asks the delegate for options and the data source for a count, then rebuilds the
 * strip; tabs_ and contents_ are caches sharing one index, with null for whatever has not been
 * built yet. A tap arrives in handleTapGesture and a finished swipe in
 * pageViewControllerDidFinishAnimating, and both end in setActiveTabIndex, which selects, colours
 * and scrolls the strip. During a swipe scrollViewDidScroll moves the strip along, unless
 * animatingToTab_ says that a tap is driving the pages. Until reloadData has run the tab count is
 * zero and index lookups find nothing.
 */
#include "view/common/ViewPagerController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

ViewPagerController::~ViewPagerController() {
  // The strip may outlive its pager (a view held elsewhere): it tells the pager nothing more.
  if (tabsView_) tabsView_->setDelegate(nullptr);
}

void ViewPagerController::defaultSettings() {
  tabHeight_ = 36;
  tabOffset_ = 56;
  tabWidth_ = 10;
  // Non-zero places the strip at topHeight_, zero at the bottom edge of the view.
  tabLocation_ = 1;
  topHeight_ = 0;
  startFromIndexTab_ = 0;
  // Zero keeps the active tab tabOffset_ points from the strip's left edge; any other value
  // centres it.
  centerCurrentTab_ = 0;
  leftOffset_ = 0;
  // Zero stands for "not chosen": viewDidLoad turns it into 1, tabs of one width, and leaves a
  // type set earlier alone. With 2 the tabs are fitted to their texts.
  tabViewWidthType_ = 0;
  indicatorColor_ = ui::Color::rgb255(234, 25, 22, 0.75);
  tabsViewBackgroundColor_ = ui::Color::rgb255(234, 234, 234, 0.75);
  contentViewBackgroundColor_ = ui::Color::rgb255(248, 248, 248, 0.75);
  pageViewController_ = std::make_shared<ui::PageViewController>(
      ui::PageViewControllerTransitionStyle::Scroll, ui::PageViewControllerNavigationOrientation::Horizontal);
  // The page view controller's scroll view is its view's first subview; the pager sits in its
  // delegate seat and forwards to the one it displaced.
  auto* scroll = dynamic_cast<ui::ScrollView*>(pageViewController_->view()->subviews().front().get());
  if (scroll) {
    // The old delegate has to be read before the seat is taken. In the other order the pager would
    // store itself and forward every message back to itself without end.
    origPageScrollViewDelegate_ = scroll->delegate();
    scroll->setDelegate(this);
  }
  pageViewController_->setDataSource(this);
  pageViewController_->setDelegate(this);
  animatingToTab_ = false;
}

// Only stores the colours. Tabs that are already built keep their old ones until setActiveTabIndex
// next repaints the strip.
void ViewPagerController::useHouseTabColours() {
  setUnSelectTextColor(ui::Color::rgb255(118, 118, 118));
  setSelectTextColor(ui::Color::rgb255(234, 25, 22));
  setUnSelectBgColor(ui::Color::white());
  setSelectBgColor(ui::Color::white());
}

void ViewPagerController::useHouseTabs(ViewPagerDataSource* dataSource, ViewPagerDelegate* delegate) {
  setDataSource(dataSource);
  setDelegate(delegate);
  useHouseTabColours();
  setEdgesForExtendedLayout(ui::RectEdgeNone);
}

std::shared_ptr<ui::View> ViewPagerController::twoLineTab(double width, double height, const TabLine& top,
                                                          const TabLine& bottom) {
  auto tab = std::make_shared<ui::View>(ui::Rect(0, 0, width, height));
  tab->setBackgroundColor(ui::Color::clear());
  for (const TabLine* line : {&top, &bottom}) {
    // Each label spans the full tab width and centres its text in it, so a TabLine needs only a
    // vertical place.
    auto label = std::make_shared<ui::Label>(ui::Rect(0, line->y, width, line->height));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(line->fontSize));
    label->setText(line->text);
    tab->addSubview(label);
  }
  return tab;
}

double ViewPagerController::evenTabWidth(size_t count, double otherwise) {
  // Five tabs on a screen 375 points wide get 75 each. The count is tested first because it is the
  // divisor.
  return count > 0 ? ui::Screen::mainBounds().width() / static_cast<double>(count) : otherwise;
}

std::shared_ptr<ui::View> ViewPagerController::titleTab(const std::string& title) {
  auto label = std::make_shared<ui::Label>();
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::systemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(title);
  // The size is taken from the font and the text, so both must be set before this call. makeTab
  // keeps this size for tabs of one width and replaces the frame for fitted ones.
  label->sizeToFit();
  return label;
}

void ViewPagerController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Keeps the pages' appearance calls flowing through the page view controller.
  addChildViewController(pageViewController_);
  // The button is made only here, so the flag must be set before the view loads; setting it later
  // has no effect on the strip.
  if (isShowRssMenu_) {
    rssAddBtn_ = std::make_shared<ui::Button>();
    rssAddBtn_->setImage(ui::Image::named("news_rss_add"), ui::ControlStateNormal);
    rssAddBtn_->setImage(ui::Image::named("news_rss_add"), ui::ControlStateHighlighted);
  }
  if (tabViewWidthType_ == 0) tabViewWidthType_ = 1;
}

void ViewPagerController::beginAppearanceTransition(bool appearing, bool animated) {
  BaseViewController::beginAppearanceTransition(appearing, animated);
  if (pageViewController_ && isViewLoaded()) pageViewController_->beginAppearanceTransition(appearing, animated);
}

void ViewPagerController::endAppearanceTransition() {
  BaseViewController::endAppearanceTransition();
  if (pageViewController_ && isViewLoaded()) pageViewController_->endAppearanceTransition();
}

// Rebuilds the pager in a fixed order: options, caches, strip, tabs, page area, first page, active
// tab. The options come first because they give the tabs their size, and the caches are resized
// before anything is built because tabs and pages are stored into them by index.
void ViewPagerController::reloadData() {
  ui::View* root = view();
  // With a delegate each of these fields takes its answer, so an indicator colour set earlier
  // through setIndicatorColor is replaced on reload. Without one the present values stay.
  if (auto* d = delegate()) {
    tabHeight_ = d->viewPagerValueForOption(*this, ViewPagerDelegate::TabHeight, 36);
    tabOffset_ = d->viewPagerValueForOption(*this, ViewPagerDelegate::TabOffset, 56);
    tabWidth_ = d->viewPagerValueForOption(*this, ViewPagerDelegate::TabWidth, 10);
    tabLocation_ = d->viewPagerValueForOption(*this, ViewPagerDelegate::TabLocation, 1);
    startFromIndexTab_ =
        static_cast<int32_t>(d->viewPagerValueForOption(*this, ViewPagerDelegate::StartFromIndexTab, 0));
    centerCurrentTab_ = d->viewPagerValueForOption(*this, ViewPagerDelegate::CenterCurrentTab, 0);
    indicatorColor_ =
        d->viewPagerColorForComponent(*this, ViewPagerDelegate::Indicator, ui::Color::rgb255(234, 25, 22, 0.75));
    tabsViewBackgroundColor_ =
        d->viewPagerColorForComponent(*this, ViewPagerDelegate::TabsView, ui::Color::rgb255(234, 234, 234, 0.75));
    contentViewBackgroundColor_ =
        d->viewPagerColorForComponent(*this, ViewPagerDelegate::Content, ui::Color::rgb255(248, 248, 248, 0.75));
  }

  // Slots of tabs that never came near the visible part of the strip are still null.
  for (auto& tab : tabs_)
    if (tab) tab->removeFromSuperview();
  tabs_.clear();
  contents_.clear();
  auto* ds = dataSource();
  tabCount_ = ds ? ds->numberOfTabsForViewPager(*this) : 0;
  tabs_.resize(tabCount_);
  contents_.resize(tabCount_);

  // The old strip may be held elsewhere, so it is cut off from the watcher before it is replaced;
  // its scrolling must not build tabs for the new one.
  if (tabsView_) {
    tabsView_->setDelegate(nullptr);
    tabsView_->removeFromSuperview();
  }
  tabsView_ =
      std::make_shared<ui::ScrollView>(ui::Rect(leftOffset_, 0, stripWidth(root->bounds().width()), tabHeight_));
  tabsView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  tabsView_->setBackgroundColor(tabsViewBackgroundColor_);
  tabsView_->setShowsHorizontalScrollIndicator(false);
  tabsView_->setShowsVerticalScrollIndicator(false);
  root->insertSubview(tabsView_, 0);

  if (rssAddBtn_) {
    rssAddBtn_->setFrame(ui::Rect(ui::Screen::mainBounds().width() - kRssButtonWidth, topHeight_, kRssButtonWidth, 36));
    root->addSubview(rssAddBtn_);
    root->bringSubviewToFront(rssAddBtn_.get());
  }

  double total = 0;
  // Tabs of one width need no building to know the total: 20 tabs of 80 make 1600. Fitted tabs are
  // built and placed one after another, so widths of 60 and 80 put the third tab at 140.
  if (tabViewWidthType_ == 1) {
    total = tabWidth_ * static_cast<double>(tabCount_);
  } else {
    for (uint64_t i = 0; i < tabCount_; ++i) {
      tabs_[i] = makeTab(i);
      const double w = tabs_[i]->frame().width();
      placeTab(i, total, w);
      total += w;
    }
  }
  // The strip ends where the subscription button begins, so its last tab scrolls fully into sight
  // without any room to spare under the button.
  tabsView_->setContentSize({total, 0.5});
  tabsView_->setDelegate(&stripWatcher_);
  // No scroll message has come from the new strip yet, so its first tabs are requested directly.
  // For fitted tabs the call returns at once.
  buildTabsInSight();

  // On a later reload the page area is found by its tag and reused, so it is inserted and set up
  // only once. The root is excluded in case it carries the same tag itself. Inserting at index 0
  // puts the pages beneath the strip.
  if (auto* existing = root->viewWithTag(kContentViewTag); existing && existing != root) {
    contentView_ = std::static_pointer_cast<ui::View>(existing->shared_from_this());
  } else {
    contentView_ = pageViewController_->viewRef();
    contentView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    contentView_->setBackgroundColor(contentViewBackgroundColor_);
    contentView_->setFrame(root->bounds());
    contentView_->setTag(kContentViewTag);
    root->insertSubview(contentView_, 0);
  }

  uint64_t first = startFromIndexTab_ < 1 ? 0 : static_cast<uint64_t>(startFromIndexTab_);
  auto page = viewControllerAtIndex(first);
  // A start index past the last tab, or a pager without tabs, yields no page, and a blank one is
  // shown instead. It is not stored in contents_, so it has no neighbours to swipe to.
  if (!page) page = std::make_shared<ui::ViewController>();
  pageViewController_->setViewControllers({page}, ui::PageViewControllerNavigationDirection::Forward, false);
  // A start index below zero means the first tab, as it does for the first page.
  setActiveTabIndex(startFromIndexTab_ < 1 ? 0 : static_cast<uint64_t>(startFromIndexTab_));
  // A pager without tabs shows one blank page: there is nothing to page to, so drags are left to
  // the screen (its own pan opens the side menu).
  pageViewController_->scrollView().setScrollEnabled(!isNScrollEnable_ && tabCount_ > 0);
  root->setNeedsLayout();
}

void ViewPagerController::viewWillLayoutSubviews() {
  BaseViewController::viewWillLayoutSubviews();
  ui::View* v = view();
  double w = v->bounds().width(), h = v->bounds().height();
  if (tabsView_) {
    tabsView_->setFrame(
        ui::Rect(leftOffset_, tabLocation_ != 0 ? topHeight_ : h - tabHeight_, stripWidth(w), tabHeight_));
    // A wider strip, after a rotation for instance, can bring tabs into range without any
    // scrolling.
    buildTabsInSight();
  }
  if (contentView_) {
    // With the strip on top, a topHeight_ of 0, a tab height of 36 and a view 600 high, the pages
    // start at 36 and are 564 high.
    double y = tabLocation_ != 0 ? topHeight_ + tabHeight_ : topHeight_;
    contentView_->setFrame(ui::Rect(0, y, w, h - y));
  }
}

double ViewPagerController::stripWidth(double viewWidth) const {
  // The subscription button sits on the strip's right end: the strip stops at its left edge, so no
  // tab lies under it where a touch would reach the button instead.
  if (!rssAddBtn_ || rssAddBtn_->isHidden()) return viewWidth;
  // On a screen and view 375 wide with a left offset of 10, the strip gets 375 - 54 - 10 = 311.
  // The outer max keeps a narrow view from giving a negative width.
  return std::max(0.0, std::min(viewWidth, ui::Screen::mainBounds().width() - kRssButtonWidth) - leftOffset_);
}

double ViewPagerController::width(const std::string& text, double height, const ui::Font& font) const {
  double w = ui::TextMeasurer::boundingSize(text, font, 0, height).width;
  // Two ASCII letters and one two-byte character are 3 units and 4 bytes, so 3 * 2 - 4 adds 2
  // points. The counts are signed because the difference can fall below zero, for a character of
  // one UTF-16 unit that takes four bytes in GB18030.
  auto units = static_cast<int64_t>(foundation::utf16Length(text));
  auto bytes = static_cast<int64_t>(foundation::gb18030ByteCount(text));
  if (units * 2 != bytes) w += static_cast<double>(units * 2 - bytes);
  return w;
}

TabView* ViewPagerController::tabViewAtIndex(uint64_t index) {
  // Callers must expect null here: setActiveTabIndex passes the previous index, which can lie past
  // the end after a reload with fewer tabs. A pointer that is returned belongs to tabs_ and is
  // good only until the next reload.
  if (index >= tabCount_) return nullptr;
  if (tabs_[index]) return tabs_[index].get();
  // Tabs fitted to their texts were all built with the strip; a tab of one width has its place.
  tabs_[index] = makeTab(index);
  // With tabs 80 wide, index 3 stands at 240 whether or not its neighbours exist, which is what
  // allows building them in any order.
  placeTab(index, tabWidth_ * static_cast<double>(index), tabWidth_);
  return tabs_[index].get();
}

// The slot must already be filled. Call this once per tab, since every call adds another tap
// recognizer.
void ViewPagerController::placeTab(uint64_t index, double x, double width) {
  TabView& tab = *tabs_[index];
  const ui::Rect f = tab.frame();
  tab.setFrame(ui::Rect(x, f.y(), width, f.height()));
  if (tabsView_) tabsView_->addSubview(tabs_[index]);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(this, &ViewPagerController::handleTapGesture);
  tab.addGestureRecognizer(tap);
  // A tab built after the strip was coloured comes in the colours of the others; the active one is
  // coloured as such when it is made active.
  colorTab(tab, unSelectBgColor_, unSelectTextColor_);
}

void ViewPagerController::buildTabsInSight() {
  // A width of zero or less would break the divisions below.
  if (!tabsView_ || tabViewWidthType_ != 1 || tabWidth_ <= 0 || tabCount_ == 0) return;
  const double seen = tabsView_->frame().width();
  // A strip 300 wide scrolled to 600 covers 300 to 1200; tabs of 100 then give first 3 and last
  // 12. At offset 0 the range starts at -300 and is raised to 0 before the unsigned conversion.
  // Tabs already built are simply found again.
  const double from = tabsView_->contentOffset().x - seen, to = tabsView_->contentOffset().x + 2 * seen;
  const auto first = static_cast<uint64_t>(std::max(0.0, std::floor(from / tabWidth_)));
  const auto last = static_cast<uint64_t>(std::max(0.0, std::ceil(to / tabWidth_)));
  for (uint64_t i = first; i < std::min(last + 1, tabCount_); ++i) tabViewAtIndex(i);
}

std::shared_ptr<TabView> ViewPagerController::makeTab(uint64_t index) {
  auto* ds = dataSource();
  std::shared_ptr<ui::View> content = ds ? ds->viewPagerViewForTabAtIndex(*this, index) : nullptr;
  if (!content) content = std::make_shared<ui::View>();
  std::shared_ptr<TabView> tab;
  // The tab is the text's width plus tabWidth_ on either side: a text of 60 with a tabWidth_ of 10
  // gives a tab of 80 with its content at 10. Content that is neither label nor button counts as
  // width 0.
  if (tabViewWidthType_ == 2) {
    double w = 0;
    const ui::Label* label = dynamic_cast<const ui::Label*>(content.get());
    if (auto* button = dynamic_cast<ui::Button*>(content.get())) label = &button->titleLabel();
    if (label) w = std::trunc(width(label->text(), std::trunc(tabHeight_), label->font()));
    tab = TabView::initWithFrame(ui::Rect(0, 0, 2 * tabWidth_ + w, tabHeight_));
    content->setFrame(ui::Rect((tab->frame().width() - w) / 2, 0, w, tab->frame().height()));
  } else {
    tab = TabView::initWithFrame(ui::Rect(0, 0, tabWidth_, tabHeight_));
  }
  content->setCenter({tab->frame().width() / 2, tab->frame().height() / 2});
  tab->addSubview(content);
  // Content of a one-width tab keeps its own size and may be larger than the tab; clipping stops
  // it from drawing over the neighbours.
  tab->setClipsToBounds(true);
  tab->setIndicatorColor(indicatorColor_);
  return tab;
}

ui::ViewControllerRef ViewPagerController::viewControllerAtIndex(uint64_t index) {
  if (index >= tabCount_) return nullptr;
  if (contents_[index]) return contents_[index];
  auto* ds = dataSource();
  // A ready controller is preferred; failing that, a view is wrapped in a plain one. Even an empty
  // page is cached below, so the data source is asked once per index until the next reload, and
  // indexForViewController can recognise the page by its pointer.
  ui::ViewControllerRef page = ds ? ds->viewPagerContentViewControllerForTabAtIndex(*this, index) : nullptr;
  if (!page) {
    page = std::make_shared<ui::ViewController>();
    if (auto v = ds ? ds->viewPagerContentViewForTabAtIndex(*this, index) : nullptr) {
      page->setView(v);
      // reloadData installs the page area before it asks for the first page, so the tag can be
      // found by then.
      ui::View* area = view()->viewWithTag(kContentViewTag);
      if (area) v->setFrame(area->bounds());
    }
  }
  contents_[index] = page;
  return page;
}

uint64_t ViewPagerController::indexForTabView(const ui::View* tab) const {
  for (size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i].get() == tab) return i;
  return kNotFound;
}

uint64_t ViewPagerController::indexForViewController(const ui::ViewController* controller) const {
  for (size_t i = 0; i < contents_.size(); ++i)
    if (contents_[i].get() == controller) return i;
  return kNotFound;
}

void ViewPagerController::colorTab(TabView& tab, const std::optional<ui::Color>& background,
                                   const std::optional<ui::Color>& text) {
  tab.setBackgroundColor(background);
  auto paint = [&](ui::View& v) {
    // A label without a colour shows the platform's default black.
    if (auto* label = dynamic_cast<ui::Label*>(&v))
      label->setTextColor(text.value_or(ui::Color::black()));
    else if (auto* button = dynamic_cast<ui::Button*>(&v))
      button->setTitleColor(text, ui::ControlStateNormal);
  };
  for (auto& sub : tab.subviews()) {
    // The tab's own line label is left out, as the text colour is not meant for it.
    if (sub.get() == tab.lineLable()) continue;
    paint(*sub);
    // Labels and buttons were painted just above. Other content is searched one level deep for
    // labels, which reaches the two lines of twoLineTab.
    if (dynamic_cast<ui::Label*>(sub.get()) || dynamic_cast<ui::Button*>(sub.get())) continue;
    for (auto& inner : sub->subviews())
      if (dynamic_cast<ui::Label*>(inner.get())) paint(*inner);
  }
}

void ViewPagerController::setActiveTabIndex(uint64_t index) {
  if (index >= tabCount_) {
    foundation::log::info("pager: no tab " + std::to_string(index) + " among " + std::to_string(tabCount_));
    return;
  }
  // The delegate call below may release the last outside reference, so the pager holds itself
  // until it returns. It must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  // Deselecting comes first, so that when both indexes are the same the tab ends up selected.
  if (auto* old = tabViewAtIndex(activeTabIndex_)) old->setSelected(false);
  TabView* active = tabViewAtIndex(index);
  active->setSelected(true);
  activeTabIndex_ = index;
  // The new index is stored before the delegate hears of it, so activeTabIndex() already agrees.
  // The call is also made when the index has not changed, as after a rotation.
  if (auto* d = delegate()) d->viewPagerDidChangeTabToIndex(*this, index);
  for (auto& tab : tabs_)
    if (tab) colorTab(*tab, unSelectBgColor_, unSelectTextColor_);
  colorTab(*active, selectBgColor_, selectTextColor_);
  if (!tabsView_) return;
  ui::Rect f = active->frame();
  double stripWidth = tabsView_->frame().width();
  double x;
  if (centerCurrentTab_ == 0) {
    // A tab at 240 with an offset of 56 gives 184. The rectangle is as wide as the strip, so
    // making it visible fixes the scroll position rather than just revealing the tab.
    x = f.x() - tabOffset_;
  } else {
    // A tab at 240, 80 wide, in a strip of 300 gives 240 + 40 - 150 = 130. If the content is 400
    // wide, the next line lowers that to 100, the last full stretch.
    x = std::max(0.0, f.x() + f.width() / 2 - stripWidth / 2);
    x = std::min(x, tabsView_->contentSize().width - stripWidth);
  }
  tabsView_->scrollRectToVisible(ui::Rect(x, f.y(), stripWidth, f.height()), true);
}

void ViewPagerController::handleTapGesture(ui::TapGestureRecognizer* recognizer) {
  // While this is set, scrollViewDidScroll leaves the strip alone, so the page animation does not
  // compete with the strip's own scroll to the tapped tab.
  animatingToTab_ = true;
  uint64_t index = recognizer ? indexForTabView(recognizer->view()) : kNotFound;
  if (index == kNotFound) {
    animatingToTab_ = false;
    return;
  }
  auto keep = shared_from_this();
  // A vetoed tap and a tap on the active tab start no page change, so nothing would clear the
  // flag that holds the strip still; both clear it at once.
  if (auto* d = delegate(); d && !d->isCanActiveTab(index)) {
    animatingToTab_ = false;
    return;
  }
  auto page = viewControllerAtIndex(index);
  if (index != activeTabIndex_ && page) {
    // The direction compares with the old active index, so it must be worked out before
    // setActiveTabIndex overwrites it.
    auto direction = index < activeTabIndex_ ? ui::PageViewControllerNavigationDirection::Reverse
                                             : ui::PageViewControllerNavigationDirection::Forward;
    std::weak_ptr<ui::Responder> weakSelf = weak_from_this();
    std::weak_ptr<ui::ViewController> weakPage = page;
    pageViewController_->setViewControllers({page}, direction, true, [weakSelf, weakPage, direction](bool) {
      auto self = std::static_pointer_cast<ViewPagerController>(weakSelf.lock());
      if (!self) return;
      self->animatingToTab_ = false;
      // The same page is set again without animation, on a later turn of the main loop and not
      // inside the completion. The weak references let the pager or the page go away in between,
      // in which case nothing happens.
      foundation::RunLoop::main().post([weakSelf, weakPage, direction] {
        auto pager = std::static_pointer_cast<ViewPagerController>(weakSelf.lock());
        auto again = weakPage.lock();
        if (pager && again) pager->pageViewController_->setViewControllers({again}, direction, false);
      });
    });
  } else {
    animatingToTab_ = false;
  }
  // The tab changes at once, without waiting for the page animation. A tap on the active tab also
  // gets here and scrolls it back into place.
  setActiveTabIndex(index);
}

ui::ViewControllerRef ViewPagerController::pageViewControllerViewControllerBefore(ui::PageViewController&,
                                                                                  ui::ViewController& controller) {
  uint64_t index = indexForViewController(&controller);
  // Index 0 has to stop here, because the unsigned subtraction below would wrap around.
  if (index == kNotFound || index == 0) return nullptr;
  return viewControllerAtIndex(index - 1);
}

ui::ViewControllerRef ViewPagerController::pageViewControllerViewControllerAfter(ui::PageViewController&,
                                                                                 ui::ViewController& controller) {
  uint64_t index = indexForViewController(&controller);
  if (index == kNotFound) return nullptr;
  // After the last page the index equals the tab count, and viewControllerAtIndex answers null,
  // which ends the swiping.
  return viewControllerAtIndex(index + 1);
}

void ViewPagerController::pageViewControllerDidFinishAnimating(ui::PageViewController& pager, bool,
                                                               const std::vector<ui::ViewControllerRef>&, bool) {
  auto current = pager.viewControllers();
  if (current.empty()) return;
  // The page actually showing decides, not the finished and completed flags, so an abandoned swipe
  // activates the old tab again. For the blank page the lookup gives kNotFound, which
  // setActiveTabIndex rejects.
  setActiveTabIndex(indexForViewController(current.front().get()));
}

void ViewPagerController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidScroll(scrollView);
  if (animatingToTab_ || !tabsView_) return;
  TabView* tab = activeTabIndex_ < tabs_.size() ? tabs_[activeTabIndex_].get() : nullptr;
  double w = scrollView.frame().width();
  if (!tab || w <= 0) return;
  ui::Rect f = tab->frame();
  // One page width is taken as the resting offset. For a tab at 240, 80 wide, and pages of 320, an
  // offset of 320 gives 240 and one of 480 gives 280, half a tab further.
  double p = f.x() + f.width() * (scrollView.contentOffset().x / w - 1);
  double stripWidth = tabsView_->frame().width();
  if (centerCurrentTab_ == 0) {
    // For a first tab at 0 and 80 wide this is reached when the page offset drops below 0.875 of a
    // page, a pull back before the first page. The delegate is told on every scroll message for
    // which it holds.
    if (p < -10 && !isFromCounty())
      if (auto* d = delegate()) d->onDidFinishTransform(activeTabIndex_);
    // Not animated, because the strip has to keep up with the finger from one message to the next.
    tabsView_->scrollRectToVisible(ui::Rect(p - tabOffset_, f.y(), stripWidth, f.height()), false);
  } else {
    double x = std::max(0.0, p + f.width() / 2 - stripWidth / 2);
    x = std::min(x, tabsView_->contentSize().width - stripWidth);
    tabsView_->scrollRectToVisible(ui::Rect(x, f.y(), stripWidth, f.height()), false);
  }
}

void ViewPagerController::scrollViewWillBeginDragging(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewWillBeginDragging(s);
}
// The target is passed on by reference, so the displaced delegate can still change where the
// scrolling stops.
void ViewPagerController::scrollViewWillEndDragging(ui::ScrollView& s, ui::Point velocity, ui::Point& target) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewWillEndDragging(s, velocity, target);
}
void ViewPagerController::scrollViewDidEndDragging(ui::ScrollView& s, bool decelerate) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidEndDragging(s, decelerate);
}
// The displaced delegate's answer counts if it gives one; an empty optional or no delegate means
// false.
std::optional<bool> ViewPagerController::scrollViewShouldScrollToTop(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_)
    if (auto answer = origPageScrollViewDelegate_->scrollViewShouldScrollToTop(s)) return answer;
  return false;
}
void ViewPagerController::scrollViewDidScrollToTop(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidScrollToTop(s);
}
void ViewPagerController::scrollViewWillBeginDecelerating(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewWillBeginDecelerating(s);
}
void ViewPagerController::scrollViewDidEndDecelerating(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidEndDecelerating(s);
}
ui::View* ViewPagerController::viewForZoomingInScrollView(ui::ScrollView& s) {
  return origPageScrollViewDelegate_ ? origPageScrollViewDelegate_->viewForZoomingInScrollView(s) : nullptr;
}
void ViewPagerController::scrollViewWillBeginZooming(ui::ScrollView& s, ui::View* view) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewWillBeginZooming(s, view);
}
void ViewPagerController::scrollViewDidEndZooming(ui::ScrollView& s, ui::View* view, double scale) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidEndZooming(s, view, scale);
}
void ViewPagerController::scrollViewDidZoom(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidZoom(s);
}
void ViewPagerController::scrollViewDidEndScrollingAnimation(ui::ScrollView& s) {
  if (origPageScrollViewDelegate_) origPageScrollViewDelegate_->scrollViewDidEndScrollingAnimation(s);
}
