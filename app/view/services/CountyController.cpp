/*
 * Shows a menu entry's counties as a grid and switches the whole application to the one tapped. A
 * tap sets the site in ConfigService, requests that site's menu list, stores it in SideMenuList
 * and then pushes a CountyDetailController, which reads the list from there when it loads. Each
 * appearance of the chooser clears the site and requests the menu list again. Replies hold the
 * chooser weakly, and a tap serial decides which reply may open a page or undo the site.
 */
#include "view/services/CountyController.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/DataCenter.h"
#include "lib/DataCenter/MenuModel.h"
#include "lib/DataCenter/class/netService/NetService.h"
#include "lib/DataCenter/class/netService/RequestContext.h"
#include "view/common/SideMenuList.h"
#include "view/services/CountyCell.h"
#include "view/services/CountyDetailController.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace county_chooser {

// The grouped-table background of the platform.
const ui::Color kGridBackground = ui::Color::rgb255(239, 239, 244);
// Navigation and status bar above the grid.
constexpr double kBarsHeight = 64;

}  // namespace county_chooser

CountyController::TileSize CountyController::tileSize(double screenWidth) {
  // The height comes from the untruncated width: 320 gives 106.67 × 96.97, so 106 × 96. Truncating
  // the width downwards keeps three tiles within a row, here 318 of 320 pt.
  return {static_cast<int>(screenWidth / 3), static_cast<int>(screenWidth / 3 * 100 / 110)};
}

std::shared_ptr<ui::CollectionView> CountyController::makeGrid(TileSize tile) {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->itemSize = ui::Size(tile.width, tile.height);
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  layout->sectionInset = ui::EdgeInsets();
  layout->scrollDirection = ui::ScrollDirection::Vertical;
  layout->headerReferenceSize = ui::Size(0, 0);
  layout->footerReferenceSize = ui::Size(0, 0);
  const ui::Rect screen = ui::Screen::mainBounds();
  // The frame uses the whole screen less the bars, so a 320 × 568 screen gives a grid 504 high.
  auto grid = std::make_shared<ui::CollectionView>(
      ui::Rect(0, 0, screen.width(), screen.height() - county_chooser::kBarsHeight), layout);
  grid->setBackgroundColor(county_chooser::kGridBackground);
  grid->registerNib(CountyCell::kInterfaceFile, kCellIdentifier);
  return grid;
}

CountyController::CountyController() = default;

CountyController::~CountyController() = default;

void CountyController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  // There is no grid before viewDidLoad; a menu set earlier is read when the grid first asks for
  // its items.
  if (collectionView_) collectionView_->reloadData();
}

std::shared_ptr<NetService> CountyController::ensureNetService() {
  // The service is created once and kept, so the host is read from the configuration only on the
  // first call. Without a host the error is logged and the service is still returned, with no host
  // name set here.
  if (netService_) return netService_;
  netService_ = std::make_shared<NetService>(RequestContext::inForce());
  std::string host = ConfigService::sharedInstance().value("kConfigHost").value_or("");
  if (host.empty())
    foundation::log::error("CountyController: the edition names no configuration host (kConfigHost)");
  else
    netService_->setHostName(DataCenter::withTrailingSlash(host));
  return netService_;
}

void CountyController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The title is read only here, so the menu has to be set before the view loads; setMenu
  // afterwards reloads just the tiles.
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  ensureNetService();
  const TileSize tile = tileSize(ui::Screen::mainBounds().width());
  cellWidth_ = tile.width;
  cellHeight_ = tile.height;
  collectionView_ = makeGrid(tile);
  collectionView_->setDataSource(this);
  collectionView_->setCollectionDelegate(this);
  view()->addSubview(collectionView_);
  // A chooser opened from a county's own menu page is marked as such and gets no gesture for the
  // left view.
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
}

void CountyController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Back at the chooser the application is the edition's again, whatever county was entered.
  ConfigService::sharedInstance().setSite(std::nullopt);
  // No handler is needed, as this only refreshes the stored menu list. If the request fails, the
  // list stays as it is.
  loadMenuListWithHandler({});
}

