/*
 * Lets the user pick an episode of a series, from a grid of numbered buttons or a table of titles.
 * viewDidLoad chooses once: series type 1 keeps the table, any other value removes it and builds
 * the grid, so episodes, type and index belong in place before the view loads. Both forms share
 * selectIndex_: a tap reaches touchEpisode or the table's selection handler, which tells the
 * delegate only when the index changes and then redraws the marks. refrshViewWithIndex moves the
 * mark without telling the delegate.
 */
#include "view/media/MediaEpisodeController.h"

#include "lib/DataCenter/models/media/SeriesModel.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <cmath>

namespace {

// The interface file: the grid holder at the top of a scrolling page, and the list over the page.
ui::Nib::Objects buildMediaEpisodeController(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::ScrollView>(screen);
  root->setBackgroundColor(ui::Color::white());
  auto holder = std::make_shared<ui::View>(ui::Rect(0, 0, screen.width(), 0));
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(holder);
  root->addSubview(table);
  if (auto* screenController = dynamic_cast<MediaEpisodeController*>(owner)) {
    screenController->setEpisodeView(holder);
    screenController->setTableView(table);
  }
  return {root};
}

const ui::Color kSelectedColour = ui::Color::rgb255(65, 94, 168);
const ui::Color kBorderColour = ui::Color::rgb255(242, 242, 242);
const ui::Color kNumberColour = ui::Color::rgb255(143, 143, 143);

}  // namespace

// 414 points give 82.8, floored to 82; the 4 points left over stay empty at the right edge.
double MediaEpisodeController::cellWidth(double screenWidth) { return std::floor(screenWidth / kColumns); }

// Integer division: 12 episodes give 12 / 5 + 1 = 3 rows, 150 points; 5 give 2 rows, 100 points;
// none still gives 50.
double MediaEpisodeController::holderHeight(size_t count) {
  // A full last row still adds a row: the holder keeps room under the numbers.
  return static_cast<double>(count / kColumns + 1) * kGridRowHeight;
}

void MediaEpisodeController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  if (seriesType_ != 1) {
    if (auto table = tableView_.lock()) table->removeFromSuperview();
    // With the pointer empty, tableView() returns null, which is how refrshViewWithIndex knows to
    // restyle the grid instead.
    tableView_.reset();
    buildGrid();
    return;
  }
  if (auto* table = tableView()) {
    table->setRowHeight(kListRowHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(this);
    table->setTableDelegate(this);
    table->reloadData();
  }
}

void MediaEpisodeController::styleCell(ui::View& cell, bool selected) {
  if (cell.subviews().empty()) return;
  // buildGrid makes the button the cell's first subview; another view put before it would end the
  // styling here.
  auto* button = dynamic_cast<ui::Button*>(cell.subviews().front().get());
  if (!button) return;
  // In the grid this is what moves selectIndex_; refrshViewWithIndex leaves it to the cell that
  // gets the mark.
  if (selected) selectIndex_ = button->tag();
  button->layer().borderColor = selected ? kSelectedColour : kBorderColour;
  button->setTitleColor(selected ? kSelectedColour : kNumberColour, ui::ControlStateNormal);
}

