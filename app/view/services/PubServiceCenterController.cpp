/*
 * Runs a hub page of three stacked collections: a menu grid, a sideways strip of banners with page
 * dots, and a second menu grid. The menus are already held by the page and only the banners are
 * requested; a reply updates the banner list, then the heights, the layout and all three
 * collections in that order. One controller serves every collection and tells them apart by tag,
 * so the tags must be set before any data is asked for. With two or more banners a repeating timer
 * moves the strip, and `currentIndex_` ties the dots to the banner on show.
 */
#include "view/services/PubServiceCenterController.h"

#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

double pubHubScreenWidth() { return ui::Screen::mainBounds().width(); }

ui::Color pubHubDotOn() { return ui::Color::rgb255(70, 96, 168); }
ui::Color pubHubDotOff() { return ui::Color::rgb255(228, 228, 228); }
ui::Color pubHubLine() { return ui::Color::rgb255(232, 232, 232); }

// The height is left at zero for `layoutPage` to fill in. The vertical grids do not scroll, since
// the page around them does; the horizontal strip keeps its own scrolling.
std::shared_ptr<ui::CollectionView> makePubHubCollection(double width, bool horizontal) {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  if (horizontal) layout->scrollDirection = ui::ScrollDirection::Horizontal;
  auto view = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, width, 0), layout);
  view->setBackgroundColor(ui::Color::white());
  if (!horizontal) view->setScrollEnabled(false);
  view->setShowsHorizontalScrollIndicator(false);
  return view;
}

}  // namespace

PubServiceCenterController::PubServiceCenterController() : BaseCenterController(kInterfaceFile) {}

// The timer repeats until it is invalidated, so it is ended together with the page.
PubServiceCenterController::~PubServiceCenterController() { stopTimer(); }

// As the page's own references are set only for an owner of this class, any other owner receives
// the bare views without data source or delegate.
ui::Nib::Objects PubServiceCenterController::buildInterface(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::rgb255(247, 246, 249));
  auto scroll = std::make_shared<ui::ScrollView>(screen);
  scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  scroll->setAlwaysBounceVertical(true);
  auto top = makePubHubCollection(screen.width(), false);
  auto middle = makePubHubCollection(screen.width(), true);
  auto bottom = makePubHubCollection(screen.width(), false);
  // The dots lie over the strip's bottom edge.
  auto dots = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), kPageViewHeight));
  dots->setBackgroundColor(ui::Color::clear());
  // Touches pass through the dots to the strip beneath, which would otherwise lose taps and swipes
  // along its lower edge.
  dots->setUserInteractionEnabled(false);
  scroll->addSubview(top);
  scroll->addSubview(middle);
  scroll->addSubview(dots);
  scroll->addSubview(bottom);
  root->addSubview(scroll);
  if (auto* hub = dynamic_cast<PubServiceCenterController*>(owner)) {
    hub->scrollView_ = scroll;
    hub->top_ = top;
    hub->middle_ = middle;
    hub->bottom_ = bottom;
    hub->pageView_ = dots;
    for (auto* view : {top.get(), middle.get(), bottom.get()}) {
      view->setDataSource(hub);
      view->setCollectionDelegate(hub);
    }
  }
  return {root};
}

// The row of dots is taken as one step per dot less 10, because no gap follows the last dot. Half
// of the width left over is the margin that centres it, cut to a whole point.
double PubServiceCenterController::firstDotX(double screenWidth, size_t count) {
  return std::trunc((screenWidth - (kDotStep * static_cast<double>(count) - 10)) / 2);
}

// The division is done in floating point so that a part-filled row counts: 5 menus give 1.25,
// rounded up to 2 rows, which at a width of 320 is 160 points. No menus give zero height.
double PubServiceCenterController::gridHeight(size_t count, double screenWidth) {
  return std::ceil(static_cast<double>(count) / 4) * (screenWidth / 4);
}

// `setup` has to run before `loadData`, because it empties the lists that `loadData` fills. The
// county mark is read here as well, so it must be set before the view loads.
void PubServiceCenterController::viewDidLoad() {
  BaseCenterController::viewDidLoad();
  setTitle(titStr_);
  setBackBtnHidden(true);
  // As a side-menu root the hub opens the side menu like the other root pages.
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
  setupRefresh();
  setup();
  loadData();
}

