/*
 * Shows the sub-entries of one menu entry as a grid inside a scrolling page and opens the one that
 * is tapped. The interface builder makes the views and hands them to the page; set-up then filters
 * the entries into `topDatas_`, derives `topHeight_` from their number and reloads the grid, and
 * the layout step turns that height into frames and scroll extent. The collection callbacks find
 * entries in `topDatas_` by item index, so the list, the height and the grid's contents have to
 * change together. A tap turns the raw entry into a model and sends it either to the store page or
 * to the dispatcher.
 */
#include "view/services/LifeCenterController.h"

#include "lib/DataCenter/MenuModel.h"
#include "view/common/JumpDispatcher.h"
#include "view/store/StroeViewController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace life_page {

ui::Color lineColour() { return ui::Color::rgb255(232, 232, 232); }
ui::Color borderColour() { return ui::Color::rgb255(240, 240, 240); }

}  // namespace life_page

LifeCenterController::LifeCenterController(const std::shared_ptr<MenuModel>& menu)
    : BaseCenterController(kInterfaceFile), menu_(menu) {}

LifeCenterController::~LifeCenterController() = default;

// Before the view has loaded only the entry is stored, because `viewDidLoad` sets the title and
// fills the grid itself. Afterwards both are redone at once. A null entry gives an empty title and
// an empty grid.
void LifeCenterController::setMenu(const std::shared_ptr<MenuModel>& value) {
  menu_ = value;
  if (isViewLoaded()) {
    setTitle(menu_ ? menu_->name.value_or("") : std::string());
    setup();
  }
}

// The page keeps only weak references to the scroll view and the grid, so it is the returned root,
// through its subviews, that keeps them alive. An owner of another class gets the same views with
// no data source or delegate attached.
ui::Nib::Objects LifeCenterController::buildInterface(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto scroll = std::make_shared<ui::ScrollView>(screen);
  scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  scroll->setAlwaysBounceVertical(true);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = 0;
  // The height starts at zero; `layoutPage` sets the real one once the number of entries is known.
  auto grid = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, screen.width(), 0), layout);
  grid->setBackgroundColor(ui::Color::white());
  // The grid is as tall as its rows; the page scrolls, not the grid.
  grid->setScrollEnabled(false);
  scroll->addSubview(grid);
  root->addSubview(scroll);
  if (auto* page = dynamic_cast<LifeCenterController*>(owner)) {
    page->scrollView_ = scroll;
    page->topCollectionView_ = grid;
    grid->setDataSource(page);
    grid->setCollectionDelegate(page);
  }
  return {root};
}

// The fraction is dropped, not rounded: a width of 375 gives 93.75 and so a side of 93.
double LifeCenterController::squareSide(double screenWidth) { return std::trunc(screenWidth * 0.25); }

double LifeCenterController::gridHeight(size_t count, double screenWidth) {
  // Adding `kPerRow - 1` before the integer division rounds a part-filled row up: 5 entries give 8
  // / 4 = 2 rows, 4 give 7 / 4 = 1, and none give 3 / 4 = 0. At a width of 375, 5 entries
  // therefore need 186 points.
  const auto rows = static_cast<double>((static_cast<int64_t>(count) + kPerRow - 1) / kPerRow);
  return squareSide(screenWidth) * rows;
}

void LifeCenterController::viewDidLoad() {
  BaseCenterController::viewDidLoad();
  setTitle(menu_ ? menu_->name.value_or("") : std::string());
  setup();
  // The county mark is read here, once, so it has to be set before the view loads. A page opened
  // from a county gets no side-menu button or gesture.
  if (!isFromCounty()) addBackAndPanGenstureToTurnOnLeftView();
}

// Frames are taken again from the root's current bounds, which may differ from those at load. The
// grid's height is reused as it stands, not worked out again.
void LifeCenterController::viewDidLayoutSubviews() {
  BaseCenterController::viewDidLayoutSubviews();
  layoutPage();
}

void LifeCenterController::setup() {
  // Only dictionaries can be icons; anything else the server put in the list is left out.
  topDatas_ = Json::array();
  // A null menu or a sub-menu that is not an array leaves the list empty.
  if (menu_ && menu_->sub_menu.is_array())
    for (const auto& item : menu_->sub_menu)
      if (item.is_object()) topDatas_.push_back(item);
  // With no entries no cell is ever configured: the grid takes no room at all.
  topHeight_ = gridHeight(topDatas_.size(), ui::Screen::mainBounds().width());
  // The factory is registered before the reload because cells are dequeued by this identifier.
  // Set-up runs again when the menu changes and then registers the same factory under the same
  // name.
  if (auto* grid = topCollectionView()) {
    grid->registerCellFactory(kCellIdentifier, [] {
      auto cell = std::make_shared<ui::CollectionViewCell>();
      cell->setReuseIdentifier(kCellIdentifier);
      return cell;
    });
    grid->reloadData();
  }
  layoutPage();
}

