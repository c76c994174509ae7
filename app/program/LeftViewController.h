#pragma once

#include "lib/DataCenter/MenuModel.h"

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "view/common/ScreenNames.h"

#include <memory>
#include <vector>

// The side menu: one row per shown menu entry. Choosing a row closes the menu and puts the row's
// root screen in the centre, after a login or a mobile-number verification where the entry asks
// for one.
class LeftViewController : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kLoginInterfaceFile = screen_names::kLogin;
  static constexpr const char* kUserEditMobileInterfaceFile = "UserEditMobileController";
  static constexpr const char* kCellIdentifier = "cell";

  using ControllerList = std::vector<ui::ViewControllerRef>;

  LeftViewController() = default;

  // Entry i of titleArr is the entry whose root screen is entry i of controllers; the list object
  // is shared with the main screen. Set once, before the panel is shown.
  void setControllers(std::shared_ptr<ControllerList> controllers) { controllers_ = std::move(controllers); }
  const std::shared_ptr<ControllerList>& controllers() const { return controllers_; }
  void setTitleArr(std::vector<std::shared_ptr<MenuModel>> titles) { titleArr_ = std::move(titles); }
  const std::vector<std::shared_ptr<MenuModel>>& titleArr() const { return titleArr_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;

  // ui::TableViewDataSource
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // ui::TableViewDelegate
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 20; }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void presentGate(const ui::ViewControllerRef& screen);

  std::shared_ptr<ControllerList> controllers_ = std::make_shared<ControllerList>();
  std::vector<std::shared_ptr<MenuModel>> titleArr_;
  std::shared_ptr<ui::TableView> tableView_;
};
