#pragma once

#include "lib/DataCenter/MenuModel.h"
#include "view/common/ModalWindowView.h"
#include "view/common/PubMenuViewDelegate.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

// The sub-menu pop-up of the public-service pages' bottom bar: a boxed list of a menu entry's
// children above the tapped column, with a pointer below it, on a dimmed background that leaves
// the bar uncovered. A row hands its entry to the delegate and closes the pop-up; a tap on the
// dimmed area closes it.
class PubMenuView : public ModalWindowView,
                    public ui::GestureRecognizerDelegate,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "PubMenuView";
  static constexpr double kRowHeight = 44;
  static constexpr double kBottomBarHeight = 50;
  static constexpr double kBoxBottomMargin = 55;

  using ModalWindowView::ModalWindowView;
  // A new pop-up from its interface file; null when the file is missing.
  static std::shared_ptr<PubMenuView> loadFromNib();

  void awakeFromNib() override;
  void show(const std::vector<std::shared_ptr<MenuModel>>& menus, int64_t index, int64_t total);
  using ModalWindowView::show;

  // ui::TableViewDataSource
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override {
    return static_cast<int64_t>(menus_.size());
  }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::TableViewDelegate
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::GestureRecognizerDelegate
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override;
  void tap(ui::TapGestureRecognizer* recognizer);

  std::shared_ptr<PubMenuViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<PubMenuViewDelegate>& d) { delegate_ = d; }
  const std::vector<std::shared_ptr<MenuModel>>& menus() const { return menus_; }

  // From the interface file.
  std::shared_ptr<ui::View> menuView;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::ImageView> pointView;

 private:
  std::vector<std::shared_ptr<MenuModel>> menus_;
  std::weak_ptr<PubMenuViewDelegate> delegate_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
