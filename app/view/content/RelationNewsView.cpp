/*
 * Shows a list of content items as a table that does not scroll, so whoever places the block has
 * to give it the height blockHeight computes. setRelationNews stores the items and reloads the
 * table, which then asks back for row count, cells and heights. A tap marks the item and hands it
 * to JumpDispatcher with the view controller found for this view.
 */
#include "view/content/RelationNewsView.h"

#include "lib/DataCenter/ContentModel.h"
#include "view/common/JumpDispatcher.h"
#include "view/common/ViewTool.h"
#include "view/content/RelationNewsCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

ui::Nib::Objects buildRelationNewsView(ui::Responder*) {
  const double w = ui::Screen::mainBounds().width();
  auto view = std::make_shared<RelationNewsView>();
  view->setFrame(ui::Rect(0, 0, w, RelationNewsView::kBlockPadding));
  view->setBackgroundColor(ui::Color::white());
  view->tableView =
      std::make_shared<ui::TableView>(ui::Rect(0, 0, w, RelationNewsView::kBlockPadding), ui::TableViewStyle::Plain);
  // The table follows the view's size, so resizing the block is enough to uncover its rows.
  view->tableView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view->tableView->setScrollEnabled(false);
  view->addSubview(view->tableView);
  return {view};
}

}  // namespace

std::shared_ptr<RelationNewsView> RelationNewsView::loadFromNib() {
  return ui::Nib::loadFirst<RelationNewsView>(kInterfaceFile);
}

// Width cut and font have to match those RelationNewsCell measures with, or titles are cut off or
// leave gaps. The padding of 20 covers the label's top offset of 10 and as much below it.
double RelationNewsView::rowHeight(const ContentModel& item, double screenWidth) {
  return ViewTool::heightNSString(item.title.value_or(""),
                                  static_cast<float>(screenWidth - RelationNewsCell::kTitleWidthCut),
                                  ui::Font::boldSystemFont(18)) +
         kRowPadding;
}

int32_t RelationNewsView::blockHeight(const std::vector<std::shared_ptr<ContentModel>>& items, double screenWidth) {
  double height = 0;
  // The running sum is cut to whole points after each row, not once at the end: two rows of 41.6
  // give 41, then 82, and 132 with the padding. Null items add nothing, matching setRelationNews,
  // which drops them.
  for (const auto& item : items)
    if (item) height = std::trunc(height + rowHeight(*item, screenWidth));
  return static_cast<int32_t>(height + kBlockPadding);
}

void RelationNewsView::awakeFromNib() {
  if (!tableView) return;
  tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView->setDataSource(this);
  tableView->setTableDelegate(this);
}

void RelationNewsView::setRelationNews(std::vector<std::shared_ptr<ContentModel>> items) {
  relationNews_ = std::move(items);
  // The row callbacks dereference items unchecked, so nulls must be gone before the reload.
  std::erase(relationNews_, nullptr);
  if (tableView) tableView->reloadData();
  viewController_ = ViewTool::viewController(this);
}

int64_t RelationNewsView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(relationNews_.size());
}

ui::TableViewCellRef RelationNewsView::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // A new cell for every row: a short list, and each row's height is its own.
  auto cell = RelationNewsCell::loadFromNib();
  if (!cell) return std::make_shared<ui::TableViewCell>();
  cell->updateCell(relationNews_[static_cast<size_t>(path.row)]);
  return cell;
}

double RelationNewsView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return rowHeight(*relationNews_[static_cast<size_t>(path.row)], ui::Screen::mainBounds().width());
}

void RelationNewsView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
  auto item = relationNews_[static_cast<size_t>(path.row)];
  item->isRelation = true;
  // The lookup in setRelationNews finds nothing if the block was not yet in a screen, so it is
  // tried again here.
  if (!viewController_) viewController_ = ViewTool::viewController(this);
  JumpDispatcher::shared().direct(item, viewController_);
}

TVAPP_INTERFACE_REGISTRATIONS(RelationNewsView) {
  ui::Nib::registerBuilder(RelationNewsView::kInterfaceFile, buildRelationNewsView);
}
