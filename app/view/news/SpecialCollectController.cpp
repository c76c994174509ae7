/*
 * Shows a topic as one long scrolling page: a picture and description from the base class, a grid
 * of section tabs, and a table with the items of each section. loadData fetches the sections,
 * onSections stores them in categorys_ and starts loading the topic picture, and refreshView works
 * out the heights and redraws. Grid and table both read categorys_, so a tab's index is also its
 * table section. The table is given its computed height, and scrolltoSection moves the outer
 * scroll view by repeating the same height arithmetic.
 */
#include "view/news/SpecialCollectController.h"

#include "lib/DataCenter/CategoryModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/DeviceResolution.h"
#include "view/common/PubServiceListLayout.h"
#include "view/common/ScreenFactory.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"
#include "view/common/SpecialVideoCell.h"
#include "view/news/SpecialMiniController.h"

#include "platform/foundation/Logger.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace {

// The space the tab grid keeps from the description box while there is one.
constexpr double kCollectTabGridTop = 0;
// Between two tabs of a row: three tabs of (W − 10) ÷ 3 fill the width.
constexpr double kCollectTabSpacing = 5;

double collectScreenWidth() { return ui::Screen::mainBounds().width(); }

// A null category or one without a list reads as no items. The empty vector is static because a
// reference to it is returned.
const std::vector<std::shared_ptr<ContentModel>>& collectItems(const CategoryModel* category) {
  static const std::vector<std::shared_ptr<ContentModel>> kNone;
  return category && category->lists ? *category->lists : kNone;
}

// Null for an index outside the list, which lets callers ask for the second item of a half-filled
// row.
std::shared_ptr<ContentModel> collectItemAt(const CategoryModel* category, int64_t index) {
  const auto& items = collectItems(category);
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return nullptr;
  return items[static_cast<size_t>(index)];
}

}  // namespace

SpecialCollectController::SpecialCollectController() : SpecialTopicController(kInterfaceFile) {}

SpecialCollectController::~SpecialCollectController() = default;

// The topic views come first because the grid is added to the scroll view they bring. The grid
// starts with no height and gets its frame in layoutMiddle. An owner of another class gets an
// empty white page.
ui::Nib::Objects SpecialCollectController::buildPage(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto* page = dynamic_cast<SpecialCollectController*>(owner);
  if (!page) return {root};
  page->buildTopicViews(*root);
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->minimumLineSpacing = 0;
  layout->minimumInteritemSpacing = kCollectTabSpacing;
  auto grid = std::make_shared<ui::CollectionView>(ui::Rect(0, 0, screen.width(), 0), layout);
  grid->setBackgroundColor(ui::Color::white());
  // The grid is framed as high as its rows, so the outer scroll view does the moving.
  grid->setScrollEnabled(false);
  if (auto* scroll = page->scrollView()) scroll->addSubview(grid);
  page->topCollectionView_ = grid;
  page->topCollectionViewTop_ = kCollectTabGridTop;
  grid->setDataSource(page);
  grid->setCollectionDelegate(page);
  return {root};
}

void SpecialCollectController::viewDidLoad() {
  SpecialTopicController::viewDidLoad();
  if (auto* grid = topCollectionView()) {
    grid->setScrollsToTop(false);
    grid->registerCellFactory(kTabIdentifier, [] { return std::make_shared<ui::CollectionViewCell>(); });
  }
  // No tab is selected at first: -1 matches no item when the cells are coloured and makes
  // scrolltoSection stop after redrawing the tabs.
  currentIndex_ = -1;
  categorys_.clear();
  setupTopicPage();
  if (auto* scroll = scrollView()) addHeaderWithTarget(*scroll, this, &SpecialCollectController::loadData);
  loadData();
}

// Places the tab grid at the given y and returns the y where the next view starts. With y 200, a
// top gap of 0 and topHeight_ 80 the grid covers 200 to 280 and 280 is returned. topHeight_ comes
// from refreshView, so the sections must have been counted there for the grid to have its right
// height.
double SpecialCollectController::layoutMiddle(double y) {
  y += topCollectionViewTop_;
  if (auto* grid = topCollectionView()) grid->setFrame(ui::Rect(0, y, collectScreenWidth(), topHeight_));
  return y + topHeight_;
}

