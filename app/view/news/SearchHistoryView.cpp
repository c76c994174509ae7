/*
 * Shows two stacked blocks, stored keywords above and hot keywords below, whose heights follow
 * from the number of entries. The builder makes the parts at zero height, awakeFromNib reads the
 * history and connects the lists, and showWith requests the hot keywords. Each reply or error
 * handled while the view lives ends in refreshView, the one place where heights are computed, so
 * the history too stays hidden until then. A touched keyword goes through choose to the delegate,
 * and a delete rewrites the store and refreshes. The view owns its two keyword lists but holds its
 * subviews weakly.
 */
#include "view/news/SearchHistoryView.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "view/common/AlertTool.h"
#include "view/news/SearchHistoryCell.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

#include <cmath>

namespace {

std::shared_ptr<ui::Label> searchHeading(const std::string& text, double width) {
  auto label = std::make_shared<ui::Label>(ui::Rect(15, 0, width - 30, SearchHistoryView::kHeadingHeight));
  label->setText(text);
  label->setFont(ui::Font::systemFont(13));
  label->setTextColor(ui::Color::rgb255(153, 153, 153));
  return label;
}

// The interface file: the history block (heading and rows) over the hot-keyword block (heading
// and grid); the blocks take their heights from the lists.
ui::Nib::Objects buildSearchHistoryView(ui::Responder*) {
  const ui::Rect screen = ui::Screen::mainBounds();
  const double w = screen.width();
  auto overlay = std::make_shared<SearchHistoryView>();
  overlay->setFrame(screen);
  // The block starts at height 0 and clips, so its heading is invisible until layoutBlocks gives
  // it room. An empty list hides its heading in the same way.
  auto top = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  top->setBackgroundColor(ui::Color::white());
  top->setClipsToBounds(true);
  top->addSubview(searchHeading("搜索历史", w));
  auto table =
      std::make_shared<ui::TableView>(ui::Rect(0, SearchHistoryView::kHeadingHeight, w, 0), ui::TableViewStyle::Plain);
  // The table is made exactly as tall as its rows, so it has nothing to scroll.
  table->setScrollEnabled(false);
  top->addSubview(table);
  auto bottom = std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  bottom->setBackgroundColor(ui::Color::white());
  bottom->setClipsToBounds(true);
  bottom->addSubview(searchHeading("热门搜索", w));
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  auto grid = std::make_shared<ui::CollectionView>(ui::Rect(0, SearchHistoryView::kHeadingHeight, w, 0), layout);
  grid->setBackgroundColor(ui::Color::white());
  grid->setScrollEnabled(false);
  bottom->addSubview(grid);
  overlay->addSubview(top);
  overlay->addSubview(bottom);
  // The overlay keeps these parts weakly and the view tree owns them. They must be added as
  // subviews before the local pointers go, or the weak ones would expire.
  overlay->setParts(top, bottom, table, grid);
  return {overlay};
}

double searchScreenWidth() { return ui::Screen::mainBounds().width(); }

}  // namespace

SearchHistoryView::SearchHistoryView() = default;

// The lists were given this view as a plain pointer. If someone else still holds a list, it must
// not call into a destroyed view; a list already gone fails to lock and is skipped.
SearchHistoryView::~SearchHistoryView() {
  if (auto table = tableView_.lock()) {
    table->setDataSource(nullptr);
    table->setTableDelegate(nullptr);
  }
  if (auto grid = collView_.lock()) {
    grid->setDataSource(nullptr);
    grid->setCollectionDelegate(nullptr);
  }
}

// For 3 entries and 7 hot keywords: table 3 × 44 = 132, top 132 + 28 = 160, grid 3 × 40 = 120,
// bottom 120 + 28 = 148.
SearchHistoryView::Heights SearchHistoryView::heightsFor(size_t historyCount, size_t hotKeyCount) {
  Heights h;
  h.table = static_cast<double>(historyCount) * kRowHeight;
  h.top = historyCount == 0 ? 0 : h.table + kHeadingHeight;
  // The cast comes before the division, because whole-number division would drop the last partial
  // row: 7 / 3 would give 2 rather than 2.33, which rounds up to 3.
  h.grid = std::ceil(static_cast<double>(hotKeyCount) / kColumns) * kGridRowHeight;
  h.bottom = hotKeyCount == 0 ? 0 : h.grid + kHeadingHeight;
  return h;
}

std::vector<std::string> SearchHistoryView::storedHistory() {
  std::vector<std::string> keys;
  auto stored = foundation::UserDefaults::standard().arrayForKey(kHistoryKey);
  // Nothing stored yet reads as an empty history, not as an error.
  if (!stored) return keys;
  for (const Json& entry : *stored) {
    if (entry.is_string())
      keys.push_back(entry.get<std::string>());
    else
      foundation::log::info("search history: an entry that is not a text is skipped");
  }
  return keys;
}

