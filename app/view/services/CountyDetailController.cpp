/*
 * Shows a county's menu as a grid of tiles and opens the page that belongs to a tapped entry. The
 * entries come from the list CountyController has stored in SideMenuList, so that must be loaded
 * before this page is. A tap turns the entry's type into a new screen marked as opened from a
 * county, passes the entry's menu gates and pushes the screen. While the page is in use,
 * ConfigService carries the county's site, which is set again at each appearance.
 */
#include "view/services/CountyDetailController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/MenuModel.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/SideMenuList.h"
#include "view/common/WebController.h"
#include "view/media/ZhiBoPageViewController.h"
#include "view/news/NewsCenterController.h"
#include "view/news/SearchController.h"
#include "view/services/CountyCell.h"
#include "view/services/CountyController.h"
#include "view/services/LifeCenterController.h"
#include "view/services/MingRenTangPageViewController.h"
#include "view/services/ScreenPageViewController.h"
#include "view/services/ShiShiJiaoTongViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace county_detail {

// A new screen of class T marked as opened from a county before anything else is set on it.
template <class T>
std::shared_ptr<T> fromCounty(std::shared_ptr<T> screen) {
  // Null is passed through, because fromInterfaceFile answers null when the instantiated
  // controller is not a T; callers that load from an interface file test for it.
  if (screen) screen->setIsFromCounty(true);
  return screen;
}

template <class T>
std::shared_ptr<T> fromInterfaceFile(const char* name) {
  return std::dynamic_pointer_cast<T>(ui::Nib::instantiateController(name));
}

}  // namespace county_detail

CountyDetailController::CountyDetailController() = default;

CountyDetailController::~CountyDetailController() = default;

void CountyDetailController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The list is taken once, at load, so a later change to the application's list does not reach
  // this grid through here. Without a SideMenuList the page has no tiles from it.
  if (auto* app = SideMenuList::current()) menuArr_ = app->menuArr();
  // The title is applied only here, so setSiteTitle has to come before the view loads, as
  // CountyController does it before pushing.
  setTitle(siteTitle_);
  const CountyController::TileSize tile = CountyController::tileSize(ui::Screen::mainBounds().width());
  cellWidth_ = tile.width;
  cellHeight_ = tile.height;
  collectionView_ = CountyController::makeGrid(tile);
  collectionView_->setDataSource(this);
  collectionView_->setCollectionDelegate(this);
  view()->addSubview(collectionView_);
}

void CountyDetailController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // A "site" entry opens another chooser, which clears the site when it appears. Setting it again
  // here makes the county current once the user comes back.
  ConfigService::sharedInstance().setSite(countySite_);
}

// Maps the entry's type to a fresh screen, or null for a null entry, an unknown type or an
// interface file that yields no matching controller. selectEntry treats null as nothing to open.
ui::ViewControllerRef CountyDetailController::pageForEntry(const std::shared_ptr<MenuModel>& entry) {
  using county_detail::fromCounty;
  using county_detail::fromInterfaceFile;
  if (!entry) return nullptr;
  const std::string type = entry->type.value_or("");
  if (type == "menu0" || type == "menu35") {
    auto page = fromCounty(fromInterfaceFile<NewsCenterController>(NewsCenterController::kInterfaceFile));
    if (!page) return nullptr;
    page->setMenu(entry);
    // Both types share the news screen; "menu35" differs only by this flag.
    if (type == "menu35") page->setIsRecommend(true);
    return page;
  }
  if (type == "menu2") {
    auto page = fromCounty(std::make_shared<ZhiBoPageViewController>());
    page->setMenu(entry);
    return page;
  }
  if (type == "menu4") {
    auto page = fromCounty(fromInterfaceFile<WebController>(WebController::kInterfaceFile));
    if (!page) return nullptr;
    page->setTitStr(entry->name.value_or(""));
    page->setIsNav(true);
    // The address comes from the configuration, not from the entry, and passes through authUrl
    // before the page gets it. A missing address goes in as an empty string.
    page->setUrl(JumpDispatcher::shared().authUrl(ConfigService::sharedInstance().getBBSUrl().value_or("")));
    return page;
  }
  if (type == "menu5") return fromCounty(LifeCenterController::initWith(entry));
  if (type == "menu7") return fromCounty(std::make_shared<SearchController>());
  if (type == "menu8") {
    auto page = fromCounty(std::make_shared<ScreenPageViewController>());
    page->setMenu(entry);
    return page;
  }
  if (type == "menu11") {
    auto page = fromCounty(std::make_shared<ShiShiJiaoTongViewController>());
    page->setMenu(entry);
    return page;
  }
  if (type == "menu34") {
    auto page = fromCounty(std::make_shared<MingRenTangPageViewController>());
    page->setMenu(entry);
    return page;
  }
  if (type == "site") {
    // This chooser lists the entry's own `sub_menu`. Its county mark keeps its viewDidLoad from
    // adding the gesture for the left view.
    auto page = fromCounty(std::make_shared<CountyController>());
    page->setMenu(entry);
    return page;
  }
  return nullptr;
}

void CountyDetailController::selectEntry(int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= menuArr_.size()) return;
  auto entry = menuArr_[static_cast<size_t>(index)];
  // The page is built before the gates run, so an entry that leads nowhere does not ask the user
  // to sign in.
  auto page = pageForEntry(entry);
  if (!page) return;
  // An entry that asks for a signed-in (and verified) user gets one before its page opens.
  JumpDispatcher::shared().runMenuGates(entry, this, [page](ui::ViewController* host) {
    if (!host) return;
    // The host may sit inside a navigation controller or be one itself; in the second case it has
    // to push the page directly.
    if (auto* nav = host->navigationController())
      nav->pushViewController(page, true);
    else if (auto* asNav = dynamic_cast<ui::NavigationController*>(host))
      asNav->pushViewController(page, true);
  });
}

int64_t CountyDetailController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) {
  return static_cast<int64_t>(menuArr_.size());
}

ui::CollectionViewCellRef CountyDetailController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                       const ui::IndexPath& path) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, path);
  auto* tile = dynamic_cast<CountyCell*>(cell.get());
  // A path beyond the list, or a null entry, gets its cell back unfilled.
  if (tile && path.item() >= 0 && static_cast<size_t>(path.item()) < menuArr_.size()) {
    const auto& entry = menuArr_[static_cast<size_t>(path.item())];
    if (entry) tile->updateCellWithIcon(entry->icon.value_or(""), entry->name.value_or(""));
  }
  return cell;
}

void CountyDetailController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  selectEntry(path.item());
}

std::optional<ui::Size> CountyDetailController::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                     const ui::IndexPath&) {
  // The same size makeGrid gave the layout, both taken from CountyController::tileSize in
  // viewDidLoad.
  return ui::Size(cellWidth_, cellHeight_);
}

std::optional<ui::EdgeInsets> CountyDetailController::collectionViewInsetForSectionAtIndex(ui::CollectionView&,
                                                                                           int64_t) {
  return ui::EdgeInsets();
}