void MediaEpisodeController::buildGrid() {
  auto holder = episodeView_.lock();
  if (!holder) return;
  const double w = cellWidth(ui::Screen::mainBounds().width());
  for (size_t i = 0; i < episodes_.size(); ++i) {
    // Index 7 goes to row 1, column 2: on a 375-point screen that is x 150, y 50, with a button 55
    // points wide labelled 8.
    const size_t r = i / kColumns, c = i - kColumns * r;
    auto cell = std::make_shared<ui::View>(
        ui::Rect(w * static_cast<double>(c), kGridRowHeight * static_cast<double>(r), w, kGridRowHeight));
    auto button = std::make_shared<ui::Button>(ui::Rect(10, 10, w - 20, 30));
    button->setTitle(std::to_string(i + 1), ui::ControlStateNormal);
    button->titleLabel().setFont(ui::Font::systemFont(16));
    button->setTag(static_cast<int64_t>(i));
    button->layer().borderWidth = 1;
    button->setClipsToBounds(true);
    button->addTarget(
        this, [this](ui::Control* sender, const ui::Event*) { touchEpisode(sender ? sender->tag() : -1); },
        ui::ControlEventTouchUpInside);
    cell->addSubview(button);
    const bool selected = static_cast<int64_t>(i) == selectIndex_;
    button->layer().borderColor = selected ? kSelectedColour : kBorderColour;
    button->setTitleColor(selected ? kSelectedColour : kNumberColour, ui::ControlStateNormal);
    holder->addSubview(cell);
  }
  episodeViewHeight_ = holderHeight(episodes_.size());
  const ui::Rect frame = holder->frame();
  // The holder starts with height 0; it and the page's content get the same height, so the last
  // row can be scrolled to.
  holder->setFrame(ui::Rect(frame.x(), frame.y(), frame.width(), episodeViewHeight_));
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(view()))
    scroll->setContentSize(ui::Size(scroll->bounds().width(), episodeViewHeight_));
}

void MediaEpisodeController::touchEpisode(int64_t tag) {
  // This also turns away the -1 that a missing sender gives.
  if (tag < 0 || tag >= static_cast<int64_t>(episodes_.size())) return;
  // The delegate is told before the mark moves, so selectIndex() still gives the old episode
  // during the call. If the delegate marks the new one itself, the call below finds nothing to do.
  if (tag != selectIndex_ && delegate_) delegate_->onManualTouchEpisode(tag);
  refrshViewWithIndex(tag);
}

void MediaEpisodeController::refrshViewWithIndex(int64_t index) {
  if (index == selectIndex_) return;
  if (auto* table = tableView()) {
    selectIndex_ = index;
    table->reloadData();
    return;
  }
  auto holder = episodeView_.lock();
  if (!holder) {
    // With neither view there, the index is only stored; buildGrid and the table cells read it
    // when they are made.
    selectIndex_ = index;
    return;
  }
  int64_t i = 0;
  for (const auto& cell : holder->subviews()) styleCell(*cell, i++ == index);
}

int64_t MediaEpisodeController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(episodes_.size());
}

ui::TableViewCellRef MediaEpisodeController::tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto cell = std::make_shared<ui::TableViewCell>();
  const double width = ui::Screen::mainBounds().width();
  const bool selected = path.row == selectIndex_;
  const auto& episode = path.row >= 0 && path.row < static_cast<int64_t>(episodes_.size())
                            ? episodes_[static_cast<size_t>(path.row)]
                            : nullptr;
  auto title = std::make_shared<ui::Label>(ui::Rect(20, 0, width - 20, kListRowHeight));
  title->setText(episode ? episode->title.value_or("") : "");
  title->setTextColor(selected ? ui::Color::rgb255(77, 104, 175) : ui::Color::rgb255(65, 65, 65));
  auto line = std::make_shared<ui::Label>(ui::Rect(20, 43, width - 20, 1));
  line->setBackgroundColor(ui::Color::rgb255(236, 236, 255));
  cell->contentView().addSubview(title);
  cell->contentView().addSubview(line);
  if (selected) {
    // The bar covers 42 to 43.5 and is added last, so it lies over the left end of the line at 43.
    auto bar = std::make_shared<ui::Label>(ui::Rect(20, 42, 60, 1.5));
    bar->setBackgroundColor(ui::Color::rgb255(234, 129, 127));
    cell->contentView().addSubview(bar);
  }
  return cell;
}

void MediaEpisodeController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  if (path.row == selectIndex_) return;
  // Here the index is stored before the delegate is told, so a call back into refrshViewWithIndex
  // with the same row returns at once.
  selectIndex_ = path.row;
  if (delegate_) delegate_->onManualTouchEpisode(path.row);
  table.reloadData();
}

TVAPP_INTERFACE_REGISTRATIONS(MediaEpisodeController) {
  ui::Nib::registerBuilder(MediaEpisodeController::kInterfaceFile, buildMediaEpisodeController);
}
