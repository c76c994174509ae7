/*
 * Shows one category as a name over a table of series, two to a row, and folds long categories.
 * load takes the channel and sets how many series are shown; getHeight derives the block's height
 * from that count alone, so a page can place blocks whose rows have no cells yet. The fold button
 * changes the count, resizes the block through reloadRows and then tells the delegate. The list of
 * shown series is a cache that is filled when the first cell asks for it.
 */
#include "view/media/MediaVideotapeTableView.h"

#include "lib/DataCenter/models/media/ChannelModel.h"
#include "lib/DataCenter/models/media/TVProgramModel.h"
#include "view/media/MediaVideotapeTableCell.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// The interface file: the category name in a 40 pt strip, the rows below it. The table never
// scrolls by itself: the block is as tall as its rows and the page scrolls.
ui::Nib::Objects buildVideotapeBlock(ui::Responder*) {
  const double width = ui::Screen::mainBounds().width();
  auto block = std::make_shared<MediaVideotapeTableView>();
  // 45 is the height of a block without series: the 40 pt strip and the 5 pt plain footer.
  block->setFrame(ui::Rect(0, 0, width, 45));
  block->setBackgroundColor(ui::Color::white());
  block->channelName = std::make_shared<ui::Label>(ui::Rect(15, 0, width - 30, 40));
  block->channelName->setFont(ui::Font::boldSystemFont(16));
  block->channelName->setTextColor(ui::Color::rgb255(63, 92, 169));
  block->tableView = std::make_shared<ui::TableView>(ui::Rect(0, 40, width, 5));
  block->tableView->setScrollEnabled(false);
  block->addSubview(block->channelName);
  block->addSubview(block->tableView);
  return {block};
}

}  // namespace

void MediaVideotapeTableView::load(const std::shared_ptr<ChannelModel>& channel) {
  channel_ = channel;
  if (channelName) channelName->setText(channel ? channel->catname.value_or("") : std::string());
  // showTvPrograms compares only sizes to see whether its cache is current. Without this, a new
  // channel with as many series as the last would show the old ones.
  showTvPrograms_.clear();
  shownCount_ = std::min(childCount(), kFoldedCount);
  if (tableView) {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(this);
    tableView->setTableDelegate(this);
  }
  reloadRows();
}

// With 101 series folded, 100 are shown in 50 rows: 40 + 50 * 74 + 45 = 3785. Unfolded there are
// 51 rows and the height is 3859. The row height must stay equal to the cell's own kRowHeight.
float MediaVideotapeTableView::getHeight() const {
  const double top = tableView ? tableView->frame().y() : 0;
  return static_cast<float>(top + static_cast<double>(rowCount()) * kRowHeight +
                            (hasFoldButton() ? kFoldFooterHeight : kPlainFooterHeight));
}

void MediaVideotapeTableView::setRowsShown(bool shown) {
  // An unchanged value returns early, which spares the table a reload.
  if (rowsShown_ == shown) return;
  rowsShown_ = shown;
  if (tableView) tableView->reloadData();
}

void MediaVideotapeTableView::touchTvSection() {
  rowsShown_ = true;
  const size_t all = childCount();
  // With 250 series the count goes from 100 to 250 on one touch and back to 100 on the next.
  shownCount_ = shownCount_ < all ? all : std::min(all, kFoldedCount);
  reloadRows();
  // Told last, when the block already has its new size, so the page can move the blocks below it.
  if (auto* d = delegate()) d->onDidTouchFlodBtn(*this);
}

size_t MediaVideotapeTableView::childCount() const { return channel_ ? channel_->childCount() : 0; }

const std::vector<std::shared_ptr<TVProgramModel>>& MediaVideotapeTableView::showTvPrograms() const {
  if (showTvPrograms_.size() != shownCount_ && channel_) {
    const auto& all = channel_->children();
    // The smaller of the two counts bounds the copy, so it never runs past the end of the
    // children.
    showTvPrograms_.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), shownCount_)));
  }
  return showTvPrograms_;
}

void MediaVideotapeTableView::reloadRows() {
  if (!tableView) return;
  // The table is as tall as its rows and footer, so every row has its cell.
  ui::Rect f = tableView->frame();
  // getHeight includes the strip above the table, so the table's own y is taken off. Its y is
  // kept, as getHeight reads it again for the block's frame.
  tableView->setFrame(ui::Rect(f.x(), f.y(), f.width(), getHeight() - f.y()));
  ui::Rect mine = frame();
  setFrame(ui::Rect(mine.x(), mine.y(), mine.width(), getHeight()));
  tableView->reloadData();
}

int64_t MediaVideotapeTableView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  // Zero rows keep cells from being built while the block is out of sight; the frame keeps its
  // full height, since rowCount does not depend on this flag.
  return rowsShown_ ? static_cast<int64_t>(rowCount()) : 0;
}

ui::TableViewCellRef MediaVideotapeTableView::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& indexPath) {
  auto cell = ui::Nib::loadFirst<MediaVideotapeTableCell>(MediaVideotapeTableCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Row 3 shows the series at 6 and 7. With an odd count the last row has no second one, and
  // updateCell hides that side.
  const size_t first = static_cast<size_t>(std::max<int64_t>(0, indexPath.row)) * 2;
  const auto& shown = showTvPrograms();
  std::shared_ptr<TVProgramModel> a = first < shown.size() ? shown[first] : nullptr;
  std::shared_ptr<TVProgramModel> b = first + 1 < shown.size() ? shown[first + 1] : nullptr;
  cell->updateCell(a, b);
  return cell;
}

double MediaVideotapeTableView::tableViewHeightForFooterInSection(ui::TableView&, int64_t) {
  return hasFoldButton() ? kFoldFooterHeight : 0.1;
}

std::shared_ptr<ui::View> MediaVideotapeTableView::tableViewViewForFooterInSection(ui::TableView& table, int64_t) {
  if (!hasFoldButton()) {
    // Dropped so that foldButton() gives null while the category is too short to fold.
    foldBtn_.reset();
    return std::make_shared<ui::View>(ui::Rect(0, 0, table.frame().width(), 0.1));
  }
  const double width = table.frame().width();
  auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, width, kFoldFooterHeight));
  foldBtn_ = std::make_shared<ui::Button>(ui::Rect(15, 10, width - 30, 30));
  foldBtn_->layer().cornerRadius = 4;
  foldBtn_->layer().borderWidth = 1;
  foldBtn_->layer().borderColor = ui::Color::rgb255(238, 238, 238);
  foldBtn_->setTitleColor(ui::Color::rgb255(139, 139, 139), ui::ControlStateNormal);
  foldBtn_->titleLabel().setFont(ui::Font::systemFont(14));
  // The footer and its button are made anew on each request, so the title follows the current
  // count: it offers to unfold while some series are still left out.
  foldBtn_->setTitle(shownCount_ < childCount() ? kUnfoldTitle : kFoldTitle, ui::ControlStateNormal);
  foldBtn_->addTarget(this, &MediaVideotapeTableView::touchTvSection, ui::ControlEventTouchUpInside);
  footer->addSubview(foldBtn_);
  return footer;
}

void MediaVideotapeTableView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
}

TVAPP_INTERFACE_REGISTRATIONS(MediaVideotapeTableView) {
  ui::Nib::registerBuilder(MediaVideotapeTableView::kInterfaceFile, buildVideotapeBlock);
}