// Asks for the child categories together with up to kItemsPerChild items of each. The same
// constant decides in the header method whether a section gets its "more" button.
void SpecialCollectController::loadData() {
  const Json param = {{"catid", catId()},
                      {"_ck", kCategoryKeys},
                      {"_nk", kCategoryKeys},
                      {"_ck_c_num", kItemsPerChild},
                      {"_ck_c_key", kChildItemKeys}};
  loadPage(param, kCategoryIndexAction, false, [this](const Json& data) { onSections(data); });
}

// Replaces the sections when the reply holds an array of children, even an empty one, which clears
// them. Any other reply keeps the earlier sections. The topic picture is asked for in both cases,
// so a poor section reply does not stop the rest of the page.
void SpecialCollectController::onSections(const Json& data) {
  auto children = data.is_object() ? data.find("children") : data.end();
  if (data.is_object() && children != data.end() && children->is_array()) {
    categorys_ = modelsFromArray<CategoryModel>(*children);
    foundation::log::info("model.data = " + children->dump());
  } else {
    foundation::log::error("topic " + catId() + ": the section reply holds no child categories; the sections stay");
  }
  loadTopImgeData();
}

// Adds the height of one section's rows to a running total, without its header. sectionsHeight and
// scrolltoSection both count through here, which keeps the scroll position in line with the
// table's height; a change to the row heights has to reach this method too.
int64_t SpecialCollectController::addSectionRows(int64_t total, const CategoryModel* child, double screenWidth) {
  const auto& items = collectItems(child);
  if (isVideoStyle(child)) {
    const auto rows = static_cast<double>(PubServiceListLayout::rowCount(items.size(), true));
    // The fraction is dropped after each video section, not at the end. From a total of 100, two
    // rows of 150.7 give 100 + 301.4 + 14 = 415.4, and 415 is carried on.
    return static_cast<int64_t>(std::trunc(static_cast<double>(total) + rows * videoRowHeight(screenWidth) + 14));
  }
  // Whole-number steps: adding to a whole total truncates as the running sum would.
  return total + PubServiceListLayout::listHeight(items, false, screenWidth);
}

// Sums the rows of the sections in order, then adds one header height for each. An empty list
// gives 0.
int32_t SpecialCollectController::sectionsHeight(const std::vector<std::shared_ptr<CategoryModel>>& categorys,
                                                 double screenWidth) {
  int64_t total = 0;
  for (const auto& child : categorys) total = addSectionRows(total, child.get(), screenWidth);
  total += static_cast<int64_t>(kSectionHeaderHeight) * static_cast<int64_t>(categorys.size());
  return static_cast<int32_t>(total);
}

// Recomputes what depends on categorys_ and redraws. Heights and the selected tab are settled
// before the two reloads, because the cells read currentIndex_ and the table is sized from the
// sum.
void SpecialCollectController::refreshView() {
  const double w = collectScreenWidth();
  tableViewHeightPoints_ = 0;
  if (!topImageView_) makeTopImageView();
  if (!layoutDescription()) topCollectionViewTop_ = kTabGridTopWithoutDescription;
  const auto k = static_cast<int64_t>(categorys_.size());
  // Three tabs fit in a row and the whole-number division rounds up: no sections give 0 rows, 3
  // give 1 and 4 give 2.
  topHeight_ = static_cast<double>((k + 2) / 3) * kTabHeight;
  // A tab a refresh took away is no longer selected: scrolling must not count past the sections.
  if (currentIndex_ >= k) currentIndex_ = -1;
  const std::string topicImage = currentCategory_ ? currentCategory_->image.value_or("") : std::string();
  // Each section with a picture address of its own passes it on, so the last such section decides
  // what is shown. The topic's image steps in just while the picture view has no address at all.
  for (const auto& child : categorys_) {
    if (auto icon = detImgUrl(child.get())) setTopImageUrl(*icon);
    if (topImageView_->url().empty()) setTopImageUrl(topicImage);
    updateTopImageHeight();
  }
  if (k == 0) {
    // A topic without sections shows its own picture: its "det_img" option, else its image.
    if (auto icon = detImgUrl(currentCategory_.get())) setTopImageUrl(*icon);
    if (topImageView_->url().empty()) setTopImageUrl(topicImage);
    updateTopImageHeight();
  }
  tableViewHeightPoints_ = sectionsHeight(categorys_, w);
  // The table gets the full height of its sections, so it has nothing to scroll by itself and the
  // outer scroll view carries the page.
  setTableViewHeight(static_cast<double>(tableViewHeightPoints_));
  if (auto* grid = topCollectionView()) grid->reloadData();
  if (auto* table = tableView()) table->reloadData();
}

