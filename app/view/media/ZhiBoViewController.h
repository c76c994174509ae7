#pragma once

#include "lib/DataCenter/models/media/LiveModel.h"
#include "view/common/BaseViewController.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class NavigationController;
}

// The television channel list of a live-section tab: the channels of the entry's category, a
// picture and a title each, refreshed on pull-down; a tapped channel opens its live TV page on
// the pager's navigation controller.
class ZhiBoViewController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ZhiBoViewController";
  static constexpr const char* kLiveAction = "mob.php?m=mobile&c=norviplay&a=live";
  static constexpr double kRowHeight = 100;
  static constexpr int64_t kPictureTag = 100;
  static constexpr int64_t kTitleTag = 200;

  ZhiBoViewController();
  ~ZhiBoViewController() override;

  const Json& dictInfo() const { return dictInfo_; }
  // The sub-menu entry of the tab: `name` title, `type_value` category.
  void setDictInfo(const Json& value);
  ui::NavigationController* nav() const { return nav_.lock().get(); }
  // The navigation controller of the pager that holds the tab; the list pushes its pages on it.
  void setNav(ui::NavigationController* value);
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  void setTableView(const std::shared_ptr<ui::TableView>& table) { tableView_ = table; }
  const std::vector<std::shared_ptr<LiveModel>>& lists() const { return lists_; }
  void setLists(std::vector<std::shared_ptr<LiveModel>> value) { lists_ = std::move(value); }

  void viewDidLoad() override;
  // Requests the list (the argument is not used).
  void loadListsWith(int page);
  // The retry of the failure state asks for the list again.
  void loadData() override { loadListsWith(0); }

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  double tableViewHeightForHeaderInSection(ui::TableView&, int64_t) override { return 1e-11; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void refresh();
  // A list that could not be had: the failure state with its retry over an empty list.
  void showListFailure(const std::string& sentence);

  Json dictInfo_ = Json::object();
  std::weak_ptr<ui::NavigationController> nav_;
  std::weak_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<LiveModel>> lists_;
  Json pamer_ = Json::object();
};
