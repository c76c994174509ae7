#pragma once

#include "platform/ui/DelegateRef.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Button;
class PickerView;

// How many wheels a picker has and how many rows each.
class PickerViewDataSource {
 public:
  virtual ~PickerViewDataSource() = default;
  virtual int64_t numberOfComponentsInPickerView(PickerView& picker) = 0;
  virtual int64_t pickerViewNumberOfRowsInComponent(PickerView& picker, int64_t component) = 0;
};

// What a row shows, and the row the user turned a wheel to.
class PickerViewDelegate {
 public:
  virtual ~PickerViewDelegate() = default;
  virtual std::string pickerViewTitleForRow(PickerView&, int64_t row, int64_t component) { return {}; }
  virtual void pickerViewDidSelectRow(PickerView&, int64_t row, int64_t component) {}
};

// Side-by-side wheels of rows. Each wheel shows its selected row in the middle with up to two rows
// either side; a tap on a shown row turns the wheel to it (as a flick of the finger would) and tells
// the delegate. Selecting a row in code (selectRow) does not tell the delegate. A wheel's selection
// is kept within its rows when it reloads; a wheel without rows has no selection (-1).
class PickerView : public View {
 public:
  static constexpr double kDefaultHeight = 216;
  static constexpr double kRowHeight = 32;
  static constexpr int kRowsEitherSide = 2;

  explicit PickerView(Rect frame = Rect(0, 0, 320, kDefaultHeight));

  void setDataSource(PickerViewDataSource* source) { dataSource_.set(source); }
  void setDelegate(PickerViewDelegate* delegate) { delegate_.set(delegate); }
  PickerViewDataSource* dataSource() const { return dataSource_.get(); }
  PickerViewDelegate* delegate() const { return delegate_.get(); }

  int64_t numberOfComponents() const;
  int64_t numberOfRowsInComponent(int64_t component) const;
  void reloadAllComponents();
  void reloadComponent(int64_t component);
  void selectRow(int64_t row, int64_t component, bool animated);
  int64_t selectedRowInComponent(int64_t component) const;
  // The titles the wheel of a component shows now, top to bottom.
  std::vector<std::string> visibleTitles(int64_t component) const;

  void layoutSubviews() override;
  std::string className() const override { return "UIPickerView"; }
  std::string dumpDetails() const override;

 private:
  // The wheels are read from the data source the first time they are needed.
  void ensureLoaded() const;
  void readCounts() const;
  void rebuildWheels();
  void userTurned(int64_t component, int64_t row);

  DelegateRef<PickerViewDataSource> dataSource_;
  DelegateRef<PickerViewDelegate> delegate_;
  mutable std::vector<int64_t> rowCounts_;
  mutable std::vector<int64_t> selected_;
  mutable bool loaded_ = false;
  std::vector<std::shared_ptr<View>> wheels_, retired_;
};

}  // namespace ui