void CountyController::loadMenuListWithHandler(std::function<void()> handler) { loadMenuList(std::move(handler), {}); }

void CountyController::loadMenuList(std::function<void()> succeeded, std::function<void()> failed) {
  // The reply holds the page weakly: a chooser the user has left opens nothing.
  std::weak_ptr<CountyController> weak = sharedAs<CountyController>();
  // The request passes no parameters of its own; callers set the site in ConfigService beforehand.
  // Either callback may be empty, so each is tested before it is called.
  ensureNetService()->modelArrayRequestWithInfo(
      nullptr, kMenusAction, "POST", modelClass<MenuModel>(),
      [weak, succeeded, failed](const ResponseModel& response) {
        if (!weak.lock()) return;
        if (response.code() != 0) {
          if (failed) failed();
          return;
        }
        // Stored before `succeeded` runs, because the page opened there takes its entries from
        // this list.
        if (auto* app = SideMenuList::current()) app->setMenuArr(response.models<MenuModel>());
        if (succeeded) succeeded();
      },
      [weak, failed](const std::string&) {
        if (weak.lock() && failed) failed();
      });
}

void CountyController::selectCounty(int64_t index) {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one. A `sub_menu` that is no array counts as empty, as it does for the grid's item count.
  if (!menu_ || !menu_->sub_menu.is_array() || index < 0 || static_cast<size_t>(index) >= menu_->sub_menu.size())
    return;
  const Json& county = menu_->sub_menu[static_cast<size_t>(index)];
  const std::string site = foundation::jsonString(county, "type_value");
  const std::string name = foundation::jsonString(county, "name");
  // A county without a `type_value` leaves the site unset, which is the edition's own.
  std::optional<std::string> chosen = site.empty() ? std::nullopt : std::optional<std::string>(site);
  ConfigService::sharedInstance().setSite(chosen);
  // With two quick taps the first carries 1 and the second 2. When the reply to 1 arrives,
  // `tapSerial_` is already 2, so it neither opens a page nor, on failure, clears the site the
  // second tap has set.
  const uint64_t tap = ++tapSerial_;
  std::weak_ptr<CountyController> weak = sharedAs<CountyController>();
  loadMenuList(
      [weak, tap, name, chosen] {
        auto self = weak.lock();
        // An earlier tap's reply: the page of the latest tap opens, not one per tap.
        if (!self || tap != self->tapSerial_) return;
        auto detail = std::make_shared<CountyDetailController>();
        detail->setSiteTitle(name);
        detail->setCountySite(chosen);
        if (auto* nav = self->navigationController()) nav->pushViewController(detail, true);
      },
      [weak, tap] {
        auto self = weak.lock();
        // The county was not entered, so no later request may carry it.
        if (self && tap == self->tapSerial_) ConfigService::sharedInstance().setSite(std::nullopt);
      });
}

int64_t CountyController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) {
  return menu_ && menu_->sub_menu.is_array() ? static_cast<int64_t>(menu_->sub_menu.size()) : 0;
}

ui::CollectionViewCellRef CountyController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ui::IndexPath& path) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, path);
  auto* tile = dynamic_cast<CountyCell*>(cell.get());
  // The cell is returned even when the path has no county; it is then just not filled.
  if (tile && menu_ && menu_->sub_menu.is_array() && path.item() >= 0 &&
      static_cast<size_t>(path.item()) < menu_->sub_menu.size()) {
    const Json& county = menu_->sub_menu[static_cast<size_t>(path.item())];
    tile->updateCellWithIcon(foundation::jsonString(county, "icon"), foundation::jsonString(county, "name"));
  }
  return cell;
}

void CountyController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  selectCounty(path.item());
}

std::optional<ui::Size> CountyController::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                               const ui::IndexPath&) {
  return ui::Size(cellWidth_, cellHeight_);
}

std::optional<ui::EdgeInsets> CountyController::collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) {
  return ui::EdgeInsets();
}