void PubServiceCenterController::viewWillAppear(bool animated) {
  BaseCenterController::viewWillAppear(animated);
  // Set after the base class has run, so that the button stays hidden on every appearance and not
  // just after loading.
  setBackBtnHidden(true);
}

void PubServiceCenterController::viewDidLayoutSubviews() {
  BaseCenterController::viewDidLayoutSubviews();
  layoutPage();
}

void PubServiceCenterController::setupRefresh() {
  // Pulling down repeats the whole load, menus included, through the same path as the first one.
  if (auto* scroll = scrollView()) addHeaderWithTarget(*scroll, this, &PubServiceCenterController::loadData);
}

void PubServiceCenterController::setup() {
  const ui::Rect screen = ui::Screen::mainBounds();
  // Besides covering the page, this view marks that nothing has been shown yet: `onFailure` checks
  // for it to choose between a reload button and a brief message.
  showLoadingView(std::string(), ui::Rect(0, 0, screen.width(), screen.height() - 64));
  // The banner height follows from the screen width and the fixed ratio, cut to whole points.
  middleCellHeight_ = static_cast<int32_t>(std::trunc(screen.width() / kBannerRatio));
  currentIndex_ = 0;
  topDatas_.clear();
  middleDatas_.clear();
  bottomDatas_.clear();
  // Makes a separate factory for each identifier. The identifier is captured as a pointer, so it
  // must outlive the registration, as the class constants do.
  auto cellFactory = [](const char* identifier) {
    return [identifier] {
      auto cell = std::make_shared<ui::CollectionViewCell>();
      cell->setReuseIdentifier(identifier);
      return cell;
    };
  };
  if (auto* top = topCollectionView()) {
    // The callbacks recognise a collection by this tag alone.
    top->setTag(kTopTag);
    top->registerCellFactory(kTopIdentifier, cellFactory(kTopIdentifier));
  }
  if (auto* middle = middleCollectionView()) {
    middle->setTag(kMiddleTag);
    middleHeight_ = middleCellHeight_;
    middle->registerCellFactory(kMiddleIdentifier, cellFactory(kMiddleIdentifier));
    middle->setClipsToBounds(true);
    middle->layer().borderWidth = 0.5;
    middle->layer().borderColor = ui::Color::rgb255(240, 240, 240);
    // Each item is as wide as the screen, so paging makes a swipe come to rest on exactly one
    // banner. The page number worked out after a swipe relies on that.
    middle->setPagingEnabled(true);
  }
  if (auto* bottom = bottomCollectionView()) {
    bottom->setTag(kBottomTag);
    bottom->registerCellFactory(kBottomIdentifier, cellFactory(kBottomIdentifier));
  }
  layoutPage();
}

// Stacks the three collections by their stored heights. With heights of 160, 120 and 80 the strip
// starts at 160, the lower grid at 280, and the content is 360 high; the dots end at 280, level
// with the strip's bottom. Callers change the heights first and then call this.
void PubServiceCenterController::layoutPage() {
  auto* root = view();
  auto* scroll = scrollView();
  auto* top = topCollectionView();
  auto* middle = middleCollectionView();
  auto* bottom = bottomCollectionView();
  auto* dots = pageView();
  // The layout callback can arrive before every view exists; nothing is placed until all of them
  // do.
  if (!root || !scroll || !top || !middle || !bottom || !dots) return;
  const double w = root->bounds().width();
  scroll->setFrame(root->bounds());
  top->setFrame(ui::Rect(0, 0, w, topHeight_));
  middle->setFrame(ui::Rect(0, topHeight_, w, middleHeight_));
  dots->setFrame(ui::Rect(0, topHeight_ + middleHeight_ - kPageViewHeight, w, kPageViewHeight));
  bottom->setFrame(ui::Rect(0, topHeight_ + middleHeight_, w, bottomHeight_));
  scroll->setContentSize(ui::Size(w, topHeight_ + middleHeight_ + bottomHeight_));
}

