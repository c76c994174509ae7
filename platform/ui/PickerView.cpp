/*
 * Shows columns of rows to choose from, each column a wheel of buttons around its selected row.
 * Row counts come from the data source and are cached in rowCounts_, with the chosen rows beside
 * them in selected_; the getters fill the cache on first use. Any change to counts or selection
 * goes through rebuildWheels(), which makes the buttons afresh from that state. A tap comes back
 * through userTurned(), the one path that tells the delegate.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace ui {

PickerView::PickerView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

void PickerView::ensureLoaded() const {
  if (!loaded_) readCounts();
}

// Asks the data source for all counts and fits the old selection to them. It is const because the
// getters call it to fill the cache.
void PickerView::readCounts() const {
  // Set before the data source is called, so a source that queries the picker from its callback
  // does not start the reading again.
  loaded_ = true;
  auto* source = dataSource();
  PickerView& self = const_cast<PickerView&>(*this);
  const int64_t components = source ? std::max<int64_t>(0, source->numberOfComponentsInPickerView(self)) : 0;
  rowCounts_.assign(static_cast<size_t>(components), 0);
  // resize() keeps the rows already chosen and starts new components at row 0.
  selected_.resize(static_cast<size_t>(components), 0);
  for (int64_t c = 0; c < components; ++c) {
    const int64_t rows = std::max<int64_t>(0, source->pickerViewNumberOfRowsInComponent(self, c));
    rowCounts_[static_cast<size_t>(c)] = rows;
    int64_t& row = selected_[static_cast<size_t>(c)];
    // A selection past the end moves to the last row: row 7 of a list cut to 5 rows becomes 4. An
    // empty component has -1, which the clamp turns back into 0 once it has rows.
    row = rows == 0 ? -1 : std::clamp<int64_t>(row, 0, rows - 1);
  }
}

int64_t PickerView::numberOfComponents() const {
  ensureLoaded();
  return static_cast<int64_t>(rowCounts_.size());
}

int64_t PickerView::numberOfRowsInComponent(int64_t component) const {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(rowCounts_.size())) return 0;
  return rowCounts_[static_cast<size_t>(component)];
}

void PickerView::reloadAllComponents() {
  readCounts();
  rebuildWheels();
}

// Refreshes one component's row count; the number of components stays as cached, so a change there
// needs reloadAllComponents().
void PickerView::reloadComponent(int64_t component) {
  ensureLoaded();
  auto* source = dataSource();
  if (!source || component < 0 || component >= static_cast<int64_t>(rowCounts_.size())) return;
  const int64_t rows = std::max<int64_t>(0, source->pickerViewNumberOfRowsInComponent(*this, component));
  rowCounts_[static_cast<size_t>(component)] = rows;
  int64_t& row = selected_[static_cast<size_t>(component)];
  row = rows == 0 ? -1 : std::clamp<int64_t>(row, 0, rows - 1);
  rebuildWheels();
}

// Selects from code: a row out of range goes to the nearest valid one, the delegate is not told,
// and the last argument has no effect. An empty component keeps its -1.
void PickerView::selectRow(int64_t row, int64_t component, bool) {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(rowCounts_.size())) return;
  const int64_t rows = rowCounts_[static_cast<size_t>(component)];
  if (rows == 0) return;
  selected_[static_cast<size_t>(component)] = std::clamp<int64_t>(row, 0, rows - 1);
  rebuildWheels();
}

int64_t PickerView::selectedRowInComponent(int64_t component) const {
  ensureLoaded();
  if (component < 0 || component >= static_cast<int64_t>(selected_.size())) return -1;
  return selected_[static_cast<size_t>(component)];
}

std::vector<std::string> PickerView::visibleTitles(int64_t component) const {
  ensureLoaded();
  std::vector<std::string> titles;
  auto* d = delegate();
  const int64_t rows = numberOfRowsInComponent(component);
  const int64_t selected = selectedRowInComponent(component);
  if (rows == 0 || selected < 0) return titles;
  // The window is cut at the ends of the list. With two rows either side, row 0 of 10 would give
  // rows 0 to 2, and row 5 would give 3 to 7.
  const int64_t first = std::max<int64_t>(0, selected - kRowsEitherSide);
  const int64_t last = std::min<int64_t>(rows - 1, selected + kRowsEitherSide);
  for (int64_t r = first; r <= last; ++r)
    titles.push_back(d ? d->pickerViewTitleForRow(const_cast<PickerView&>(*this), r, component) : std::string());
  return titles;
}

void PickerView::layoutSubviews() {
  // Builds the wheels when a first layout finds none for the counts read. Without the test, every
  // layout pass would replace all the buttons.
  if (!loaded_ || wheels_.size() != rowCounts_.size()) rebuildWheels();
}

void PickerView::rebuildWheels() {
  ensureLoaded();
  // A tap on a row rebuilds the wheels while that row's button is still handling it: the old
  // wheels are kept until the run loop comes round again.
  for (auto& wheel : wheels_) {
    wheel->removeFromSuperview();
    retired_.push_back(wheel);
  }
  wheels_.clear();
  if (!retired_.empty()) {
    std::weak_ptr<Responder> alive = weak_from_this();
    // The picker may be gone when the loop runs this, so the weak reference is tried before the
    // plain this is used. After several rebuilds in one turn, the first call clears all the
    // retired wheels and the rest find none.
    foundation::RunLoop::main().post([alive, this] {
      if (alive.lock()) retired_.clear();
    });
  }
  const int64_t components = static_cast<int64_t>(rowCounts_.size());
  if (components == 0) return;
  const double width = bounds().width() / static_cast<double>(components);
  // The top edge of the selected row, centred in the view. In a view 200 high with rows of 40 it
  // would be 80, with the row above at 40 and the one below at 120.
  const double middle = bounds().height() / 2 - kRowHeight / 2;
  for (int64_t c = 0; c < components; ++c) {
    auto wheel = std::make_shared<View>(Rect(width * static_cast<double>(c), 0, width, bounds().height()));
    wheel->setClipsToBounds(true);
    const int64_t selected = selected_[static_cast<size_t>(c)];
    // Must match the start of the window in visibleTitles(), because the titles come back without
    // row numbers.
    const int64_t first = std::max<int64_t>(0, selected - kRowsEitherSide);
    const std::vector<std::string> titles = visibleTitles(c);
    for (size_t i = 0; i < titles.size(); ++i) {
      const int64_t row = first + static_cast<int64_t>(i);
      const double y = middle + kRowHeight * static_cast<double>(row - selected);
      auto button = std::make_shared<Button>(Rect(0, y, width, kRowHeight));
      button->setTitle(titles[i], ControlStateNormal);
      const bool isSelected = row == selected;
      button->titleLabel().setFont(Font::systemFont(isSelected ? 18 : 15));
      button->setTitleColor(isSelected ? Color::black() : Color::rgb255(150, 150, 150), ControlStateNormal);
      // The component and row are fixed when the button is made, so a button from before a reload
      // may name a row that no longer exists; userTurned() checks for that.
      button->addTarget(
          this, [this, c, row](Control*, const Event*) { userTurned(c, row); }, ControlEventTouchUpInside);
      wheel->addSubview(button);
    }
    addSubview(wheel);
    // A component without rows still gets its empty wheel, which keeps wheels_ as long as
    // rowCounts_ for the test in layoutSubviews().
    wheels_.push_back(wheel);
  }
}

void PickerView::userTurned(int64_t component, int64_t row) {
  if (component < 0 || component >= static_cast<int64_t>(rowCounts_.size())) return;
  if (row < 0 || row >= rowCounts_[static_cast<size_t>(component)]) return;
  selected_[static_cast<size_t>(component)] = row;
  rebuildWheels();
  // Told last, when selection and wheels already agree, so the delegate can read the new row or
  // reload the picker from here. Tapping the row already selected is reported as well.
  if (auto* d = delegate()) d->pickerViewDidSelectRow(*this, row, component);
}

// Gives, for example, "selected=2,0" for two components; one without rows shows -1, and a picker
// without components gives an empty string.
std::string PickerView::dumpDetails() const {
  std::string out;
  for (int64_t c = 0; c < numberOfComponents(); ++c)
    out += (c ? "," : "selected=") + std::to_string(selectedRowInComponent(c));
  return out;
}

}  // namespace ui