// Brings the selected section's header to the top of the visible area. The tabs are redrawn before
// the early return, so the highlight is right even when nothing scrolls.
void SpecialCollectController::scrolltoSection() {
  auto* scroll = scrollView();
  if (auto* grid = topCollectionView()) grid->reloadData();
  if (!scroll || currentIndex_ < 0) return;
  const double w = collectScreenWidth();
  const double h = ui::Screen::mainBounds().height();
  // The table is the last of the stacked views: its top is the content height less its own.
  int64_t y = static_cast<int64_t>(std::trunc(scroll->contentSize().height - tableViewHeightConstraint()));
  for (int64_t s = 0; s < currentIndex_; ++s) y = addSectionRows(y, category(s), w);
  // Take a content height of 2000, a table of 1500, a screen of 667 and 36 pt headers, with tab 1
  // selected and 300 pt of rows in section 0. y starts at 500, becomes 800 after the rows, then
  // 800 + 36 + 603 = 1439. In a scroll view 603 high the target is 836, which is the table's top
  // plus the rows and the header of section 0.
  y = static_cast<int64_t>(
      std::trunc(static_cast<double>(y) + kSectionHeaderHeight * static_cast<double>(currentIndex_) + (h - 64)));
  // The rectangle (0, 0, W, y) brought into view from above: its bottom edge meets the bottom of
  // the visible area, which puts the section's header at the top; a short page stops at its end.
  const double target = static_cast<double>(y) - scroll->frame().height();
  // The inner max keeps the upper bound from falling below the lower one when the content is
  // shorter than the view; std::clamp needs its bounds in that order.
  const double top = std::clamp(target, scroll->minimumContentOffset().y,
                                std::max(scroll->minimumContentOffset().y, scroll->maximumContentOffset().y));
  scroll->setContentOffset(ui::Point{scroll->contentOffset().x, top}, true);
}

// Opens the section whose index the button carries as its tag. A tag that no longer matches a
// section after a refresh finds no category and does nothing.
void SpecialCollectController::touchMore(ui::Control* sender) {
  if (!sender) return;
  const CategoryModel* child = category(sender->tag());
  if (!child) return;
  auto topic = screenFromInterfaceFile<SpecialMiniController>();
  if (!topic) return;
  // Category and push flag are set before the push, so that they are in place when the new screen
  // loads its view.
  topic->setCatId(child->catid.value_or(""));
  topic->setIsFromPush(isFromPush());
  if (auto* nav = navigationController()) nav->pushViewController(topic, true);
}

// The pointer belongs to categorys_ and is good just until the next reply replaces the vector, so
// it is looked up for each use and not stored. Outside the range it is null, which the helpers
// above read as a section without items.
const CategoryModel* SpecialCollectController::category(int64_t section) const {
  if (section < 0 || section >= static_cast<int64_t>(categorys_.size())) return nullptr;
  return categorys_[static_cast<size_t>(section)].get();
}

int64_t SpecialCollectController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) {
  return static_cast<int64_t>(categorys_.size());
}

