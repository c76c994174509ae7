/*
 * Builds the sleep-timer sheet, marks the stored choice on it and turns a tap into a started or
 * cancelled timer. show() sizes the sheet and rebuilds the row marks from the user defaults before
 * it reloads the table, and the cells read those marks back by row. Picking an unmarked row stores
 * the row with the title and starts the timer; the header's switch cancels it and removes both
 * keys. The title has to be set before show(), because marks and switch depend on comparing it
 * with the stored one.
 */
#include "view/media/timingView.h"

#include "lib/DataCenter/DeviceResolution.h"
#include "service/AudioService.h"
#include "view/media/timingTableViewCell.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kTableMargin = 30;
constexpr double kSwitchWidth = 40;
constexpr double kSwitchHeight = 20;

// The interface file: a full-screen sheet, a background that closes it when tapped, and the
// list in the middle of the screen.
ui::Nib::Objects buildTimingView(ui::Responder*) {
  ui::Rect screen = ui::Screen::mainBounds();
  auto view = std::make_shared<timingView>(screen);
  auto bg = std::make_shared<ui::View>(screen);
  bg->setBackgroundColor(ui::Color::clear());
  bg->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view->addSubview(bg);
  // The table starts without a height; layoutSubviews() gives it one and centres it.
  auto table = std::make_shared<ui::TableView>(ui::Rect(kTableMargin, 0, screen.width() - 2 * kTableMargin, 0));
  table->setBackgroundColor(ui::Color::white());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
  view->addSubview(table);
  // The sheet holds both views weakly, so it is their place in the view tree that keeps them alive
  // once this function returns.
  view->setBgView(bg);
  view->setTableView(table);
  table->setDataSource(view.get());
  table->setTableDelegate(view.get());
  return {view};
}

}  // namespace

std::shared_ptr<timingView> timingView::loadFromNib() { return ui::Nib::loadFirst<timingView>(kInterfaceFile); }

void timingView::awakeFromNib() {
  ModalWindowView::awakeFromNib();
  if (auto* bg = bgView()) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // Only the background gets the recognizer. The table is its sibling, not its child, so
    // choosing a row does not count as a tap on the background.
    tap->addTarget(this, &timingView::hideSelf);
    bg->addGestureRecognizer(tap);
  }
}

void timingView::setTableHeightConstraint(double h) {
  tableHeightConstraint_ = h;
  setNeedsLayout();
}

// Centres the table vertically between fixed side margins. On a 375 x 667 sheet with a height of
// 240 the table is 315 wide and starts at y = 213.5.
void timingView::layoutSubviews() {
  auto* table = tableView();
  if (!table) return;
  const ui::Rect& b = bounds();
  double width = b.width() - 2 * kTableMargin;
  table->setFrame(ui::Rect(kTableMargin, (b.height() - tableHeightConstraint_) / 2, width, tableHeightConstraint_));
}

// Judges by the two stored values alone, without asking the audio service. A missing title,
// another station's title and an empty row all count as inactive.
bool timingView::isActiveForTitle() const {
  auto& defaults = foundation::UserDefaults::standard();
  auto storedTitle = defaults.stringForKey(kTitleKey);
  auto storedRow = defaults.stringForKey(kRowKey);
  return storedTitle && *storedTitle == title_ && storedRow && !storedRow->empty();
}

void timingView::show(bool animated) {
  setFrame(ui::Screen::mainBounds());
  // The larger height is exactly the 40-point header plus five rows of 40, 240 in all; at 200 one
  // row is left to scroll to.
  setTableHeightConstraint(DeviceResolution::currentResolution() == 1 ? kSmallTableHeight : kTableHeight);
  if (auto* table = tableView()) {
    table->setRowHeight(kRowHeight);
    table->registerNib(timingTableViewCell::kInterfaceFile, kCellIdentifier);
  }

  // Starting again from "0" drops the marks of an earlier show(). It has to happen before
  // reloadData(), since the cells take their check marks from here.
  mutableArr_.assign(kChoices.size(), "0");
  if (isActiveForTitle()) {
    auto stored = foundation::UserDefaults::standard().stringForKey(kRowKey).value_or("");
    // A stored "2" marks the third row, the one for 30 minutes.
    int64_t row = foundation::integerValue(stored);
    // The stored row comes from the defaults file: a value no row has marks nothing.
    if (row >= 0 && row < static_cast<int64_t>(mutableArr_.size()))
      mutableArr_[static_cast<size_t>(row)] = "1";
    else
      foundation::log::info("timingView: the stored sleep-timer row \"" + stored + "\" is not a row of the list");
  }
  if (auto* table = tableView()) table->reloadData();
  ModalWindowView::show(animated);
  // Applies the layout requested by the new table height now instead of at the next pass.
  layoutIfNeeded();
}

