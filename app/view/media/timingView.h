#pragma once

#include "view/common/ModalWindowView.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The sleep-timer sheet of the radio page, from the interface file "timingView": after how many
// minutes playback stops, or the switch that turns a running timer off. The choice is stored in
// the user defaults for the station it was made for, and the audio service runs the timer.
class timingView : public ModalWindowView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "timingView";
  static constexpr const char* kCellIdentifier = "cell";
  // The stored choice: the active row as decimal text, and the station it was chosen for.
  static constexpr const char* kRowKey = "hahahaha";
  static constexpr const char* kTitleKey = "hatitle";
  static constexpr double kRowHeight = 40;
  static constexpr double kHeaderHeight = 40;
  // The smallest footer the table accepts: none is wanted.
  static constexpr double kFooterHeight = 0.000001;
  // The whole list fits on the larger screens; the smallest screen class scrolls it.
  static constexpr double kSmallTableHeight = 200;
  static constexpr double kTableHeight = 240;
  static constexpr int64_t kSwitchOnTag = 10000;
  static constexpr int64_t kSwitchOffTag = 11111;
  // The choices, in minutes, one per row.
  static constexpr std::array<const char*, 5> kChoices{"10", "20", "30", "60", "90"};

  using ModalWindowView::ModalWindowView;
  // The sheet of the interface file; null when it is not registered.
  static std::shared_ptr<timingView> loadFromNib();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // Sized to the screen, with the active row of this station marked, over the application window.
  void show(bool animated) override;
  // Header button: turns the running timer off, when one runs for this station.
  void changed(ui::Button* sender);
  // A tap on the background.
  void hideSelf();
  // A back closes the sheet without a choice, as a tap on the background does.
  bool closeOnBack() override;

  const std::vector<std::string>& mutableArr() const { return mutableArr_; }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  ui::View* bgView() const { return bgView_.lock().get(); }
  double tableHeightConstraint() const { return tableHeightConstraint_; }
  void setTableView(const std::shared_ptr<ui::TableView>& v) { tableView_ = v; }
  void setBgView(const std::shared_ptr<ui::View>& v) { bgView_ = v; }
  void setTableHeightConstraint(double h);

  void awakeFromNib() override;
  void layoutSubviews() override;

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return kHeaderHeight; }
  double tableViewHeightForFooterInSection(ui::TableView&, int64_t) override { return kFooterHeight; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  // A timer runs for this station: the stored station is this one and a row is stored.
  bool isActiveForTitle() const;

  std::string title_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::View> bgView_;
  double tableHeightConstraint_ = kTableHeight;
  std::vector<std::string> mutableArr_;
};
