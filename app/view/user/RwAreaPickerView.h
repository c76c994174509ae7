#pragma once

#include "platform/foundation/Json.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RwAreaPickerView;
class RwAreaTable;
class RwLocation;

// Told what the user chose in the region picker, and when the panel has gone. Both are optional.
class RwAreaPickerDelegate {
 public:
  virtual ~RwAreaPickerDelegate() = default;
  // The three names ("" for a wheel without entries) and the id of the deepest region chosen, in
  // the form the region file gives it (a number or a text of digits).
  virtual void pickerDidChaneStatus(RwAreaPickerView& picker, const std::string& province, const std::string& city,
                                    const std::string& area, const Json& districtid) {}
  virtual void pickerDidClose(RwAreaPickerView& picker) {}
};

// A panel that slides up from the bottom of a screen with wheels of provinces, cities and districts
// (style 1; any other style shows only provinces and cities). It starts on the 23rd province of the
// region file, with that province's first city and the city's districts.
class RwAreaPickerView : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "RwAreaPickerView";
  static constexpr double kSlideDuration = 0.3;
  // The province the picker starts on (index in file order), held within the file's provinces.
  static constexpr int64_t kStartProvince = 22;
  static constexpr double kPanelHeight = 260;
  static constexpr double kToolbarHeight = 44;

  RwAreaPickerView();
  ~RwAreaPickerView() override;

  // The panel from its interface file, with the delegate (unretained) and style set, ready to show.
  static std::shared_ptr<RwAreaPickerView> initWithStyle(int style, RwAreaPickerDelegate* delegate);
  // The region data every new panel reads; null goes back to the application's "areas.json".
  static void setRegionTable(std::shared_ptr<const RwAreaTable> table);

  // Shows the panel along the bottom edge of the view.
  void showInView(const std::shared_ptr<ui::View>& view);
  // Slides the panel away, then tells the delegate.
  void cancelPicker();
  // The confirm button: reports the choice, then slides the panel away.
  void btnFinishTapping();

  RwAreaPickerDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(RwAreaPickerDelegate* value) { delegate_.set(value); }
  int pickerStyle() const { return pickerStyle_; }
  void setPickerStyle(int value) { pickerStyle_ = value; }
  const std::shared_ptr<RwLocation>& locate();
  const std::shared_ptr<ui::PickerView>& locatePicker() const { return locatePicker_; }
  void setLocatePicker(std::shared_ptr<ui::PickerView> value);

  const std::vector<Json>& provinces() const { return provinces_; }
  const std::vector<Json>& cities() const { return cities_; }
  const std::vector<Json>& areas() const { return areas_; }
  std::shared_ptr<ui::View> parentView() const { return parentView_.lock(); }

  // The children of a region, in file order.
  std::vector<Json> getLevel(int64_t parent) const;

  int64_t numberOfComponentsInPickerView(ui::PickerView&) override;
  int64_t pickerViewNumberOfRowsInComponent(ui::PickerView&, int64_t component) override;
  std::string pickerViewTitleForRow(ui::PickerView&, int64_t row, int64_t component) override;
  void pickerViewDidSelectRow(ui::PickerView&, int64_t row, int64_t component) override;

  std::string className() const override { return "RwAreaPickerView"; }

 private:
  void loadRegions();
  // The children of the entry at `row` of `list`; empty when the row is out of range.
  std::vector<Json> childrenAt(const std::vector<Json>& list, int64_t row) const;

  std::shared_ptr<const RwAreaTable> table_;
  std::vector<Json> provinces_, cities_, areas_;
  // Held weakly: the panel is the parent view's subview while it shows, and a strong reference
  // back would keep a closed screen's views alive.
  std::weak_ptr<ui::View> parentView_;
  int pickerStyle_ = 1;
  ui::DelegateRef<RwAreaPickerDelegate> delegate_;
  std::shared_ptr<ui::PickerView> locatePicker_;
  std::shared_ptr<RwLocation> locate_;
  bool closing_ = false;
};