// The menus are copied again on each load, because `setup` clears the working lists. The grids
// show them when `refreshView` runs after the reply.
void PubServiceCenterController::loadData() {
  topDatas_ = topMenus_;
  bottomDatas_ = bottomMenus_;
  Json param = {{"catid", bannerId_}, {"_lk", kBannerKeys}, {"pagesize", kBannerCount}};
  // Both blocks hold the page weakly, so a reply that arrives after it has gone is dropped. The
  // page must be owned by a shared pointer for this to work.
  std::weak_ptr<PubServiceCenterController> weak = sharedAs<PubServiceCenterController>();
  MobService::sharedInstance().requestWithInfo(
      param, kListsAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onBanners(reply);
      },
      [weak](const std::string& error) {
        if (auto self = weak.lock()) self->onFailure(error);
      });
}

// The page is refreshed whether or not the reply contains banners, so the menus appear even when
// the banners are refused.
void PubServiceCenterController::onBanners(const ResponseModel& reply) {
  dismissHUD();
  if (auto* scroll = scrollView()) headerEndRefreshing(*scroll);
  const Json& data = reply.data();
  // The end iterator stands for a missing list, and `find` is reached only when the data is an
  // object.
  auto lists = data.is_object() ? data.find("lists") : data.end();
  if (data.is_object() && lists != data.end() && lists->is_array()) {
    // The new banners replace the old ones; nothing is appended across loads.
    middleDatas_ = modelsFromArray<ContentModel>(*lists);
    if (middleDatas_.size() > 1) {
      refreshPageView();
    } else {
      // Fewer than two banners: no dots and nothing to advance to (the earlier load's timer would
      // otherwise go on scrolling to items that are gone).
      stopTimer();
      if (auto* dots = pageView())
        for (const auto& dot : std::vector<std::shared_ptr<ui::View>>(dots->subviews())) dot->removeFromSuperview();
    }
  } else {
    // A refusal says why; a reply without its banner list is one the page cannot read.
    AlertTool::showMessage(reply.refusalText());
  }
  refreshView();
}

void PubServiceCenterController::onFailure(const std::string& error) {
  if (auto* scroll = scrollView()) headerEndRefreshing(*scroll);
  // While the loading view is still there, the failure turns it into a reload button. Once content
  // has been shown, a failed pull leaves that content in place and only reports the error.
  if (loadingBGView()) {
    if (auto button = changeLoadingView(std::string(kReloadText))) {
      setIsReLoading(true);
      // Removing the target first keeps repeated failures from stacking several reloads on one
      // tap.
      button->removeTarget(this, ui::ControlEventTouchUpInside);
      button->addTarget(this, &PubServiceCenterController::reloadDataR, ui::ControlEventTouchUpInside);
    }
    return;
  }
  showErrorHUD(error);
}

// The order matters: heights come from the new counts, the frames from the heights, and only then
// do the collections reload into frames that fit their rows.
void PubServiceCenterController::refreshView() {
  const double w = pubHubScreenWidth();
  topHeight_ = gridHeight(topDatas_.size(), w);
  bottomHeight_ = gridHeight(bottomDatas_.size(), w);
  layoutPage();
  for (auto* view : {topCollectionView(), middleCollectionView(), bottomCollectionView()})
    if (view) view->reloadData();
  // The loading view is dismissed only while it is actually on screen, so later refreshes skip
  // this.
  if (loadingBGView() && loadingBGView()->superview()) dismissLoadingView();
}

void PubServiceCenterController::refreshPageView() {
  auto* dots = pageView();
  if (!dots) return;
  // The loop runs over a copy, as removing a dot alters the subviews it would otherwise be
  // walking.
  for (const auto& dot : std::vector<std::shared_ptr<ui::View>>(dots->subviews())) dot->removeFromSuperview();
  const double x0 = firstDotX(pubHubScreenWidth(), middleDatas_.size());
  for (size_t i = 0; i < middleDatas_.size(); ++i) {
    auto dot = std::make_shared<ui::View>(ui::Rect(x0 + kDotStep * static_cast<double>(i), 7, kDotSize, kDotSize));
    dot->layer().cornerRadius = kDotSize / 2;
    // The highlighted dot comes from `currentIndex_`, which a reload does not reset, so a pull to
    // refresh keeps the position.
    dot->setBackgroundColor(static_cast<int32_t>(i) == currentIndex_ ? pubHubDotOn() : pubHubDotOff());
    dots->addSubview(dot);
  }
  // Every rebuild restarts the timer, giving the banner on show a full interval after a reload.
  addNSTimer();
}