void SearchHistoryView::storeHistory(const std::vector<std::string>& keys) {
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setObject(kHistoryKey, Json(keys));
  defaults.synchronize();
}

// A missing or null content is an ordinary "no keywords" and passes silently; content of another
// type is logged. A text such as "a#b#c" gives three keywords in that order.
std::vector<std::string> SearchHistoryView::hotKeysOf(const ResponseModel& reply) {
  const Json& data = reply.data();
  if (!data.is_object()) return {};
  auto content = data.find("content");
  if (content == data.end() || content->is_null()) return {};
  if (!content->is_string()) {
    foundation::log::info("search: the hot keywords are not a text");
    return {};
  }
  return foundation::split(content->get<std::string>(), "#");
}

void SearchHistoryView::setParts(const std::shared_ptr<ui::View>& top, const std::shared_ptr<ui::View>& bottom,
                                 const std::shared_ptr<ui::TableView>& table,
                                 const std::shared_ptr<ui::CollectionView>& grid) {
  topView_ = top;
  bottomView_ = bottom;
  tableView_ = table;
  collView_ = grid;
}

// heights_ is still all zero here, so the closing layoutBlocks gives both blocks no height;
// refreshView opens them later. The frame is set before that call because layoutBlocks takes its
// width from the bounds.
void SearchHistoryView::awakeFromNib() {
  ui::View::awakeFromNib();
  searchHistoryKeys_ = storedHistory();
  searchHotKeys_.clear();
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
  if (auto* grid = collView()) {
    // The factory must be registered before the grid first asks for a cell under this identifier.
    grid->registerCellFactory(kCellIdentifier, [] { return std::make_shared<ui::CollectionViewCell>(); });
    grid->setDataSource(this);
    grid->setCollectionDelegate(this);
  }
  setFrame(ui::Rect(0, 0, searchScreenWidth(), ui::Screen::mainBounds().height()));
  layoutBlocks();
}

void SearchHistoryView::showWith(const std::string& type) {
  setBackgroundColor(ui::Color::clear());
  loadHotKeysWith(type);
}

void SearchHistoryView::loadHotKeysWith(const std::string& type) {
  // "12;;345" gives catid 12 and id 345. With more than two parts, those in the middle are
  // ignored.
  const std::vector<std::string> parts = foundation::split(type, ";;");
  const Json params = {{"catid", parts.front()}, {"id", parts.back()}, {"_ck", "id,content"}};
  AlertTool::showHUD(std::string());
  // The reader may search or leave before the answer comes. The weak pointer lets the overlay go
  // meanwhile, and a late answer then changes nothing.
  std::weak_ptr<SearchHistoryView> weak = weakAs<SearchHistoryView>();
  MobService::sharedInstance().requestWithInfo(
      params, kHotKeysAction, "POST",
      [weak](const ResponseModel& reply) {
        auto self = weak.lock();
        if (!self) return;
        // A refused reply adds no keywords, but the refresh below still runs so that the history
        // appears. Keywords are appended, so a second load on the same overlay would add to the
        // first.
        if (!sayRefusal(reply))
          for (auto& key : hotKeysOf(reply)) self->searchHotKeys_.push_back(std::move(key));
        self->refreshView();
      },
      [weak](const std::string& error) {
        auto self = weak.lock();
        if (!self) return;
        AlertTool::dismissHUD();
        AlertTool::showMessage(error);
        // Needed after a failure too, since the history gets its height only here.
        self->refreshView();
      });
}

// The order counts: heights from the current lists, then the frames, then the reload, so the lists
// lay out their cells in frames that already fit.
void SearchHistoryView::refreshView() {
  heights_ = heightsFor(searchHistoryKeys_.size(), searchHotKeys_.size());
  layoutBlocks();
  if (auto* table = tableView()) table->reloadData();
  if (auto* grid = collView()) grid->reloadData();
}

void SearchHistoryView::layoutBlocks() {
  const double w = bounds().width();
  if (auto* top = topView()) top->setFrame(ui::Rect(0, 0, w, heights_.top));
  if (auto* table = tableView()) table->setFrame(ui::Rect(0, kHeadingHeight, w, heights_.table));
  // The lower block starts where the upper one ends: at 160 with three entries, at 0 with none.
  // The table and the grid are placed within their own blocks, so both start just below a heading.
  if (auto* bottom = bottomView()) bottom->setFrame(ui::Rect(0, heights_.top, w, heights_.bottom));
  if (auto* grid = collView()) grid->setFrame(ui::Rect(0, kHeadingHeight, w, heights_.grid));
}

void SearchHistoryView::close() { removeFromSuperview(); }