int64_t timingView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(kChoices.size());
}

ui::TableViewCellRef timingView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto cell = std::dynamic_pointer_cast<timingTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // A cell of another class is replaced by an empty plain one, so the table still gets a cell.
  if (!cell) return std::make_shared<ui::TableViewCell>();
  auto row = static_cast<size_t>(path.row);
  // A negative row becomes a huge number in the cast and fails this test. The marks are empty
  // until show() has run, and a row without a mark is drawn unchecked.
  if (row < kChoices.size())
    cell->updateCell(std::string(kChoices[row]) + "分钟后", row < mutableArr_.size() ? mutableArr_[row] : "0");
  return cell;
}

std::shared_ptr<ui::View> timingView::tableViewViewForHeaderInSection(ui::TableView& table, int64_t) {
  const double width = table.frame().width();
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
  header->setBackgroundColor(ui::Color::white());
  auto label = std::make_shared<ui::Label>(ui::Rect(8, 0, 150, kHeaderHeight));
  label->setText("定时停止播放");
  label->setFont(ui::Font::systemFont(20));
  label->setTextColor(ui::Color::rgba(1, 0, 0));
  header->addSubview(label);
  auto button = std::make_shared<ui::Button>(ui::Rect(width - 45, 10, kSwitchWidth, kSwitchHeight));
  // The state is read when the header is built, and the tag carries it to changed(), which looks
  // at nothing else to decide.
  bool active = isActiveForTitle();
  button->setBackgroundImage(ui::Image::named(active ? "on.png" : "off.png"), ui::ControlStateNormal);
  button->setTag(active ? kSwitchOnTag : kSwitchOffTag);
  button->addTarget(this, &timingView::changed, ui::ControlEventTouchUpInside);
  header->addSubview(button);
  return header;
}

void timingView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
  auto row = static_cast<size_t>(path.row);
  // Before show() there are no marks, so a tap does nothing then.
  if (row >= kChoices.size() || row >= mutableArr_.size()) return;
  // Choosing the active row again neither restarts the timer nor closes the sheet.
  if (mutableArr_[row] != "0") return;
  auto& defaults = foundation::UserDefaults::standard();
  defaults.setString(kRowKey, std::to_string(path.row));
  defaults.setString(kTitleKey, title_);
  defaults.synchronize();
  // The choice is text in minutes and is passed on multiplied by 60: "30" becomes 1800.
  AudioService::sharedInstance().timedPlayWith(static_cast<int>(foundation::integerValue(kChoices[row]) * 60));
  hide(false);
}

void timingView::changed(ui::Button* sender) {
  // Only a button built in the on state acts. The switch can therefore stop a timer but not start
  // one; starting takes a row.
  if (!sender || sender->tag() != kSwitchOnTag) return;
  AudioService::sharedInstance().cancelSetAutoClose();
  auto& defaults = foundation::UserDefaults::standard();
  // Both keys go along with the timer. Left in place, they would make isActiveForTitle() report
  // this station as active the next time the sheet opens.
  defaults.removeObjectForKey(kRowKey);
  defaults.removeObjectForKey(kTitleKey);
  defaults.synchronize();
  hide(false);
}

void timingView::hideSelf() { hide(false); }

bool timingView::closeOnBack() {
  hideSelf();
  return true;
}

TVAPP_INTERFACE_REGISTRATIONS(timingView) { ui::Nib::registerBuilder(timingView::kInterfaceFile, buildTimingView); }
