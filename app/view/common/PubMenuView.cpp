/*
 * Pops up a small list of menu entries above one column of a bottom bar, with a pointer beneath
 * it. awakeFromNib wires the table and the background tap to this view; show stores the entries,
 * then sizes the table, the pointer and the box in that order, each from the one before. Choosing
 * a row reports its entry to the delegate and hides the menu, and a tap outside the box only hides
 * it.
 */
#include "view/common/PubMenuView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <cmath>

namespace {

ui::Color lineColor() { return ui::Color::rgb255(244, 245, 246); }

// The interface file: a 100 pt wide box holding the list and, below it, a 14 × 8 pointer.
ui::Nib::Objects buildPubMenuView(ui::Responder*) {
  auto view = std::make_shared<PubMenuView>(ui::Rect(0, 0, 320, 518));
  view->menuView = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 140));
  view->tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, 100, 132), ui::TableViewStyle::Plain);
  view->tableView->setBackgroundColor(ui::Color::white());
  view->pointView = std::make_shared<ui::ImageView>(ui::Rect(43, 131, 14, 8));
  view->pointView->setImage(ui::Image::named("pub_menu_point"));
  view->menuView->addSubview(view->tableView);
  view->menuView->addSubview(view->pointView);
  view->addSubview(view->menuView);
  return {view};
}

}  // namespace

std::shared_ptr<PubMenuView> PubMenuView::loadFromNib() { return ui::Nib::loadFirst<PubMenuView>(kInterfaceFile); }

void PubMenuView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  const ui::Rect screen = ui::Screen::mainBounds();
  // The view stops above the bottom bar, so the dimmed background does not cover it.
  setFrame(ui::Rect(0, 0, screen.width(), screen.height() - kBottomBarHeight));
  if (tableView) {
    tableView->layer().borderWidth = 0.5;
    tableView->layer().borderColor = lineColor();
    tableView->layer().cornerRadius = 4;
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(this);
    tableView->setTableDelegate(this);
  }
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(this, &PubMenuView::tap);
  // This pointer shares ownership with the view itself while pointing at its delegate base, so no
  // second, independent owner is created for the same object.
  tap_->setDelegate(std::shared_ptr<ui::GestureRecognizerDelegate>(sharedAs<PubMenuView>(), this));
  addGestureRecognizer(tap_);
}

void PubMenuView::show(const std::vector<std::shared_ptr<MenuModel>>& menus, int64_t index, int64_t total) {
  menus_ = menus;
  ModalWindowView::show(false);
  setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.2));
  if (!menuView || !tableView || !pointView) return;
  // The row count and texts come from menus_, so the reload has to follow the assignment above.
  tableView->reloadData();

  const ui::Rect screen = ui::Screen::mainBounds();
  const double boxWidth = menuView->frame().width();
  tableView->setFrame(ui::Rect(0, 0, boxWidth, kRowHeight * static_cast<double>(menus_.size())));
  const ui::Rect point = pointView->frame();
  // The pointer overlaps the table's bottom edge by one point, which leaves no gap between them.
  pointView->setFrame(ui::Rect(point.x(), tableView->frame().maxY() - 1, point.width(), point.height()));

  // A column count below one would divide by zero; such a bar has one column.
  const double column = screen.width() / static_cast<double>(total > 0 ? total : 1);
  double x = 0;
  // Adds one column for each one left of the index, then half the room left beside the box,
  // dropping fractions at every step. With a 320 wide screen, three columns, a 100 wide box and
  // index 1, x goes to 106 and then to 109. A negative index leaves x at 0.
  for (int64_t i = 0; i <= index; ++i) {
    x = std::trunc(x + (i < index ? column : (column - boxWidth) * 0.5));
  }
  // The pointer is the lowest part, so its bottom edge is the box height, and the box is placed
  // upwards from the screen's bottom by that amount.
  const double bottom = pointView->frame().maxY();
  menuView->setFrame(ui::Rect(x, screen.height() - bottom - kBoxBottomMargin, boxWidth, bottom));
}

ui::TableViewCellRef PubMenuView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const double width = table.frame().width();
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, width, kRowHeight));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::systemFont(15));
  label->setTextColor(ui::Color::rgb255(0, 61, 162));
  if (path.row >= 0 && path.row < static_cast<int64_t>(menus_.size()))
    label->setText(menus_[static_cast<size_t>(path.row)]->name.value_or(""));
  cell->contentView().addSubview(label);
  // The last row gets no separator, since the table's own border closes the list there.
  if (path.row + 1 < static_cast<int64_t>(menus_.size())) {
    auto line = std::make_shared<ui::View>(ui::Rect(0, 43, width, 0.5));
    line->setBackgroundColor(lineColor());
    cell->contentView().addSubview(line);
  }
  return cell;
}

void PubMenuView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  auto d = delegate();
  // Without a delegate, or with a row outside the entries, nothing is reported and the menu stays
  // up.
  if (!d || path.row < 0 || path.row >= static_cast<int64_t>(menus_.size())) return;
  // Held while the delegate runs: hiding drops the window's reference.
  auto self = sharedAs<PubMenuView>();
  d->onDidTouchMenuCell(menus_[static_cast<size_t>(path.row)]);
  hide(false);
}

bool PubMenuView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  // Accepts touches that land on the background itself. Touches on the table or another subview
  // are refused, so the recognizer does not hide the menu while a row is being chosen.
  return touch.view.lock().get() == this;
}

void PubMenuView::tap(ui::TapGestureRecognizer*) {
  auto self = sharedAs<PubMenuView>();
  hide(false);
}

TVAPP_INTERFACE_REGISTRATIONS(PubMenuView) { ui::Nib::registerBuilder(PubMenuView::kInterfaceFile, buildPubMenuView); }