// The keyword refers to an element of one of this view's lists, so it is valid only while the view
// lives and that list is unchanged. The delegate is told first and the overlay closes afterwards,
// with or without a delegate.
void SearchHistoryView::choose(const std::string& keyword) {
  // The delegate may drop the overlay: it stays alive until it has closed.
  auto keep = sharedAs<SearchHistoryView>();
  if (auto* listener = delegate()) listener->searchKey(keyword);
  close();
}

int64_t SearchHistoryView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(searchHistoryKeys_.size());
}

ui::TableViewCellRef SearchHistoryView::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // Each row gets a newly built cell; none are reused. If the interface can't be loaded, a blank
  // cell stands in, so the table still gets one for every row it counted.
  auto cell = ui::Nib::loadFirst<SearchHistoryCell>(SearchHistoryCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  if (path.row >= 0 && path.row < static_cast<int64_t>(searchHistoryKeys_.size()))
    cell->updateCell(searchHistoryKeys_[static_cast<size_t>(path.row)], static_cast<int32_t>(path.row));
  cell->setDelegate(this);
  return cell;
}

void SearchHistoryView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // The highlight goes first, because choose may take the whole overlay away.
  table.deselectRow(path, true);
  if (path.row < 0 || path.row >= static_cast<int64_t>(searchHistoryKeys_.size())) return;
  choose(searchHistoryKeys_[static_cast<size_t>(path.row)]);
}

// The row comes from a number stored in the cell, so it is checked against the current list.
// Deleting row 1 of a, b, c leaves a, c, and the refresh gives c the number 1. The whole list is
// written back, so the store then matches what this overlay shows.
void SearchHistoryView::onDidTouchDelete(int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= searchHistoryKeys_.size()) return;
  searchHistoryKeys_.erase(searchHistoryKeys_.begin() + row);
  storeHistory(searchHistoryKeys_);
  refreshView();
}

int64_t SearchHistoryView::collectionViewNumberOfItemsInSection(ui::CollectionView&, int64_t) {
  return static_cast<int64_t>(searchHotKeys_.size());
}

ui::CollectionViewCellRef SearchHistoryView::collectionViewCellForItemAtIndexPath(ui::CollectionView& grid,
                                                                                  const ui::IndexPath& path) {
  auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
  if (!cell) cell = std::make_shared<ui::CollectionViewCell>();
  // A reused cell still has its label, found by the tag. It is created just once per cell, so
  // texts don't pile up on each other.
  auto* label = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kHotKeyLabelTag));
  if (!label) {
    // Five points of margin on each side: on a screen 375 wide the cell is 125 wide and the label
    // 115; in height, 5 + 30 + 5 fills the 40.
    auto made = std::make_shared<ui::Label>(ui::Rect(5, 5, std::floor(searchScreenWidth() / kColumns) - 10, 30));
    made->setTag(kHotKeyLabelTag);
    made->setFont(ui::Font::systemFont(15));
    made->setTextAlignment(ui::TextAlignment::Center);
    made->setTextColor(ui::Color::rgb255(66, 66, 66));
    made->setBackgroundColor(ui::Color::white());
    cell->contentView().addSubview(made);
    label = made.get();
  }
  // An index beyond the list leaves the label's text as it was.
  if (path.item() >= 0 && path.item() < static_cast<int64_t>(searchHotKeys_.size()))
    label->setText(searchHotKeys_[static_cast<size_t>(path.item())]);
  return cell;
}

std::optional<ui::Size> SearchHistoryView::collectionViewSizeForItemAtIndexPath(ui::CollectionView&,
                                                                                const ui::IndexPath&) {
  // Exactly a third of the screen and the row height heightsFor counts with, so that the grid's
  // frame fits its rows.
  return ui::Size{searchScreenWidth() / kColumns, kGridRowHeight};
}

std::optional<ui::EdgeInsets> SearchHistoryView::collectionViewInsetForSectionAtIndex(ui::CollectionView&, int64_t) {
  // Insets or spacing between items would leave no room for three thirds in a row. The grid would
  // then break into more rows than its computed height allows.
  return ui::EdgeInsets{0, 0, 0, 0};
}

std::optional<double> SearchHistoryView::collectionViewMinimumLineSpacingForSection(ui::CollectionView&, int64_t) {
  // Rows touch: three rows take exactly 120 points, and a gap would push the last one out of the
  // frame.
  return 0.0;
}

std::optional<double> SearchHistoryView::collectionViewMinimumInteritemSpacingForSection(ui::CollectionView&, int64_t) {
  return 0.0;
}

void SearchHistoryView::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& path) {
  // The path is checked before it is used as an index; a hot keyword then takes the same way as a
  // history row.
  if (path.item() < 0 || path.item() >= static_cast<int64_t>(searchHotKeys_.size())) return;
  choose(searchHotKeys_[static_cast<size_t>(path.item())]);
}

TVAPP_INTERFACE_REGISTRATIONS(SearchHistoryView) {
  ui::Nib::registerBuilder(SearchHistoryView::kInterfaceFile, buildSearchHistoryView);
}