ui::CollectionViewCellRef SpecialCollectController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                         const ui::IndexPath& path) {
  auto cell = view.dequeueReusableCell(kTabIdentifier, path);
  if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
  auto& content = cell->contentView();
  // A reused cell still has the label of its earlier tab; without this the labels would lie on top
  // of each other.
  if (auto old = content.viewWithTagRef(kTabLabelTag)) old->removeFromSuperview();
  const double w = collectScreenWidth();
  // On a 375 pt wide screen a tab is 121.67 wide; the label takes 121 − 6 = 115 and starts at 3,
  // which leaves about 3 pt free on either side.
  auto label = std::make_shared<ui::Label>(ui::Rect(3, 0, std::trunc((w - 10) / 3) - 6, 31));
  label->setTag(kTabLabelTag);
  label->setFont(ui::Font::boldSystemFont(15));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setBackgroundColor(ui::Color::white());
  label->setClipsToBounds(true);
  // A radius of 15 on a label 31 high makes nearly round ends, and the clipping set above makes
  // the white background follow them.
  label->layer().cornerRadius = 15;
  const CategoryModel* child = category(path.item());
  label->setText(child ? child->catname.value_or("") : std::string());
  // The selected tab is told apart by colour and border here and nowhere else, so a change of
  // currentIndex_ shows after the grid is reloaded.
  if (path.item() == currentIndex_) {
    label->setTextColor(ui::Color::rgb255(229, 74, 70));
    label->layer().borderWidth = 1;
    label->layer().borderColor = ui::Color::rgb255(229, 74, 70);
  } else {
    label->setTextColor(ui::Color::rgb255(63, 92, 169));
    label->layer().borderWidth = 0.5;
    label->layer().borderColor = ui::Color::rgb255(214, 214, 214);
  }
  content.addSubview(label);
  return cell;
}

std::optional<ui::Size> SpecialCollectController::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                       const ui::IndexPath&) {
  // The height must be the same kTabHeight that refreshView multiplies by the number of tab rows,
  // or the grid's frame would cut off tabs or leave a gap.
  return ui::Size((collectScreenWidth() - 10) / 3, kTabHeight);
}

std::optional<ui::EdgeInsets> SpecialCollectController::collectionViewInsetForSectionAtIndex(ui::CollectionView&,
                                                                                             int64_t) {
  // Three tabs and two gaps use up the whole width, so an inset at the sides would push the third
  // tab to the next row.
  return ui::EdgeInsets{0, 0, 0, 0};
}

void SpecialCollectController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  // Set before the call, because scrolltoSection takes the section from currentIndex_.
  currentIndex_ = path.item();
  scrolltoSection();
}

int64_t SpecialCollectController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(categorys_.size());
}

int64_t SpecialCollectController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) {
  const CategoryModel* child = category(section);
  // Rows are not items: a video row holds two of them, so the layout works out the number from the
  // item count and the style.
  return PubServiceListLayout::rowCount(collectItems(child).size(), isVideoStyle(child));
}

double SpecialCollectController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const CategoryModel* child = category(path.section);
  const double w = collectScreenWidth();
  if (isVideoStyle(child)) return videoRowHeight(w);
  return PubServiceListLayout::rowHeight(collectItems(child), false, path.row, w);
}

ui::TableViewCellRef SpecialCollectController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& path) {
  const CategoryModel* child = category(path.section);
  const bool video = isVideoStyle(child);
  if (video)
    for (int64_t i : {2 * path.row, 2 * path.row + 1})
      if (auto item = collectItemAt(child, i)) item->isFromPush = isFromPush();
  return PubServiceListLayout::cellForRow(table, collectItems(child), video, path.row,
                                          sharedAs<SpecialCollectController>());
}

double SpecialCollectController::tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) {
  // sectionsHeight counts kSectionHeaderHeight for a video section as well, and addSectionRows
  // adds 14 to its rows. The table is sized from that sum, so keep the three in mind together when
  // changing a header height.
  return isVideoStyle(category(section)) ? kVideoSectionHeaderHeight : kSectionHeaderHeight;
}

double SpecialCollectController::tableViewHeightForFooterInSection(ui::TableView&, int64_t) {
  return kSectionFooterHeight;
}

