/*
 * Shows a day's radio programmes as rows and turns a tap into a message for the delegate. The
 * registered builder makes the table and hands it to the controller, viewDidLoad registers the
 * cell and connects the table, and the table callbacks then read listArr_ by row. A tap passes the
 * programme's start and end and the service's current time through programmeClock, whose answer
 * picks the message.
 */
#include "view/media/AudieoPlayBillListViewController.h"

#include "lib/DataCenter/class/netService/NetService.h"
#include "view/media/MediaPlaybillListCell.h"
#include "view/media/ProgrammeClock.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

// The interface file: a plain list filling the page.
ui::Nib::Objects buildAudieoPlayBillListViewController(ui::Responder* owner) {
  auto root = std::make_shared<ui::View>(ui::Screen::mainBounds());
  root->setBackgroundColor(ui::Color::white());
  auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  // The controller holds the table weakly, so it is the root view that keeps it alive.
  if (auto* screen = dynamic_cast<AudieoPlayBillListViewController*>(owner)) screen->setTableView(table);
  return {root};
}

}  // namespace

void AudieoPlayBillListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto* table = tableView()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->registerNib(MediaPlaybillListCell::kInterfaceFile, kCellIdentifier);
    table->setDataSource(this);
    table->setTableDelegate(this);
  }
}

int64_t AudieoPlayBillListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(listArr_.size());
}

ui::TableViewCellRef AudieoPlayBillListViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, path);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
  auto* row = dynamic_cast<MediaPlaybillListCell*>(cell.get());
  // A fallback cell fails the cast and, like a row outside the list, is returned unfilled.
  if (row && path.row >= 0 && path.row < static_cast<int64_t>(listArr_.size()))
    row->updateAudieoCell(listArr_[static_cast<size_t>(path.row)]);
  return cell;
}

double AudieoPlayBillListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MediaPlaybillListCell::kRowHeight;
}

void AudieoPlayBillListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                        const ui::IndexPath& path) {
  table.deselectRow(path, true);
  // Deselecting comes before this check, so the highlight goes even when the tap leads nowhere.
  if (path.row < 0 || path.row >= static_cast<int64_t>(listArr_.size())) return;
  const Json& programme = listArr_[static_cast<size_t>(path.row)];
  if (!programme.is_object()) return;  // nothing a pager could open
  // The time is read on the tap, not when the row was drawn, so the same row can give another
  // answer later.
  const auto clock = programmeClock(ProgrammeKind::Radio, LiveModel::programmeStart(programme),
                                    LiveModel::programmeEnd(programme), NetService::getNowDate());
  // Locking the weak delegate keeps it alive through the call; once it is gone, the tap has no
  // effect.
  auto listener = delegate();
  if (!listener) return;
  // A tap result other than Live or Replay sends nothing.
  if (clock.tap == ProgrammeTap::Live)
    listener->onDidTouchFMPlayLiving();
  else if (clock.tap == ProgrammeTap::Replay)
    listener->onDidTouchFMPlayLive(programme, path.row);
}

TVAPP_INTERFACE_REGISTRATIONS(AudieoPlayBillListViewController) {
  ui::Nib::registerBuilder(AudieoPlayBillListViewController::kInterfaceFile, buildAudieoPlayBillListViewController);
}