// Does nothing when no timer is running, so it can be called at any time.
void PubServiceCenterController::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void PubServiceCenterController::addNSTimer() {
  // Ends an earlier timer first; two running together would advance the strip twice per interval.
  stopTimer();
  std::weak_ptr<PubServiceCenterController> weak = sharedAs<PubServiceCenterController>();
  // Common modes: the strip keeps moving while the user scrolls the page.
  timer_ = foundation::RunLoop::main().scheduleTimer(
      kAdvanceInterval, true,
      [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->nextPage();
      },
      foundation::RunLoopMode::Common);
}

// The next banner is found from what the strip shows, not from `currentIndex_`, so a user's swipe
// is taken into account. With 3 banners and item 2 showing, 2 + 1 reaches the count and wraps to
// 0.
void PubServiceCenterController::nextPage() {
  auto* strip = middleCollectionView();
  const auto count = static_cast<int64_t>(middleDatas_.size());
  if (!strip || count == 0) return;
  auto visible = strip->indexPathsForVisibleItems();
  // Nothing is visible until the strip has been laid out with cells; such a tick is skipped and
  // the next one tries again.
  if (visible.empty()) return;
  int64_t item = visible.back().item() + 1;
  if (item >= count) item = 0;
  strip->scrollToItem(ui::IndexPath::forItem(item, 0), ui::CollectionScrollLeft, true);
  // The dots are set here directly, because the handler below covers only scrolls that end by
  // decelerating.
  setCurrentPage(static_cast<int32_t>(item));
}

void PubServiceCenterController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  // The delegate is shared by all three collections, and only the strip has dots to update.
  if (scrollView.tag() != kMiddleTag) return;
  const double w = pubHubScreenWidth();
  if (w <= 0) return;
  // The offset at rest divided by the page width is the page: 750 / 375 gives 2, the third dot.
  // The check above avoids dividing by zero.
  setCurrentPage(static_cast<int32_t>(std::ceil(scrollView.contentOffset().x / w)));
}

// Recolours every dot in one pass. `currentIndex_` changes only when a dot with that index exists,
// so a page out of range turns all dots off and leaves the stored index alone.
void PubServiceCenterController::setCurrentPage(int32_t page) {
  auto* dots = pageView();
  if (!dots) return;
  int32_t index = 0;
  for (const auto& dot : dots->subviews()) {
    if (index == page) {
      dot->setBackgroundColor(pubHubDotOn());
      currentIndex_ = page;
    } else {
      dot->setBackgroundColor(pubHubDotOff());
    }
    ++index;
  }
}

// A collection with neither the top nor the middle tag is answered as the lower grid.
int64_t PubServiceCenterController::collectionViewNumberOfItemsInSection(ui::CollectionView& view, int64_t) {
  if (view.tag() == kTopTag) return static_cast<int64_t>(topDatas_.size());
  if (view.tag() == kMiddleTag) return static_cast<int64_t>(middleDatas_.size());
  return static_cast<int64_t>(bottomDatas_.size());
}

std::optional<ui::Size> PubServiceCenterController::collectionViewSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                         const ui::IndexPath&) {
  const double w = pubHubScreenWidth();
  if (view.tag() == kTopTag || view.tag() == kBottomTag) return ui::Size(w / 4, w / 4);
  return ui::Size(w, middleHeight_);
}