// Does nothing until the root, the scroll view and the grid all exist, so it can be called at any
// stage of loading. The scroll extent equals the grid's height, which lets the page scroll over
// every row of a grid that does not scroll itself.
void LifeCenterController::layoutPage() {
  auto* root = view();
  auto* scroll = scrollView();
  auto* grid = topCollectionView();
  if (!root || !scroll || !grid) return;
  const double w = root->bounds().width();
  scroll->setFrame(root->bounds());
  grid->setFrame(ui::Rect(0, 0, w, topHeight_));
  scroll->setContentSize(ui::Size(w, topHeight_));
}

int64_t LifeCenterController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) {
  return static_cast<int64_t>(topDatas_.size());
}

std::optional<ui::Size> LifeCenterController::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                   const ui::IndexPath&) {
  const double w = ui::Screen::mainBounds().width();
  return ui::Size(w / 4, w / 4);
}

ui::CollectionViewCellRef LifeCenterController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                     const ui::IndexPath& path) {
  auto cell = view.dequeueReusableCell(kCellIdentifier, path);
  if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
  auto& content = cell->contentView();
  // A reused cell still holds the box of its former entry. The loop walks a copy of the subviews,
  // since each removal changes the list being walked.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(content.subviews())) sub->removeFromSuperview();
  const double screenWidth = ui::Screen::mainBounds().width();
  const double d = squareSide(screenWidth);
  const double height = gridHeight(topDatas_.size(), screenWidth);
  // Corrects the height if the screen width has changed since set-up. The comparison keeps the
  // page from being laid out again for every cell.
  if (height != topHeight_) {
    topHeight_ = height;
    layoutPage();
  }
  // An index outside the list gives back the emptied cell instead of reading past the array.
  if (path.item() < 0 || path.item() >= static_cast<int64_t>(topDatas_.size())) return cell;
  const Json& entry = topDatas_[static_cast<size_t>(path.item())];

  auto box = std::make_shared<ui::View>(ui::Rect(0, 0, d, d));
  // Working in integers keeps the icon's left edge on a whole point: for a side of 93, (93 - 34) /
  // 2 is 29.
  const auto whole = static_cast<int64_t>(d);
  auto icon = std::make_shared<ui::ImageView>(
      ui::Rect(static_cast<double>((whole - static_cast<int64_t>(kIconSize)) / 2), kIconTop, kIconSize, kIconSize));
  const std::string address = foundation::jsonString(entry, "icon");
  icon->setImageWithUrl(address, ui::Image::named(kPlaceholderImage));
  auto caption = std::make_shared<ui::Label>(ui::Rect(0, kCaptionTop, d, d - kCaptionTop));
  caption->setFont(ui::Font::systemFont(12));
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setTextColor(ui::Color::rgb255(128, 128, 128));
  caption->setText(foundation::jsonString(entry, "name"));
  // The lines start where the square ends. At a width of 375 the cell is 93.75 points wide and the
  // square 93, so the right line covers 93 to 93.5, inside the strip that the truncation leaves
  // over.
  auto right = std::make_shared<ui::View>(ui::Rect(d, 0, 0.5, d + 1));
  auto below = std::make_shared<ui::View>(ui::Rect(0, d, d + 1, 0.5));
  right->setBackgroundColor(life_page::lineColour());
  below->setBackgroundColor(life_page::lineColour());
  box->addSubview(icon);
  box->addSubview(caption);
  box->addSubview(right);
  box->addSubview(below);
  content.addSubview(box);

  cell->setClipsToBounds(true);
  cell->layer().borderWidth = 0.5;
  cell->layer().borderColor = life_page::borderColour();
  auto selected = std::make_shared<ui::View>(ui::Rect(0, 0, cell->frame().width(), cell->frame().height()));
  selected->setBackgroundColor(life_page::borderColour());
  cell->setSelectedBackgroundView(selected);
  return cell;
}

void LifeCenterController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& path) {
  // Deselecting comes before the range check, so the highlight is cleared whatever the tap leads
  // to.
  view.deselectItem(path, true);
  if (path.item() < 0 || path.item() >= static_cast<int64_t>(topDatas_.size())) return;
  openEntry(BaseModel::make<MenuModel>(topDatas_[static_cast<size_t>(path.item())]));
}

// Pages open on the navigation controller when there is one, otherwise on this page. An entry
// without a type compares as an empty string, so it goes to the dispatcher like any type other
// than the store's.
void LifeCenterController::openEntry(const std::shared_ptr<MenuModel>& entry) {
  if (!entry) return;
  ui::ViewController* host = navigationController();
  if (!host) host = this;
  auto& jump = JumpDispatcher::shared();
  if (entry->type.value_or("") != kStoreType) {
    jump.subMenuDirect(entry, host);
    return;
  }
  // The store entry skips the dispatcher, but an entry that asks for a signed-in (and verified)
  // user is held to that here as well.
  jump.runMenuGates(entry, host, [](ui::ViewController* at) {
    // The block captures nothing and pushes on the controller it is handed, so it does not depend
    // on this page still existing when the gates run it.
    JumpDispatcher::shared().pushViewController(at, std::make_shared<StroeViewController>());
  });
}

// Ties the builder to the interface name that the constructor passes to its base class; the two
// must stay the same.
TVAPP_INTERFACE_REGISTRATIONS(LifeCenterController) {
  ui::Nib::registerBuilder(LifeCenterController::kInterfaceFile, &LifeCenterController::buildInterface);
}