// Builds the header's views from its arguments and connects no action; the caller does that. The
// "more" button in the result is null when none was asked for, so test it first.
SpecialCollectController::SectionHeader SpecialCollectController::sectionHeader(double screenWidth,
                                                                                const std::string& title,
                                                                                int64_t section, bool more,
                                                                                bool topLine) {
  const double w = screenWidth;
  const bool screenClass4 = DeviceResolution::currentResolution() == 4;
  const double hairline = screenClass4 ? 0.3 : 0.5;
  const ui::Color lineColor = ui::Color::rgb255(232, 232, 232);
  SectionHeader header;
  header.view = std::make_shared<ui::View>(ui::Rect(0, 0, w, kSectionHeaderHeight));
  header.view->setBackgroundColor(ui::Color::clear());
  auto back = std::make_shared<ui::View>(ui::Rect(0, 0, w, kSectionHeaderHeight));
  back->setBackgroundColor(ui::Color::rgb255(247, 246, 249));
  header.view->addSubview(back);
  auto marker = std::make_shared<ui::View>(ui::Rect(0, 11, 3, 14));
  marker->setBackgroundColor(ui::Color::rgb255(228, 59, 55));
  back->addSubview(marker);
  if (topLine) {
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, w, hairline));
    line->setBackgroundColor(lineColor);
    back->addSubview(line);
  }
  // Both variants end at 36: 35.7 + 0.3 for the thinner line and 35.5 + 0.5 for the other.
  auto bottomLine = std::make_shared<ui::View>(ui::Rect(0, screenClass4 ? 35.7 : 35.5, w, hairline));
  bottomLine->setBackgroundColor(lineColor);
  back->addSubview(bottomLine);
  // The title leaves room for the button. At a width of 320 it runs from 10 to 255 with the button
  // from 270 to 320; without a button it reaches 310.
  auto name = std::make_shared<ui::Label>(ui::Rect(10, 0, more ? w - 75 : w - 20, kSectionHeaderHeight));
  name->setText(title);
  name->setFont(ui::Font::boldSystemFont(17));
  name->setTextColor(ui::Color::rgb255(63, 63, 63));
  back->addSubview(name);
  if (more) {
    header.more = std::make_shared<ui::Button>(ui::Rect(w - 50, 5, 50, 26));
    header.more->setTitle(std::string(kMoreTitle), ui::ControlStateNormal);
    header.more->titleLabel().setFont(ui::Font::systemFont(15));
    header.more->setTitleColor(ui::Color::rgb255(84, 84, 84), ui::ControlStateNormal);
    // touchMore finds the section again through this tag.
    header.more->setTag(section);
    back->addSubview(header.more);
  }
  return header;
}

std::shared_ptr<ui::View> SpecialCollectController::tableViewViewForHeaderInSection(ui::TableView&, int64_t section) {
  const CategoryModel* child = category(section);
  // As many items as were asked for suggests that the section has further ones, so the button
  // appears; with fewer, what it has is already on show. A section holding exactly that number
  // gets the button too.
  const bool more = collectItems(child).size() >= static_cast<size_t>(kItemsPerChild);
  // The last argument gives the top line to the first section alone; later headers have just the
  // one at the bottom.
  auto header = sectionHeader(collectScreenWidth(), child ? child->catname.value_or("") : std::string(), section, more,
                              section == 0);
  if (header.more) header.more->addTarget(this, &SpecialCollectController::touchMore, ui::ControlEventTouchUpInside);
  return header.view;
}

void SpecialCollectController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const CategoryModel* child = category(path.section);
  const bool video = isVideoStyle(child);
  // A two-item row opens its items only through their buttons.
  if (video) return;
  table.deselectRow(path, true);
  openItem(PubServiceListLayout::selectedItem(collectItems(child), false, path.row));
}

TVAPP_INTERFACE_REGISTRATIONS(SpecialCollectController) {
  ui::Nib::registerBuilder(SpecialCollectController::kInterfaceFile, &SpecialCollectController::buildPage);
  registerScreen<SpecialCollectController>();
}