// Serves both grids; `top` picks the reuse identifier and the menu list together, so the two
// cannot get mixed.
ui::CollectionViewCellRef PubServiceCenterController::gridCell(ui::CollectionView& view, const ui::IndexPath& path,
                                                               bool top) {
  auto cell = view.dequeueReusableCell(top ? kTopIdentifier : kBottomIdentifier, path);
  if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
  auto& content = cell->contentView();
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(content.subviews())) sub->removeFromSuperview();
  const auto& menus = top ? topDatas_ : bottomDatas_;
  if (path.item() < 0 || path.item() >= static_cast<int64_t>(menus.size())) return cell;
  const auto& menu = menus[static_cast<size_t>(path.item())];
  const double c = std::trunc(pubHubScreenWidth() / 4);
  auto box = std::make_shared<ui::View>(ui::Rect(0, 0, c, c));
  const unsigned resolution = DeviceResolution::currentResolution();
  // For resolutions 1 and 2 the upper grid draws its lines inside the square, otherwise they start
  // at its edge. With a side of 80 the inner right line covers 79.5 to 80 and the outer one begins
  // at 80.
  const bool inner = top && (resolution == 1 || resolution == 2);
  auto right = std::make_shared<ui::View>(inner ? ui::Rect(c - 0.5, 0, 0.5, c) : ui::Rect(c, 0, 0.5, c + 1));
  auto below = std::make_shared<ui::View>(inner ? ui::Rect(0, c - 0.5, c, 0.5) : ui::Rect(0, c, c + 1, 0.5));
  right->setBackgroundColor(pubHubLine());
  below->setBackgroundColor(pubHubLine());
  const auto whole = static_cast<int64_t>(c);
  // The integer division puts the icon on a whole point: for a side of 80, (80 - 34) / 2 is 23.
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(static_cast<double>((whole - 34) / 2), 15, 34, 34));
  // A null menu still gets its box and lines, with no icon and an empty name.
  if (menu) icon->setImageWithUrl(menu->icon.value_or(""), nullptr);
  auto name = std::make_shared<ui::Label>(ui::Rect(0, 50, c, c - 50));
  name->setText(menu ? menu->name.value_or("") : std::string());
  name->setFont(ui::Font::systemFont(12));
  name->setTextAlignment(ui::TextAlignment::Center);
  name->setTextColor(ui::Color::rgb255(128, 128, 128));
  box->addSubview(right);
  box->addSubview(below);
  box->addSubview(icon);
  box->addSubview(name);
  content.addSubview(box);
  return cell;
}

ui::CollectionViewCellRef PubServiceCenterController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                           const ui::IndexPath& path) {
  ui::CollectionViewCellRef cell;
  if (view.tag() == kMiddleTag) {
    cell = view.dequeueReusableCell(kMiddleIdentifier, path);
    if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
    auto& content = cell->contentView();
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(content.subviews())) sub->removeFromSuperview();
    // An index past the banners leaves the cell empty instead of reading beyond the list.
    if (path.item() >= 0 && path.item() < static_cast<int64_t>(middleDatas_.size())) {
      auto banner = AutoZoomImageView::initWithFrame(ui::Rect(0, 0, pubHubScreenWidth(), middleHeight_));
      banner->setType(2);
      banner->setImageUrl(middleDatas_[static_cast<size_t>(path.item())]->thumb.value_or(""), nullptr);
      content.addSubview(banner);
    }
  } else {
    cell = gridCell(view, path, view.tag() == kTopTag);
  }
  auto selected = std::make_shared<ui::View>(cell->frame());
  selected->setBackgroundColor(ui::Color::rgb255(240, 240, 240));
  cell->setSelectedBackgroundView(selected);
  return cell;
}

// Banners are content items and go through `direct`, while menus go through `subMenuDirect`. Both
// open on the navigation controller, or on this page when it has none.
void PubServiceCenterController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                        const ui::IndexPath& path) {
  view.deselectItem(path, true);
  ui::ViewController* host = navigationController();
  if (!host) host = this;
  const int64_t item = path.item();
  if (view.tag() == kMiddleTag) {
    if (item >= 0 && item < static_cast<int64_t>(middleDatas_.size()))
      JumpDispatcher::shared().direct(middleDatas_[static_cast<size_t>(item)], host);
    // Returns even when the index matched no banner, so that a strip index is never looked up in
    // the menu lists.
    return;
  }
  const auto& menus = view.tag() == kTopTag ? topDatas_ : bottomDatas_;
  if (item >= 0 && item < static_cast<int64_t>(menus.size()))
    JumpDispatcher::shared().subMenuDirect(menus[static_cast<size_t>(item)], host);
}

// Registers the builder under the interface name the constructor uses, and the class itself as a
// screen.
TVAPP_INTERFACE_REGISTRATIONS(PubServiceCenterController) {
  ui::Nib::registerBuilder(PubServiceCenterController::kInterfaceFile, &PubServiceCenterController::buildInterface);
  registerScreen<PubServiceCenterController>();
}
