/*
 * Shows one day's programmes as a list and reports taps to a delegate. The playbill is the single
 * source: the row count, the cells and the taps all read it, the latter two through one
 * range-checked lookup. Both the row's look and the tap's meaning come from the programme clock,
 * but they are worked out at different moments.
 */
#include "view/media/MediaPlaybillListController.h"

#include "lib/DataCenter/class/netService/NetService.h"
#include "view/media/MediaPlaybillListCell.h"
#include "view/media/ProgrammeClock.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a plain list filling the page.
ui::Nib::Objects buildMediaPlaybillListController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  // The screen keeps the table weakly, so it is handed over after the root view has taken
  // ownership. Another kind of owner gets the view without this link.
  if (auto* screen = dynamic_cast<MediaPlaybillListController*>(owner)) screen->setTableView(table);
  return {root};
}

}  // namespace

void MediaPlaybillListController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
}

// Returns null without a playbill or for a row outside 0 to size - 1. The size is cast to a signed
// type so that the comparison with a signed row is sound.
std::shared_ptr<BillcontentModel> MediaPlaybillListController::programmeAt(int64_t row) const {
  if (!playbill_ || row < 0 || row >= static_cast<int64_t>(playbill_->billcontent.size())) return nullptr;
  return playbill_->billcontent[static_cast<size_t>(row)];
}

int64_t MediaPlaybillListController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return playbill_ ? static_cast<int64_t>(playbill_->billcontent.size()) : 0;
}

ui::TableViewCellRef MediaPlaybillListController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& path) {
  // Each row is a fresh row view from its interface file.
  auto cell = ui::Nib::loadFirst<MediaPlaybillListCell>(MediaPlaybillListCell::kInterfaceFile);
  if (!cell) return std::make_shared<ui::TableViewCell>();
  // A null programme is allowed here: the cell then shows empty texts.
  cell->updateCell(programmeAt(path.row));
  return cell;
}

double MediaPlaybillListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MediaPlaybillListCell::kRowHeight;
}

void MediaPlaybillListController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Deselecting comes first so that the highlight goes away even when the tap leads to nothing.
  table.deselectRow(path, true);
  auto programme = programmeAt(path.row);
  if (!programme) return;
  // The clock is asked again instead of relying on the drawn flag: a row filled as running at
  // 20:59 may have ended when it is tapped at 21:01.
  const auto clock =
      programmeClock(ProgrammeKind::Television, programme->start_time, programme->end_time, NetService::getNowDate());
  auto listener = delegate();
  if (!listener) return;
  // Any other tap value, as for a programme that offers nothing to open, sends no message.
  if (clock.tap == ProgrammeTap::Replay)
    listener->onDidTouchPlaybill(programme);
  else if (clock.tap == ProgrammeTap::Live)
    listener->onDidTouchPlayLive(programme);
}

TVAPP_INTERFACE_REGISTRATIONS(MediaPlaybillListController) {
  ui::Nib::registerBuilder(MediaPlaybillListController::kInterfaceFile, buildMediaPlaybillListController);
}
